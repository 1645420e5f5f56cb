#!/usr/bin/env bash
# showtool's videos: an mp4 of one second has 30 frames and a sound track as long, music
# shorter than the span is padded rather than cutting the video, and odd sizes encode.
source "$(dirname "$0")/common.sh"
# Tiny frames are all per-pass overhead, which llvmpipe's worker threads only add to.
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=0
cd "$work" || exit 1
run() { "$showtool" "$@" 2>>"$work/stderr"; }

# An mp4 of one second: 30 frames, and a sound track of the same length.
mkdir -p mp4 && cp "$fixture" mp4/Vantorel.mp3
(cd mp4 && "$showtool" capture --from 1 --to 2 --size 64x36 --out show.mp4 --quiet 2>>"$work/stderr")
check "capture to mp4 succeeds" test $? -eq 0
probe() {  # probe FILE STREAM FIELD
  ffprobe -v error -select_streams "$2" -count_frames -show_entries "stream=$3" -of csv=p=0 "$1"
}
check "mp4 has 30 video frames" test "$(probe mp4/show.mp4 v nb_read_frames)" = 30
check "mp4 is 64x36" test "$(probe mp4/show.mp4 v width,height)" = "64,36"
lasts_a_second() { python3 -c "import sys; a = float(sys.argv[1]); assert abs(a - 1.0) < 0.03, a" "$1"; }
check "mp4 sound lasts as long as the video" lasts_a_second "$(probe mp4/show.mp4 a duration)"
# Music shorter than the span is padded with silence: the video is not cut short.
run capture --from 2.5 --to 3.5 --size 16x9 --audio "$fixture" --out short-music.mp4 --quiet
check "short music keeps every frame" test "$(probe short-music.mp4 v nb_read_frames)" = 30
check "short music is padded" lasts_a_second "$(probe short-music.mp4 a duration)"
check "odd sizes encode" run capture --to 0.1 --size 7x3 --no-audio --out odd.mp4 --quiet

check "nothing unexpected on stderr" test ! -s "$work/stderr"
[ -s "$work/stderr" ] && sed 's/^/  stderr: /' "$work/stderr" | head -20 >&2

finish_checks
