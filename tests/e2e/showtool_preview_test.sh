#!/usr/bin/env bash
# showtool preview as a developer uses it, under a private Xvfb with real key presses: started
# paused in scene 10 its window shows exactly `showtool still` at that time; the keys move the
# time the title shows as they should; Space pauses and resumes; with --watch on a copy of the
# shader folder, a saved colour edit changes the picture, a syntax error names its file and
# line and keeps the picture, and the fix takes effect; a FIFO, a link to /dev/zero, a removed
# file or folder put under it are one line each and change nothing. Bad input, no display, no
# sound device and the X server going away: one line.
source "$(dirname "$0")/common.sh"
export SDL_AUDIODRIVER=dummy LP_NUM_THREADS=0
XVFB_PID="" PREVIEW_PID=""
# shellcheck disable=SC2016  # expanded when the test exits
on_exit '[ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null'
# shellcheck disable=SC2016  # expanded when the test exits
on_exit '[ -n "$PREVIEW_PID" ] && kill "$PREVIEW_PID" 2>/dev/null && wait "$PREVIEW_PID" 2>/dev/null'

# A private Xvfb on a display number derived from this shell's id, away from the ones other
# tests scan, trying the next one if another server took it first.
start_private_xvfb() {
  local n=$((300 + $$ % 400))
  for _ in $(seq 20); do
    while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
    setsid Xvfb ":$n" -screen 0 320x180x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do
      xdpyinfo >/dev/null 2>&1 && return 0
      kill -0 $XVFB_PID 2>/dev/null || break
      sleep 0.1
    done
    kill $XVFB_PID 2>/dev/null; wait $XVFB_PID 2>/dev/null
    n=$((n + 1))
  done
  echo "Xvfb did not start" >&2
  return 1
}
start_private_xvfb || exit 1

SIZE=64x36
window=""

# Starts the preview in $work with the given arguments and waits for its first frame (the
# title shows the time once a frame is on screen).
start_preview() {
  (cd "$work" && exec "$showtool" preview --size $SIZE "$@" 2>"$work/stderr") &
  PREVIEW_PID=$!
  for _ in $(seq 600); do
    window=$(xdotool search --name '^S[0-9]+ B' 2>/dev/null | head -1)
    [ -n "$window" ] && xdotool windowfocus --sync "$window" 2>/dev/null && return 0
    kill -0 $PREVIEW_PID 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

title() { xdotool getwindowname "$window"; }
beat_of_title() { title | sed -n 's/^S[0-9]* B\([0-9.]*\) .*/\1/p'; }

# Waits until the title matches an extended regular expression.
title_becomes() {
  for _ in $(seq 200); do
    title | grep -Eq "$1" && return 0
    sleep 0.1
  done
  echo "  title is \"$(title)\", expected /$1/" >&2
  return 1
}

# Waits until the title's beat is beyond a value.
beat_passes() {
  for _ in $(seq 200); do
    python3 -c "import sys; sys.exit(not float('$(beat_of_title)') > float('$1'))" && return 0
    sleep 0.1
  done
  return 1
}

press() { xdotool key --clearmodifiers "$@"; }

# The window's picture as raw RGB at the internal size: the preview scales by a whole number
# with nearest pixels, so every block of the window is one rendered pixel.
grab() {
  # shellcheck disable=SC2034  # the eval below sets SCREEN too; local keeps it here
  local X Y WIDTH HEIGHT SCREEN
  eval "$(xdotool getwindowgeometry --shell "$window")"
  ffmpeg -loglevel error -y -f x11grab -draw_mouse 0 -video_size "${WIDTH}x$HEIGHT" -i "$DISPLAY+$X,$Y" \
    -frames:v 1 -vf "scale=${SIZE/x/:}:flags=neighbor" -f rawvideo -pix_fmt rgb24 "$1"
}

still_rgb() {  # still_rgb BEAT OUT
  SDL_VIDEODRIVER=offscreen "$showtool" still --beat "$1" --size $SIZE --out "$work/still.png" &&
    ffmpeg -loglevel error -y -i "$work/still.png" -f rawvideo -pix_fmt rgb24 "$2"
}

# Waits until the window's picture differs from (or, with "same", equals) a reference.
picture_becomes() {  # picture_becomes differs|same REFERENCE OUT
  for _ in $(seq 100); do
    grab "$3" || return 1
    if [ "$1" = same ]; then cmp -s "$2" "$3" && return 0; else cmp -s "$2" "$3" || return 0; fi
    sleep 0.2
  done
  return 1
}

stop_preview_with_escape() {
  end_with_escape "$PREVIEW_PID"
  local status=$?
  PREVIEW_PID=""
  return $status
}

# Paused at beat 122 (scene 10), with the music (shorter than the show: past its end the
# clock runs on its own).
cp "$fixture" "$work/Vantorel.mp3"
check "preview starts paused in scene 10" start_preview --beat 122 --paused
check "title at the start" title_becomes '^S10 B122\.00 87\.14s [0-9.]+ fps paused$'
still_rgb 122 "$work/still122.rgb"
grab "$work/window.rgb"
check "the paused picture equals showtool still" cmp "$work/window.rgb" "$work/still122.rgb"
xdotool windowsize --sync "$window" 128 72
check "the window takes the new size" bash -c "xdotool getwindowgeometry --shell $window | grep -qx WIDTH=128"
check "resized, the window shows the same picture" picture_becomes same "$work/still122.rgb" "$work/window.rgb"

press Right
check "Right: one beat on" title_becomes '^S10 B123\.00 87\.86s .* paused$'
press Up
check "Up: start of the previous scene" title_becomes '^S9 B96\.00 68\.57s .* paused$'
press Down
check "Down: start of the next scene" title_becomes '^S10 B116\.00 82\.86s .* paused$'
press shift+Right
check "Shift+Right: the next 60 fps frame" title_becomes '^S10 B116\.01 82\.87s .* paused$'
press shift+Left
check "Shift+Left: frames back" title_becomes '^S9 B115\.99 82\.85s .* paused$'
press Left
check "Left: one beat back" title_becomes '^S9 B114\.99 82\.14s .* paused$'
press Home
check "Home: the start of the show" title_becomes '^S0 B0\.00 0\.00s .* paused$'

# Space plays from the music's clock, pauses with the beat standing still, and resumes.
press space
check "Space plays" title_becomes '^S0 B(0\.[3-9]|[1-9])[0-9.]* .* fps$'
press space
check "Space pauses" title_becomes 'paused$'
held=$(beat_of_title)
sleep 1
check "the beat stands still while paused" test "$(beat_of_title)" = "$held"
press space
check "Space resumes" title_becomes "^S0 B[0-9.]+ [0-9.]+s [0-9.]+ fps$"
check "the beat moves on" beat_passes "$held"

# L loops the one-beat scene 1 (0.71 s): the show stays in it while playing, and goes on
# when the loop is off again.
press space
title_becomes 'paused$' >/dev/null
press Down
check "Down from scene 0" title_becomes '^S1 B14\.70 .* paused$'
press l
check "L: loop shown" title_becomes '^S1 B14\.70 .* paused loop$'
press space
stayed=yes
for _ in $(seq 15); do
  sleep 0.1
  title | grep -q '^S1 ' || stayed=no
done
check "looping stays in the scene past its end" test $stayed = yes
press l
check "without the loop the show goes on" title_becomes '^S[2-9] .* fps$'
check "Escape quits with status 0" stop_preview_with_escape

# Live editing: a copy of the shader folder, edited while the preview shows it.
cp -r "$SOURCE_DIR/shaders" "$work/shaders"
grading="$work/shaders/post/grading.glsl"
check "preview starts watching" start_preview --beat 122 --paused --no-audio --watch "$work/shaders"
grab "$work/before.rgb"
check "built from the files, the picture is the still" cmp "$work/before.rgb" "$work/still122.rgb"
sed -i 's/outColor0=vec4(colour,1.0);/outColor0=vec4(colour.bgr,1.0);/' "$grading"
check "a colour edit changes the picture" picture_becomes differs "$work/before.rgb" "$work/edited.rgb"
sed -i 's/outColor0=vec4(colour.bgr,1.0);/outColor0=vec4(colour.gbr,1.0)/' "$grading"
reported=no
for _ in $(seq 100); do
  grep -Eq "^$work/shaders/post/grading.glsl:[0-9]+:[0-9]+: error" "$work/stderr" && reported=yes && break
  sleep 0.1
done
check "a syntax error is reported at its file and line" test $reported = yes
grab "$work/broken.rgb"
check "the last good picture stays" cmp "$work/broken.rgb" "$work/edited.rgb"
sed -i 's/outColor0=vec4(colour.gbr,1.0)$/outColor0=vec4(colour.gbr,1.0);/' "$grading"
check "the fix takes effect" picture_becomes differs "$work/edited.rgb" "$work/fixed.rgb"
check "the window still works" title_becomes '^S10 B122\.00 .* paused$'
check "Escape quits the watching preview" stop_preview_with_escape

# Watched files replaced, while the preview runs, by what no editor writes: a FIFO (a plain open
# waits for a writer for ever), a link to /dev/zero (a plain read never ends), a removed file, a
# directory, an empty file, and at last the whole folder removed. Each is one line at its path;
# the picture, the keys and the memory stay as they were.
reported() {  # reported TEXT: waits for a line holding TEXT on stderr
  for _ in $(seq 100); do
    grep -qF -- "$1" "$work/stderr" && return 0
    sleep 0.1
  done
  sed 's/^/  stderr: /' "$work/stderr" >&2
  return 1
}
resident_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$PREVIEW_PID/status"; }
post="$work/shaders/post"
check "preview starts watching again" start_preview --beat 122 --paused --no-audio --watch "$work/shaders"
grab "$work/watched.rgb"
resident_before=$(resident_kb)
mkfifo "$work/fifo" && mv "$work/fifo" "$post/grading.glsl"
check "a FIFO is one line" reported "showtool: $post/grading.glsl: a FIFO, not a file; the last good program stays"
ln -s /dev/zero "$work/zero" && mv "$work/zero" "$post/bloom.glsl"
check "a link to /dev/zero is one line" reported "showtool: $post/bloom.glsl: a device, not a file;"
rm "$post/fxaa.glsl"
check "a removed file is one line" reported "showtool: $post/fxaa.glsl: removed;"
mkdir "$post/fxaa.glsl"
check "a directory is one line" reported "showtool: $post/fxaa.glsl: a directory, not a file;"
: >"$post/downsample.glsl"
check "an empty file is one line at its file and line" reported "$post/downsample.glsl:1:1: error: the file is empty"
sleep 1
check "the memory stays bounded" test $(($(resident_kb) - resident_before)) -lt 100000
grab "$work/hostile.rgb"
check "the picture stays" cmp "$work/hostile.rgb" "$work/watched.rgb"
rm -rf "$work/shaders"
check "a removed folder is one line" \
  reported "showtool: $work/shaders: the watched folder is gone; the last good programs stay"
press Right
check "the keys still work" title_becomes '^S10 B123\.00 .* paused$'
check "Escape still quits with status 0" stop_preview_with_escape
check "every line was said once" test "$(sort "$work/stderr" | uniq -d)" = ""

# No sound device, with the soundtrack there: no server to reach (and none spawned for us) and no
# sound card. ALSA's library prints lines of its own while SDL gives up; they are held back, and
# the preview's one line says it goes on without music.
if compgen -G '/dev/snd/pcm*p' >/dev/null; then
  echo "skipped: this machine has a sound card"
else
  echo "autospawn = no" >"$work/client.conf"
  saved_audiodriver=$SDL_AUDIODRIVER
  unset SDL_AUDIODRIVER PULSE_SERVER
  export PULSE_CLIENTCONFIG="$work/client.conf"
  check "preview starts without a sound device" start_preview --beat 122 --paused
  check "Escape quits the preview without music" stop_preview_with_escape
  check "one line on stderr, the preview's own" \
    grep -qx "showtool: no audio device: .*; previewing without music" "$work/stderr"
  check "nothing else on stderr" test "$(wc -l <"$work/stderr")" -eq 1
  unset PULSE_CLIENTCONFIG
  export SDL_AUDIODRIVER=$saved_audiodriver
fi

# The X server going away: the preview's own line and status 1, not Xlib's lines.
check "preview starts (server lost)" start_preview --beat 122 --paused
kill "$XVFB_PID" && wait "$XVFB_PID" 2>/dev/null
XVFB_PID=""
for _ in $(seq 300); do kill -0 "$PREVIEW_PID" 2>/dev/null || break; sleep 0.1; done
kill -0 "$PREVIEW_PID" 2>/dev/null && kill -KILL "$PREVIEW_PID"
wait "$PREVIEW_PID"; status=$?
PREVIEW_PID=""
check "server lost: status 1" test $status -eq 1
check "server lost: one line, the preview's own" \
  test "$(cat "$work/stderr")" = "showtool: lost the display: the connection to the X server is broken"

# Bad input: one line on stderr, a failure status, no window.
printf 'not music' >"$work/garbage.mp3"
mkdir -p "$work/empty"
while IFS='|' read -r name arguments; do
  # shellcheck disable=SC2086
  out=$(cd "$work" && timeout 60 "$showtool" preview $arguments 2>&1 >/dev/null); status=$?
  check "$name fails" test $status -ne 0 -a $status -ne 124
  check "$name says so in one line" test "$(printf '%s\n' "$out" | wc -l)" -eq 1
done <<CASES
size zero|--size 0x9
beat past the end|--beat 222
watch a missing folder|--watch $work/missing
watch a folder without the show's shaders|--watch $work/empty
audio missing|--audio $work/missing.mp3
audio undecodable|--audio $work/garbage.mp3
audio and no audio|--audio $work/garbage.mp3 --no-audio
CASES
for setting in "DISPLAY=" "SDL_VIDEODRIVER=offscreen"; do
  out=$(cd "$work" && env -u DISPLAY "$setting" timeout 60 "$showtool" preview --no-audio 2>&1 >/dev/null); status=$?
  check "no display ($setting): status 1" test $status -eq 1
  check "no display ($setting): one line" test "$(printf '%s\n' "$out" | wc -l)" -eq 1
done

finish_checks
