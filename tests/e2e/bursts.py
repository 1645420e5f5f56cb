#!/usr/bin/env python3
"""Tone bursts at whole seconds, for checking that music keeps time.

  bursts.py make OUT.mp3 SECONDS        # 50 ms of 1 kHz at the start of every second
  bursts.py onsets REC.raw              # onset of each burst recorded as s16le mono 44.1 kHz,
                                        # one line each: seconds from the start of the recording
"""
import array
import subprocess
import sys

RATE = 44100
BURST = 0.05


def make(out, seconds):
    # aevalsrc places each burst on the exact sample; ffmpeg's LAME tag lets the decoder drop the
    # encoder's delay, so decoded bursts start on whole seconds.
    wave = f"if(lt(mod(t\\,1)\\,{BURST})\\,0.5*sin(2*PI*1000*t)\\,0)"
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi",
                    "-i", f"aevalsrc={wave}|{wave}:s={RATE}:d={seconds}",
                    "-c:a", "libmp3lame", "-b:a", "96k", out], check=True)


def onsets(path):
    samples = array.array("h")
    with open(path, "rb") as f:
        samples.frombytes(f.read())
    if sys.byteorder != "little":
        samples.byteswap()
    level = 0.3 * max((abs(s) for s in samples), default=0)  # well above mp3 pre-echo
    found, quiet_until = [], 0
    for i, s in enumerate(samples):
        if i >= quiet_until and abs(s) > level and level > 0:
            found.append(i / RATE)
            quiet_until = i + RATE // 2  # one onset per burst
    return found


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2], float(sys.argv[3]))
    else:
        print("\n".join(f"{t:.4f}" for t in onsets(sys.argv[2])))
