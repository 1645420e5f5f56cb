#!/usr/bin/env bash
# showtool's outputs against what may already sit at the requested path, and against faults.
# Devices and FIFOs are streamed into (by capture and join alike), links are followed and the
# file they point to replaced, what is not ours is refused and left alone, a video ffmpeg calls
# a success is read back, a set of files is complete or absent, and a full disk, a size beyond the memory limit or a
# doubtful soundtrack is one line. Each case runs in an empty directory of its own; the table
# gives the exit status, the one line on stderr ("-": none) and what must be left on disk.
# shellcheck disable=SC2016  # the quoted code of on_exit, the stand-ins and the table runs later
source "$(dirname "$0")/common.sh"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=0
on_exit 'umount "$work/small" 2>/dev/null'

# What the table's commands and checks use.
# SIZE=WxH before them changes the picture size.
still() { "$showtool" still --beat 100 --size "${SIZE:-8x8}" "$@"; }
video() { "$showtool" capture --from 100 --to 100.2 --size "${SIZE:-16x9}" --quiet "$@"; }  # 6 frames
segment() { "$showtool" capture --from 100 --to 100.1 --size 16x9 --quiet --shard 0/1 --out seg.mp4; }  # 3 frames
is_png() { [ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ]; }
frames_in() { ffprobe -v error -select_streams v -count_packets -show_entries stream=nb_read_packets -of csv=p=0 "$1"; }
has_sound() { [ -n "$(ffprobe -v error -select_streams a -show_entries stream=codec_type -of csv=p=0 "$1")" ]; }
names_left() { find . -mindepth 1 -maxdepth 1 -printf '%f\n' | sort | xargs; }
left() { [ "$(names_left)" = "$*" ]; }  # exactly these names are left (in sorted order)
# shellcheck disable=SC2034  # the table's commands use it
name255=$(printf 'n%.0s' {1..251}).png
# shellcheck disable=SC2034  # the table's commands use it
name256=$(printf 'n%.0s' {1..252}).png

# Stand-in encoders on PATH; each knows the output ffmpeg would write (its last argument).
fake() {  # fake NAME BODY
  mkdir -p "$work/bin/$1"
  printf '#!/bin/bash\nargs=("$@"); out=${args[-1]#file:}; unset "args[-1]"\n%s\n' "$2" >"$work/bin/$1/ffmpeg"
  chmod +x "$work/bin/$1/ffmpeg"
}
fake empty 'cat >/dev/null; : >"$out"; exit 0'
fake garbage 'cat >/dev/null; head -c 100 /dev/urandom >"$out"; exit 0'
# These two take every frame first (from a file instead of the pipe), so that showtool never
# meets a closed pipe, and then encode with the real ffmpeg, dropping something.
through_file='raw=$(mktemp); cat >"$raw"; for i in "${!args[@]}"; do [ "${args[$i]}" = - ] && args[$i]=$raw; done'
fake short "$through_file"'; /usr/bin/ffmpeg "${args[@]}" -frames:v 2 "file:$out"; s=$?; rm -f "$raw"; exit $s'
fake silent "$through_file"'; /usr/bin/ffmpeg "${args[@]}" -an "file:$out"; s=$?; rm -f "$raw"; exit $s'
with() { local bin=$1; shift; PATH="$work/bin/$bin:$PATH" "$@"; }

# name | setup (a failing setup skips the case) | command | status | stderr (grep -E) | left on disk
while IFS='|' read -r name setup command status message leftover; do
  [ -z "$name" ] && continue
  dir="$work/cases/$name"
  mkdir -p "$dir" && cd "$dir" || exit 1
  if ! eval "$setup"; then
    echo "skipped: $name (setup failed: $setup)"
    continue
  fi
  eval "$command" >"$work/stdout" 2>"$work/stderr"
  got=$?
  check "$name: exit status $status" test $got -eq "$status"
  if [ "$message" = "-" ]; then
    check "$name: nothing on stderr" test ! -s "$work/stderr"
  else
    check "$name: one line on stderr" test "$(wc -l <"$work/stderr")" -eq 1
    check "$name: says why" grep -qE -- "$message" "$work/stderr"
  fi
  eval "$leftover"
  leftover_ok=$?
  check "$name: leaves what it should" test $leftover_ok -eq 0
  if [ $got -ne "$status" ] || [ $leftover_ok -ne 0 ]; then
    sed "s/^/  $name stderr: /" "$work/stderr" >&2
    echo "  $name left: $(names_left)" >&2
  fi
  cd "$work" || exit 1
done <<'CASES'
device written in place|mknod null c 1 3|still --out null|0|-|test -c null && left null
device as a video|mknod null c 1 3|video --no-audio --out null|0|-|test -c null && left null
FIFO streamed into|mkfifo pipe.png && { timeout 60 cat pipe.png >got.png & }|still --out pipe.png|0|-|wait && test -p pipe.png && is_png got.png && left got.png pipe.png
FIFO as a video|mkfifo pipe.mp4 && { timeout 60 cat pipe.mp4 >got.mp4 & }|video --no-audio --out pipe.mp4|0|-|wait && test -p pipe.mp4 && test "$(frames_in got.mp4)" = 6 && left got.mp4 pipe.mp4
join into a device|segment && mknod null c 1 3|"$showtool" join --no-audio --quiet --out null seg.mp4|0|-|test -c null && left null seg.mp4
join into a FIFO|segment && mkfifo pipe.mp4 && { timeout 60 cat pipe.mp4 >got.mp4 & }|"$showtool" join --no-audio --quiet --out pipe.mp4 seg.mp4|0|-|wait && test -p pipe.mp4 && test "$(frames_in got.mp4)" = 3 && left got.mp4 pipe.mp4 seg.mp4
join into a full device|segment|"$showtool" join --no-audio --quiet --out /dev/full seg.mp4|1|^showtool: cannot write /dev/full: No space left on device$|left seg.mp4
standard output to a file|true|still --out /dev/stdout >got.png|0|-|is_png got.png && left got.png
socket refused|python3 -c 'import socket; socket.socket(socket.AF_UNIX).bind("sock.png")'|still --out sock.png|1|^showtool: cannot write sock.png: it is a socket$|test -S sock.png && left sock.png
directory refused|mkdir d.png|still --out d.png|1|^showtool: cannot write d.png: it is a directory$|test -d d.png && left d.png
link to a file|echo old >real.png && ln -s real.png link.png|still --out link.png|0|-|test "$(readlink link.png)" = real.png && is_png real.png && left link.png real.png
link into another directory|mkdir sub && echo old >sub/real.png && ln -s sub/real.png link.png|still --out link.png|0|-|test -L link.png && is_png sub/real.png && left link.png sub && test "$(ls -A sub)" = real.png
dangling link|ln -s made.png link.png|still --out link.png|0|-|test -L link.png && is_png made.png && left link.png made.png
chain of links|echo old >c.png && ln -s c.png b.png && ln -s b.png a.png|still --out a.png|0|-|test -L a.png && test -L b.png && is_png c.png && left a.png b.png c.png
link to a video|echo old >real.mp4 && ln -s real.mp4 link.mp4|video --no-audio --out link.mp4|0|-|test -L link.mp4 && test "$(frames_in real.mp4)" = 6 && left link.mp4 real.mp4
link to a directory|mkdir d && ln -s d link.png|still --out link.png|1|^showtool: cannot write link.png: it is a directory$|test -L link.png && test -z "$(ls -A d)"
link loop|ln -s loop.png loop.png|still --out loop.png|1|^showtool: cannot write loop.png: Too many levels of symbolic links$|test -L loop.png && left loop.png
longest name|true|still --out "$name255"|0|-|is_png "$name255" && left "$name255"
name too long|true|still --out "$name256"|1|: File name too long$|left
ffmpeg writes an empty file|true|with empty video --no-audio --out v.mp4|1|^showtool: cannot write v.mp4: ffmpeg reported success, but the file cannot be read back|left
ffmpeg writes garbage|echo old >v.mp4|with garbage video --no-audio --out v.mp4|1|^showtool: cannot write v.mp4: ffmpeg reported success, but|test "$(cat v.mp4)" = old && left v.mp4
ffmpeg drops frames|true|with short video --no-audio --out v.mp4|1|^showtool: cannot write v.mp4: ffmpeg reported success, but the file holds 2 of the 6 frames sent$|left
ffmpeg drops the sound|true|with silent video --audio "$fixture" --out v.mp4|1|^showtool: cannot write v.mp4: ffmpeg reported success, but the file has no sound track$|left
still on a full disk|true|(ulimit -f 1; SIZE=64x64 still --out s.png)|1|^showtool: cannot write s.png: File too large$|left
textures on a full disk|true|(ulimit -f 2000; "$showtool" textures --size 16x9 --out tex)|1|^showtool: cannot write tex/noise.pfm: File too large$|left
textures keep what was there|mkdir tex && echo old >tex/noise.pfm|(ulimit -f 2000; "$showtool" textures --size 16x9 --out tex)|1|File too large$|left tex && test "$(ls -A tex)" = noise.pfm && test "$(cat tex/noise.pfm)" = old
frames on a full disk|true|(ulimit -f 1; SIZE=64x36 video --frames fr)|1|^showtool: cannot write fr/frame_0030[0-9]{2}.png: File too large$|left
frames keep what was there|mkdir fr && echo old >fr/frame_003000.png|(ulimit -f 1; SIZE=64x36 video --frames fr)|1|File too large$|test "$(ls -A fr)" = frame_003000.png && test "$(cat fr/frame_003000.png)" = old
video on a full disk|true|(ulimit -f 1; SIZE=64x36 video --no-audio --out v.mp4)|1|^showtool: cannot write v.mp4: |left
segment on a full disk|true|(ulimit -f 1; segment)|1|^showtool: cannot write seg.mp4: |left
join's list on a full disk|segment && d=$(printf 'd%.0s' {1..250}) && mkdir -p "$d/$d/$d/$d/$d" && mv seg.mp4 "$d/$d/$d/$d/$d"|(ulimit -f 1; "$showtool" join --no-audio --out j.mp4 "$d/$d/$d/$d/$d/seg.mp4")|1|^showtool: cannot write j.mp4: |left "$d"
join on a full disk|segment|(ulimit -f 1; "$showtool" join --no-audio --out j.mp4 seg.mp4)|1|^showtool: cannot write j.mp4: |left seg.mp4
join into a full device, with progress|segment|"$showtool" join --no-audio --out /dev/full seg.mp4|1|^showtool: cannot write /dev/full: No space left on device$|left seg.mp4
undecodable default soundtrack|echo 'not music' >Vantorel.mp3|video --out v.mp4|0|^showtool: Vantorel.mp3: cannot be decoded: .*--no-audio|test "$(frames_in v.mp4)" = 6 && ! has_sound v.mp4 && left Vantorel.mp3 v.mp4
no default soundtrack|true|video --out v.mp4|0|^showtool: no Vantorel.mp3 in the working directory; writing the video in silence|test "$(frames_in v.mp4)" = 6 && ! has_sound v.mp4 && left v.mp4
default soundtrack a directory|mkdir Vantorel.mp3|video --out v.mp4|0|^showtool: Vantorel.mp3: a directory, not a file; writing the video in silence|test "$(frames_in v.mp4)" = 6 && ! has_sound v.mp4 && left Vantorel.mp3 v.mp4
default soundtrack a dangling link|ln -s gone.mp3 Vantorel.mp3|video --out v.mp4|0|^showtool: Vantorel.mp3 is a link to nothing; writing the video in silence|test "$(frames_in v.mp4)" = 6 && ! has_sound v.mp4 && left Vantorel.mp3 v.mp4
undecodable --audio|echo 'not music' >bad.mp3|video --audio bad.mp3 --out v.mp4|1|^showtool: --audio bad.mp3: cannot be decoded|left bad.mp3
--audio without sound|still --out pic.png|video --audio pic.png --out v.mp4|1|^showtool: --audio pic.png: holds no sound$|left pic.png
size beyond the address-space limit|true|(ulimit -v 1500000; "$showtool" still --beat 3 --size 4096x4096 --out s.png)|1|^showtool: size 4096x4096 needs about [0-9.]+ GB for its render targets; the address-space limit \(ulimit -v\) leaves|left
GL too old|true|MESA_GL_VERSION_OVERRIDE=3.3COMPAT still --out s.png|1|^showtool: cannot open an offscreen OpenGL window: OpenGL 4.2 is required|left
CASES

# A disk that fills part way through a set: the noise fits, its alpha does not. Needs a tmpfs
# of 14 MB, which only root can mount.
mkdir -p "$work/small"
if mount -t tmpfs -o size=14m showtool-test "$work/small" 2>/dev/null; then
  (cd "$work/small" && "$showtool" textures --size 16x9 --out tex 2>"$work/small.err")
  check "textures on a filling disk fail" test $? -eq 1
  check "textures on a filling disk say so in one line" \
    grep -qx "showtool: cannot write tex/noise-alpha.pfm: No space left on device" "$work/small.err"
  check "textures on a filling disk leave nothing" test -z "$(ls -A "$work/small")"
  umount "$work/small"
else
  echo "skipped: a filling disk (mounting a tmpfs needs root)"
fi

# Signals end every command with the signal, one line, no file and no encoder left. The signal
# comes once the temporary file holds data (frames reach ffmpeg), or half a second after it
# appears for a sheet, which reserves its name first and fills it at the end: a sheet of 510
# stills takes several seconds, so the signal always comes while it renders.
# command | signal | temporary file to wait for | its least size in bytes
ulimit -c 0  # SIGQUIT would leave a core file
signal_dir="$work/signals"
while IFS='|' read -r arguments signal temporary size; do
  [ -z "$arguments" ] && continue
  rm -rf "$signal_dir" && mkdir -p "$signal_dir"
  eval "set -- $arguments"
  (cd "$signal_dir" && exec "$showtool" "$@" 2>"$work/signal.err") &
  pid=$!
  least=()
  [ "$size" -ge 0 ] && least=(-size +"$size"c)
  for _ in $(seq 300); do
    [ -n "$(find "$signal_dir" -name "$temporary" "${least[@]}" 2>/dev/null)" ] && break
    sleep 0.1
  done
  [ "$size" -lt 0 ] && sleep 0.5
  kill -s "$signal" $pid
  wait $pid
  status=$?
  name="$1 with SIG$signal"
  check "$name ends by the signal" test $status -eq $((128 + $(kill -l "$signal")))
  check "$name leaves no file" test -z "$(ls -A "$signal_dir")"
  check "$name says one line" grep -qx "showtool: interrupted by SIG$signal; unfinished files removed" "$work/signal.err"
  check "$name stops ffmpeg" test -z "$(pgrep -f -- "partial-$pid")"
done <<'SIGNALS'
capture --size 32x18 --no-audio --quiet --out show.mp4|TERM|.show.partial-*|0
capture --size 32x18 --no-audio --quiet --out show.mp4|INT|.show.partial-*|0
capture --size 32x18 --no-audio --quiet --out show.mp4|HUP|.show.partial-*|0
capture --size 32x18 --no-audio --quiet --out show.mp4|QUIT|.show.partial-*|0
capture --size 16x9 --quiet --frames frames|HUP|.frame_*.partial-*|0
sheet --size 64x36 --per-scene 30 --out sheet.png|QUIT|.sheet.partial-*|-1
SIGNALS

finish_checks
