#!/usr/bin/env bash
# The finished picture against the reference frames in tests/reference-frames/: every frame of
# the manifest is rendered again (one showtool run) and compared with its reference under the
# tolerance of `showtool compare`. A frame beyond it leaves the new frame, the reference and
# the amplified difference in $BUILD_DIR/reference-frames-failed/ and says so.
# scripts/update-reference-frames renews the references when a change is meant to show.
source "$(dirname "$0")/common.sh"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
failures="$BUILD_DIR/reference-frames-failed"
rm -rf "$failures"  # pictures of an earlier run would mislead

source "$SOURCE_DIR/scripts/reference-frames.sh"

# matches_reference NAME REFERENCE NEW OUT_DIR: true when NEW is within the tolerance of
# REFERENCE; otherwise copies what exists of the three pictures into OUT_DIR and prints where.
matches_reference() {
  local name=$1 reference=$2 new=$3 out=$4
  local stem=${name%.png} how
  how=$("$showtool" compare "$reference" "$new" --difference "$work/$stem.difference.png" 2>"$work/why") &&
    return 0
  [ -n "$how" ] || how=$(cat "$work/why")  # no counts when the pictures could not be compared
  mkdir -p "$out"
  [ -e "$new" ] && cp "$new" "$out/$stem.new.png"
  [ -e "$reference" ] && cp "$reference" "$out/$stem.reference.png"
  [ -e "$work/$stem.difference.png" ] && cp "$work/$stem.difference.png" "$out/$stem.difference.png"
  echo "$name: $how" >&2
  echo "  see $(cd "$out" && find "$PWD" -maxdepth 1 -name "$stem.*.png" | sort | tr '\n' ' ')" >&2
  return 1
}

mkdir -p "$work/new"
render_reference_frames "$showtool" "$work/new"
check "every reference frame renders" test $? -eq 0

names=()
while read -r file _ _; do
  names+=("$file")
  check "$file matches its reference" \
    matches_reference "$file" "$reference_frames_dir/$file" "$work/new/$file" "$failures"
done < <(reference_frame_rows)

# Every reference is in the manifest, so none lies there unchecked.
check "the manifest lists every reference frame" test "$(printf '%s\n' "${names[@]}" | sort)" = \
  "$(find "$reference_frames_dir" -maxdepth 1 -name '*.png' -printf '%f\n' | sort)"

# The comparison can fail: one scene's middle against another's does, leaving the three
# pictures where the message says.
first=${names[0]} second=${names[${#names[@]} / 2]}
matches_reference "$first" "$reference_frames_dir/$first" "$work/new/$second" "$work/caught" 2>"$work/caught.err"
check "a different frame fails" test $? -ne 0
stem=${first%.png}
check "a failure leaves the new frame, the reference and the difference" \
  test -s "$work/caught/$stem.new.png" -a -s "$work/caught/$stem.reference.png" -a \
  -s "$work/caught/$stem.difference.png"
check "a failure says where they are" grep -q "$work/caught/$stem.difference.png" "$work/caught.err"

finish_checks
