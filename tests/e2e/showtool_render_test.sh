#!/usr/bin/env bash
# showtool's pictures as a user gets them, at tiny sizes: stills at odd sizes, the generated
# textures as PFM files, captured frames that equal stills at the same times, and a capture
# that starts late equal to one from the start.
source "$(dirname "$0")/common.sh"
# Tiny frames are all per-pass overhead, which llvmpipe's worker threads only add to.
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=0
cd "$work" || exit 1
run() { "$showtool" "$@" 2>>"$work/stderr"; }

png_size() {  # prints "W H" from the PNG header
  python3 -c 'import struct, sys
d = open(sys.argv[1], "rb").read(24)
assert d[:8] == b"\x89PNG\r\n\x1a\n"
print(*struct.unpack(">II", d[16:24]))' "$1"
}

# Stills at odd and tiny sizes render without a GL error and have the requested size.
for size in 1x1 7x3 33x17; do
  run still --beat 100 --size $size --out "still-$size.png"
  check "still at $size succeeds" test $? -eq 0
  check "still at $size has its size" test "$(png_size "still-$size.png" 2>/dev/null)" = "${size/x/ }"
done

# The generated textures: PFM headers, sizes, bottom-to-top float rows, and a noise whose blue
# and alpha channels are exactly 0.
run textures --size 16x9 --out tex
check "textures succeeds" test $? -eq 0
check "textures writes valid PFM files" python3 - tex <<'PY'
import struct, sys
def read_pfm(path):
    data = open(path, "rb").read()
    kind, size, scale, body = data.split(b"\n", 3)
    w, h = map(int, size.split())
    channels = {b"PF": 3, b"Pf": 1}[kind]
    assert float(scale) == -1.0, scale                      # little-endian
    assert len(body) == w * h * channels * 4, (path, len(body))
    return w, h, channels, struct.unpack("<%df" % (w * h * channels), body)
d = sys.argv[1]
w, h, c, noise = read_pfm(d + "/noise.pfm")
assert (w, h, c) == (1024, 1024, 3)
w, h, c, noise_alpha = read_pfm(d + "/noise-alpha.pfm")
assert (w, h, c) == (1024, 1024, 1)
assert all(v == 0.0 for v in noise[2::3]), "noise blue is not 0"
assert all(v == 0.0 for v in noise_alpha), "noise alpha is not 0"
assert any(v != 0.0 for v in noise[0::3]), "noise red is empty"
w, h, c, dirt = read_pfm(d + "/dirt.pfm")
assert (w, h, c) == (16, 9, 3)
w, h, c, dirt_alpha = read_pfm(d + "/dirt-alpha.pfm")
assert (w, h, c) == (16, 9, 1)
for name in ("noise", "noise-alpha", "dirt", "dirt-alpha"):
    open(d + "/" + name + ".png", "rb").read(8) == b"\x89PNG\r\n\x1a\n" or sys.exit(name + ".png")
PY

# Frame n of a 30 fps capture is the still at n / 30 seconds: same pixels, same PNG bytes.
run capture --fps 30 --from 20 --to 20.2 --size 16x9 --frames frames30 --quiet
check "capture --frames succeeds" test $? -eq 0
check "capture --frames writes the span's frames" test "$(cd frames30 && printf '%s ' *)" = \
  "frame_000600.png frame_000601.png frame_000602.png frame_000603.png frame_000604.png frame_000605.png "
for n in 600 605; do
  run still --seconds "$(python3 -c "print(repr($n / 30))")" --size 16x9 --out "still-$n.png"
  check "frame $n equals the still at $n/30 s" cmp -s "frames30/frame_$(printf %06d $n).png" "still-$n.png"
done

# A capture that starts in scene 10 equals a capture from the start at the same times, across
# the cut into scene 13 (which keeps scene 10's last uEgg) and beyond.
run capture --fps 1 --from 0 --to 104 --size 16x9 --frames from-start --quiet
run capture --fps 1 --from 85 --to 104 --size 16x9 --frames from-late --quiet
check "late capture has frames 85 to 103" \
  test "$(find from-late -mindepth 1 -maxdepth 1 ! -name '.*' | wc -l)" -eq 19
same=0
for f in from-late/*.png; do cmp -s "$f" "from-start/$(basename "$f")" && same=$((same + 1)); done
check "late capture equals the capture from the start" test $same -eq 19

# Both captures again with the textures loaded from the files written above instead of
# generated: the same frames, byte for byte, from the show's start and from scene 10.
run capture --fps 1 --from 0 --to 104 --size 16x9 --frames from-start-tex --quiet --textures tex
run capture --fps 1 --from 85 --to 104 --size 16x9 --frames from-late-tex --quiet --textures tex
check "capture --textures from the start equals generating them" diff -r from-start from-start-tex
check "capture --textures from scene 10 equals generating them" diff -r from-late from-late-tex

# Textures that do not fit the capture: refused in one line naming the file, nothing written.
mkdir cut notpfm
cp tex/*.pfm cut/ && head -c 1000 tex/dirt.pfm >cut/dirt.pfm
cp tex/*.pfm notpfm/ && echo hello >notpfm/noise-alpha.pfm
while IFS='|' read -r name size dir expected; do
  "$showtool" capture --fps 1 --from 0 --to 2 --size "$size" --frames refused --quiet --textures "$dir" \
    2>refused.err
  status=$?
  check "textures refused: $name" test $status -ne 0 -a "$(wc -l <refused.err)" -eq 1 -a ! -e refused
  check "textures refused: $name, says why" grep -qF -- "$expected" refused.err
done <<'CASES'
another size|32x18|tex|--textures tex/dirt.pfm is 16x9, expected 32x18
missing folder|16x9|nowhere|--textures nowhere/noise.pfm: missing
cut short|16x9|cut|--textures cut/dirt.pfm: damaged
not a PFM file|16x9|notpfm|--textures notpfm/noise-alpha.pfm: not a little-endian float PFM file
CASES

# Several stills in one run, given out of order, equal stills made one run each: the frames
# after a cut into scene 13 keep what earlier scenes left, as in separate runs.
run still --size 16x9 --beat 150 --out many-150.png --beat 40.5 --out many-40.5.png --beat 144.02 \
  --out many-144.02.png
check "still with several times succeeds" test $? -eq 0
for beat in 40.5 144.02 150; do
  run still --size 16x9 --beat $beat --out "one-$beat.png"
  check "still at beat $beat alone equals the one of several" cmp -s "one-$beat.png" "many-$beat.png"
done

# A contact sheet: 17 labelled stills in a grid of 5 columns and 4 rows of 20 x 21 cells.
run sheet --size 16x9 --out sheet.png
check "sheet succeeds" test $? -eq 0
check "sheet has its grid's size" test "$(png_size sheet.png 2>/dev/null)" = "104 88"

check "nothing unexpected on stderr" test ! -s "$work/stderr"
[ -s "$work/stderr" ] && sed 's/^/  stderr: /' "$work/stderr" | head -20 >&2

finish_checks
