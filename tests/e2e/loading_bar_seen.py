"""Reads a WIDTH x HEIGHT picture as raw 8-bit RGB on stdin and exits 0 when it is nothing but the
loading bar, at full or partial brightness, centred on the picture and sized by its height (the
box is 0.99 x 0.1 of the height, its outline 0.003 of the height thick). Any panel, frame or
desktop pixel, or a bar drawn for another screen size or place, fails with a line saying what was
lit.

usage: convert shot.png -alpha off -depth 8 rgb:- | python3 loading_bar_seen.py WIDTH HEIGHT
"""
import sys

width, height = int(sys.argv[1]), int(sys.argv[2])
pixels = sys.stdin.buffer.read()
if len(pixels) != width * height * 3:
    sys.exit(f"expected {width}x{height} RGB, got {len(pixels)} bytes")

LIT = 24  # above the noise of a dark picture, below the dimmest fade-in frame worth judging
is_lit = bytes(0 if v <= LIT else 1 for v in range(256))
x0, x1, y0, y1 = width, -1, None, None
coloured = 0
for y in range(height):
    row = pixels[y * width * 3 : (y + 1) * width * 3]
    lit = row.translate(is_lit)
    first = lit.find(1)
    if first < 0:
        continue
    x0, x1 = min(x0, first // 3), max(x1, lit.rfind(1) // 3)
    y0 = y if y0 is None else y0
    y1 = y
    coloured += sum(1 for r, g, b in zip(row[0::3], row[1::3], row[2::3]) if abs(r - g) > 8 or abs(g - b) > 8)

if y0 is None:
    sys.exit("all black")
box_w, box_h = x1 - x0 + 1, y1 - y0 + 1
seen = f"lit {box_w}x{box_h}+{x0}+{y0} in {width}x{height}" + (f", {coloured} coloured pixels" if coloured else "")
centred = abs((x0 + x1 + 1) / 2 - width / 2) <= 2 and abs((y0 + y1 + 1) / 2 - height / 2) <= 2
sized = abs(box_w - 0.993 * height) <= 2 and abs(box_h - 0.103 * height) <= 2
if coloured or not centred or not sized:
    sys.exit(seen)
print(seen)
