# shellcheck shell=bash
# Sourced by scripts/update-reference-frames and tests/e2e/reference_frames_test.sh: the
# manifest of the show's reference frames, and rendering them all.
#   reference_frame_rows                    # "file beat size" for each frame, in manifest order
#   render_reference_frames SHOWTOOL DIR    # every frame into DIR/file
reference_frames_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/tests/reference-frames"

reference_frame_rows() {
  local file beat size
  while read -r file beat size _; do
    case $file in '' | '#'*) continue ;; esac
    echo "$file $beat $size"
  done <"$reference_frames_dir/manifest.txt"
}

# One showtool run per picture size renders all of that size: the programs, render targets
# and warm-up frame are made once, not once a frame.
render_reference_frames() {
  local showtool=$1 out=$2 size file beat frame_size
  for size in $(reference_frame_rows | awk '{print $3}' | sort -u); do
    local args=()
    while read -r file beat frame_size; do
      [ "$frame_size" = "$size" ] && args+=(--beat "$beat" --out "$out/$file")
    done < <(reference_frame_rows)
    SDL_VIDEODRIVER=offscreen "$showtool" still --size "$size" "${args[@]}" || return 1
  done
}
