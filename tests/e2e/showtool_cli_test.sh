#!/usr/bin/env bash
# showtool as a user meets it when something is wrong: every bad argument, unreadable input,
# unwritable output and missing or failing encoder ends with one line on stderr, a non-zero
# status, and no file (not even a partial one) under the requested name. (What already sits at
# an output path, full disks and signals: showtool_outputs_test.sh.)
# Also: inspect prints the scene and camera, as text and as JSON.
source "$(dirname "$0")/common.sh"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=0

# Runs showtool in an empty directory $work/case; true when it failed with exactly one
# line on stderr and left the directory empty (no output, no temporary file).
fails_cleanly() {  # fails_cleanly ENV-PREFIX... -- ARGS...
  local dir="$work/case"
  rm -rf "$dir" && mkdir -p "$dir/out"
  local env=()
  while [ "$1" != "--" ]; do env+=("$1"); shift; done
  shift
  # $address_limit, when set, is an address-space limit in kB (ulimit -v) for the run.
  (cd "$dir/out" && { [ -z "${address_limit:-}" ] || ulimit -v "$address_limit"; } &&
    env "${env[@]}" "$showtool" "$@" >"$dir/stdout" 2>"$dir/stderr")
  local status=$?
  echo "$status" >"$dir/status"
  local lines
  lines=$(wc -l <"$dir/stderr")
  local left
  left=$(ls -A "$dir/out")
  if [ $status -ne 0 ] && [ "$lines" -eq 1 ] && [ -z "$left" ]; then return 0; fi
  echo "  status $status, $lines stderr lines, left: [$left]" >&2
  sed 's/^/  stderr: /' "$dir/stderr" >&2
  return 1
}

# A stand-in encoder on PATH: "midway" takes a little input and dies, "late" takes it all
# and fails at the end, "slow" sleeps so that the run can be interrupted.
mkdir -p "$work/bin/midway" "$work/bin/late"
midway="PATH=$work/bin/midway:/usr/bin:/bin" late="PATH=$work/bin/late:/usr/bin:/bin"
printf '#!/bin/sh\nhead -c 100 >/dev/null\necho "encoder exploded" >&2\nexit 1\n' >"$work/bin/midway/ffmpeg"
printf '#!/bin/sh\ncat >/dev/null\necho "muxer refused" >&2\nexit 3\n' >"$work/bin/late/ffmpeg"
chmod +x "$work/bin/midway/ffmpeg" "$work/bin/late/ffmpeg"
# Places no one can write to, root included: a path through a plain file, and /proc.
touch "$work/plain-file"
# An input that is no file: reading a FIFO would wait for a writer that never comes.
mkfifo "$work/fifo.png"
frames="$SOURCE_DIR/tests/reference-frames"

# name | environment (or "-") | arguments
while IFS='|' read -r name environment arguments; do
  [ -z "$name" ] && continue
  # shellcheck disable=SC2086
  eval "set -- $arguments"
  if [ "$environment" = "-" ]; then
    check "$name" fails_cleanly -- "$@"
  else
    read -ra settings <<<"$environment"
    check "$name" fails_cleanly "${settings[@]}" -- "$@"
  fi
done <<CASES
no command|-|
unknown flag|-|still --beat 3 --out a.png --bogus
stray argument|-|inspect --beat 3 extra
beat past the end|-|still --beat 222 --out a.png
negative beat|-|still --beat -1 --out a.png
seconds past the end|-|still --seconds 158.6 --out a.png
beat not a number|-|still --beat soon --out a.png
beat and seconds together|-|still --beat 3 --seconds 2 --out a.png
no time|-|still --out a.png
no output|-|still --beat 3
size zero|-|still --beat 3 --size 0x9 --out a.png
size too large|-|still --beat 3 --size 16385x9 --out a.png
size malformed|-|still --beat 3 --size big --out a.png
output in a missing directory|-|still --beat 3 --size 4x4 --out missing/a.png
output is a directory|-|still --beat 3 --size 4x4 --out .
output directory unwritable|-|still --beat 3 --size 4x4 --out /proc/showtool-test.png
output under a plain file|-|still --beat 3 --size 4x4 --out $work/plain-file/a.png
fewer outputs than times|-|still --beat 3 --beat 4 --size 4x4 --out a.png
one output named twice|-|still --beat 3 --beat 4 --size 4x4 --out a.png --out a.png
one output unwritable of several|-|still --beat 3 --beat 4 --size 4x4 --out a.png --out /proc/showtool-test.png
compare with a missing reference|-|compare $work/nothing.png $frames/s00-middle.png --difference d.png
compare with a text file|-|compare $frames/manifest.txt $frames/s00-middle.png --difference d.png
compare with a FIFO|-|compare $work/fifo.png $frames/s00-middle.png --difference d.png
compare with a directory|-|compare $frames/s00-middle.png $frames --difference d.png
compare pictures of two sizes|-|compare $frames/s00-middle.png $SOURCE_DIR/docs/sheet.png --difference d.png
inspect bad size|-|inspect --beat 3 --size 4x0
inspect past the end|-|inspect --seconds 1000
fps zero|-|capture --fps 0 --size 16x9 --to 1 --out v.mp4
fps malformed|-|capture --fps fast --size 16x9 --to 1 --out v.mp4
span empty|-|capture --from 5 --to 5 --size 16x9 --out v.mp4
span reversed|-|capture --from 6 --to 5 --size 16x9 --out v.mp4
span before the show|-|capture --from -1 --to 1 --size 16x9 --out v.mp4
span past the end|-|capture --from 150 --to 500 --size 16x9 --out v.mp4
span after the end|-|capture --from 159 --to 160 --size 16x9 --out v.mp4
span without a frame|-|capture --from 1.001 --to 1.002 --size 16x9 --out v.mp4
both video and frames|-|capture --to 1 --size 16x9 --out v.mp4 --frames f
neither video nor frames|-|capture --to 1 --size 16x9
missing audio file|-|capture --to 1 --size 16x9 --audio nothing.mp3 --out v.mp4
frames directory unwritable|-|capture --to 1 --size 16x9 --frames $work/plain-file/f
ffmpeg missing|PATH=$work/bin/empty|capture --to 1 --size 16x9 --no-audio --out v.mp4
ffmpeg failing midway|$midway|capture --to 1 --size 16x9 --no-audio --quiet --out v.mp4
ffmpeg failing at the end|$late|capture --to 0.2 --size 16x9 --no-audio --quiet --out v.mp4
ffmpeg refusing the format|-|capture --to 0.2 --size 16x9 --no-audio --quiet --out v.nosuchformat
shard malformed|-|capture --to 1 --size 16x9 --shard 4/4 --out s.mp4
shard without a frame|-|capture --to 0.1 --size 16x9 --shard 0/5 --out s.mp4
shard not to mp4|-|capture --to 1 --size 16x9 --shard 0/2 --out s.mkv
shard with music|-|capture --to 1 --size 16x9 --shard 0/2 --audio $work/plain-file --out s.mp4
crf out of range|-|capture --to 1 --size 16x9 --crf 52 --out v.mp4
join without segments|-|join --out v.mp4
join into a directory|-|join --out . $work/plain-file
join into a segment|-|join --out $work/plain-file $work/plain-file
sheet with no stills|-|sheet --per-scene 0 --out s.png
textures unwritable|-|textures --size 16x9 --out /proc/showtool-test
CASES

# The encoder's own message reaches the user.
fails_cleanly "$midway" -- capture --to 1 --size 16x9 --no-audio --quiet --out v.mp4
check "encoder message shown" grep -q "encoder exploded" "$work/case/stderr"

# The line names what went wrong, with every digit the user gave.
says() {  # says PATTERN ARGS...: fails cleanly with a line matching PATTERN
  local pattern=$1; shift
  fails_cleanly -- "$@" && grep -qE -- "$pattern" "$work/case/stderr"
}
check "an unknown command is named" says '^showtool: unknown command "frobnicate"; the commands are inspect, still' frobnicate
check "--audio with --no-audio is refused" says '^showtool: --audio excludes --no-audio' \
  capture --to 1 --size 16x9 --audio a.mp3 --no-audio --out v.mp4
check "join refuses --audio with --no-audio too" says '^showtool: --audio excludes --no-audio' \
  join --audio a.mp3 --no-audio --out v.mp4 s.mp4
check "a shard count far too large gives the range" \
  says '^showtool: --shard "1/99999999": expected 0 <= K < N <= 1000000$' \
  capture --to 1 --size 16x9 --shard 1/99999999 --out s.mp4
# An empty value is a mistake (an unset variable), never the option left out.
for given in "capture --to 1 --size 16x9 --out v.mp4 --shard" "capture --to 1 --size 16x9 --out v.mp4 --audio" \
  "join --out v.mp4 s.mp4 --audio" "preview --watch" "still --beat 3 --out"; do
  option=${given##* }
  # shellcheck disable=SC2086
  check "$option \"\" in ${given%% *} is refused" says "^showtool: $option: empty value" $given ""
done
# The parser's own wording never reaches the user, and counts agree with their nouns.
check "an option given twice is named" says '^showtool: --textures given 2 times: give it once' \
  capture --to 1 --size 16x9 --out v.mp4 --textures a --textures b
check "a count that is no number is named" says '^showtool: --per-scene "x": expected a whole number from 1 to 64$' \
  sheet --per-scene x --out s.png
check "a hexadecimal beat is refused" says '^showtool: --beat "0x10": expected a decimal number$' \
  still --beat 0x10 --out a.png
check "one time and two outputs are counted" says '\(1 time, 2 --out options\)$' \
  still --beat 3 --size 4x4 --out a.png --out b.png
# A name never says another format than the bytes in the file.
check "still refuses a .jpg name" says '^showtool: --out x.jpg: only PNG is written here' still --beat 3 --out x.jpg
check "sheet refuses a .jpg name" says '^showtool: --out s.JPEG: only PNG' sheet --out s.JPEG
check "compare refuses a .jpg difference" says '^showtool: --difference d.jpg: only PNG' \
  compare "$frames/s00-middle.png" "$frames/s00-middle.png" --difference d.jpg
check "a time past the end shows its digits and the end's" \
  says '^showtool: --seconds 158.5714286: outside the show, which runs from 0 up to 158.57142857 s' \
  still --seconds 158.5714286 --out a.png
check "a span past the end shows its digits" says '^showtool: span 158.5714286 to 160 s: outside the show' \
  capture --from 158.5714286 --to 160 --size 16x9 --out v.mp4

# A command line that cannot be run exits with 2, whether the parser or the command finds it
# out; a run that fails on its files or tools exits with 1.
exits_with() {  # exits_with STATUS ARGS...: fails cleanly with that status
  local want=$1; shift
  fails_cleanly -- "$@" && [ "$(cat "$work/case/status")" = "$want" ]
}
while IFS='|' read -r status arguments; do
  [ -z "$status" ] && continue
  # shellcheck disable=SC2086
  eval "set -- $arguments"
  check "status $status: $arguments" exits_with "$status" "$@"
done <<CASES
2|still --beat 3 --out a.png --bogus
2|still --beat 222 --out a.png
2|still --out a.png
2|still --beat 3 --size 0x9 --out a.png
2|still --beat 3 --out a.jpg
2|still --beat 3 --beat 4 --size 4x4 --out a.png
2|capture --fps 0 --size 16x9 --to 1 --out v.mp4
2|capture --from 6 --to 5 --size 16x9 --out v.mp4
2|capture --to 1 --size 16x9 --out v.mp4 --frames f
2|capture --to 1 --size 16x9 --out v.mp4 --json
2|capture --to 1 --size 16x9 --crf 52 --out v.mp4
2|capture --to 1 --size 16x9 --shard 4/4 --out s.mp4
2|capture --to 1 --size 16x9 --out v.webm
2|join --out v.mp4
2|sheet --per-scene 0 --out s.png
1|still --beat 3 --size 4x4 --out missing/a.png
1|compare $work/nothing.png $frames/s00-middle.png
1|capture --to 1 --size 16x9 --audio nothing.mp3 --out v.mp4
1|join --out v.mp4 $work/plain-file
CASES

# A time outside the show is echoed as it was typed, however many digits.
for typed in "--beat 12345678901234567890123456789012345678901234" "--beat 222.00000000000000000001" \
  "--beat -0.5e0" "--seconds 100000000000000000000000000000000000000000000"; do
  # shellcheck disable=SC2086
  check "$typed is echoed as typed" says "^showtool: $typed: outside the show" still $typed --out a.png
done

# A soundtrack for preview that cannot be decoded ends it before any window, also without a
# sound device (where the music would never be opened) and without a display.
printf 'not music' >"$work/text.mp3"
: >"$work/empty.mp3"
for audio in "text.mp3:cannot be decoded: the file ends within its first frame, after 9 bytes$" \
  "empty.mp3:cannot be decoded: the file is empty$" "s00-middle.png:holds no sound$"; do
  file=${audio%%:*}
  [ -e "$work/$file" ] || cp "$frames/$file" "$work/$file"
  check "preview --audio $file fails before any window" \
    fails_cleanly SDL_AUDIODRIVER=nosuchdevice DISPLAY= WAYLAND_DISPLAY= -- preview --audio "$work/$file"
  check "preview --audio $file says why" grep -qE "^showtool: --audio $work/$file: ${audio#*:}" "$work/case/stderr"
done

# A PNG's header may claim any size: what the file cannot hold, or a side beyond the limit, is
# refused before anything of that size is allocated, and running out of memory for a picture
# that could be real names the file. Under a 100 MB address-space limit.
make_png() {  # make_png OUT WIDTH HEIGHT BITDEPTH COLOURTYPE [ROWS]: zero rows, all or ROWS
  python3 - "$@" <<'PY'
import struct, sys, zlib
out, w, h, depth, colour = sys.argv[1], *map(int, sys.argv[2:6])
rows = int(sys.argv[6]) if len(sys.argv) > 6 else h
stride = 1 + (w * {0: 1, 2: 3, 4: 2, 6: 4}[colour] * depth + 7) // 8
packer = zlib.compressobj(9)
data = b"".join(packer.compress(bytes(stride)) for _ in range(rows)) + packer.flush()
chunk = lambda kind, body: struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
with open(out, "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, depth, colour, 0, 0, 0)))
    f.write(chunk(b"IDAT", data) + chunk(b"IEND", b""))
PY
}
# name | size and format | rows held | what is said
while IFS='|' read -r name format rows said; do
  [ -z "$name" ] && continue
  # shellcheck disable=SC2086
  make_png "$work/$name.png" $format $rows
  address_limit=100000 check "compare $name fails cleanly" fails_cleanly -- compare "$work/$name.png" "$work/$name.png"
  check "compare $name says so" grep -qE "^showtool: cannot read $work/$name.png: $said" "$work/case/stderr"
done <<CASES
rgb 16384x16384|16384 16384 8 2|1|damaged \(its header claims 16384x16384 pixels, more than a file of [0-9]+ bytes can hold\)$
grey 1-bit 16384x16384|16384 16384 1 0|1|damaged \(its header claims
rgba 16-bit 9000x9000|9000 9000 16 6|2|damaged \(its header claims
wider than 16384|16385 1 8 2||Image width exceeds user limit
taller than 16384|1 16385 8 2||Image height exceeds user limit
4000x4000 beyond the memory limit|4000 4000 8 2||not enough memory for its 4000x4000 pixels$
CASES

# Interrupting commands is tested with the other output cases, in showtool_outputs_test.sh.

# inspect: the scene, its local time, the curves and the camera.
"$showtool" inspect --beat 14.7 --json --size 1000x500 >"$work/inspect.json" 2>"$work/inspect.err"
check "inspect --json succeeds" test $? -eq 0
check "inspect --json is one object with the scene and camera" python3 - "$work/inspect.json" <<'PY'
import json, math, sys
data = json.load(open(sys.argv[1]))
assert set(data) == {"seconds", "beats", "scene", "localTime", "curves", "uV", "uFrustum", "passes"}, data.keys()
assert data["scene"] == 1, data["scene"]           # beat 14.7 begins scene 1
assert abs(data["beats"] - 14.7) < 1e-5
assert abs(data["localTime"] - 24.0) < 1e-4       # scene 1's local time starts at 24
curves = {c["name"]: c["values"] for c in data["curves"]}
assert len(data["curves"]) == 18 and data["curves"][0]["name"] == "uFovBias"
assert len(curves["uOrigin"]) == 3 and len(curves["uShake"]) == 3 and len(curves["uFlash"]) == 1
assert len(data["uV"]) == 16 and len(data["uFrustum"]) == 16
assert data["uV"][12:16] == curves["uOrigin"] + [1.0]   # the camera sits at uOrigin
t = math.tan(curves["uFovBias"][0])
assert abs(data["uFrustum"][0] + 2.0 * t) < 1e-5 and abs(data["uFrustum"][1] + t) < 1e-6  # aspect 2
passes = data["passes"]                            # the city list without its two generators
assert [p["pass"] for p in passes] == list(range(2, 46)), passes
assert passes[0]["name"] == "city G-buffer" and passes[-1]["targetSlot"] == 0, passes
PY
"$showtool" inspect --seconds 87.1428604 >"$work/inspect.txt"
check "inspect prints the scene as text" grep -q "^scene *10 (water" "$work/inspect.txt"
check "inspect prints every curve" grep -q "^  uEgg " "$work/inspect.txt"
check "inspect prints the camera" grep -q "uV\[3\]" "$work/inspect.txt"
check "inspect prints the passes by name" grep -q "^  46  *water G-buffer  *program 21  *target 2$" "$work/inspect.txt"
# Every time below the end is accepted, and -0 is 0.
check "inspect --beat 221.99999 takes the last frame inside the show" \
  test "$("$showtool" inspect --beat 221.99999 | head -1)" = "time        158.571411 s, beat 221.999969"
check "inspect --beat -0 is time 0" test "$("$showtool" inspect --beat -0 | head -1)" = "time        0 s, beat 0"
# JSON floats read back as the same float: the beats of a beat request are player beats.
check "inspect --beat lands on a player beat" python3 - "$showtool" <<'PY'
import json, struct, subprocess, sys
f32 = lambda x: struct.unpack("f", struct.pack("f", x))[0]
for beat in ("0", "122", "144", "221.5"):
    d = json.loads(subprocess.check_output([sys.argv[1], "inspect", "--json", "--beat", beat]))
    assert f32(d["beats"]) == f32(f32(d["seconds"]) * f32(1.4)), (beat, d["seconds"], d["beats"])
PY

finish_checks
