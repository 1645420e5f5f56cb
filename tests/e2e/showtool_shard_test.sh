#!/usr/bin/env bash
# A capture split into shards, as machines of a cluster render it: the shards' PNG frames
# equal the whole capture's byte for byte across a scene cut, shards joined equal the video
# captured in one piece (lossless, so frames compare exactly; at 30 and at 30000/1001 fps),
# and join refuses every bad set of segments (also one whose packets are whole but whose
# timing or tags are not) with one line naming the culprit and no file written.
source "$(dirname "$0")/common.sh"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=0
cd "$work" || exit 1
source "$SOURCE_DIR/tests/e2e/video_checks.sh"
run() { "$showtool" "$@" 2>>"$work/stderr"; }

# Frames 100 to 109 at 10 fps cross the cut into scene 1 at 10.5 s; three shards of them
# (placed by the scenes' costs) fill one folder with the same files as the whole capture.
span=(--fps 10 --from 10 --to 11 --size 16x9 --quiet)
run capture "${span[@]}" --frames whole-frames
for k in 0 1 2; do run capture "${span[@]}" --shard $k/3 --frames shard-frames; done
check "shards write the span's ten frames" \
  test "$(find shard-frames -mindepth 1 -maxdepth 1 ! -name '.*' | wc -l)" -eq 10
check "shard frames equal the whole capture's" diff -r whole-frames shard-frames

# --dry-run: the span line scripts read, then every shard with its frames and cost share.
plan=$("$showtool" capture "${span[@]}" --shard 1/3 --frames unused --dry-run 2>>"$work/stderr")
# shellcheck disable=SC2001  # per line of the plan
check "dry run lists the span and every shard" test "$(sed 's/: .*//' <<<"$plan" | tr '\n' ,)" = \
  "span,shard 0/3,shard 1/3,shard 2/3,memory,"
# shellcheck disable=SC2016  # awk's fields
check "dry run shards hold the span's frames and its whole cost" awk -F', ' '
  /^span:/ { span = $2 + 0 }
  /^shard/ { frames += $2; share += $3 }
  END { exit !(span == 10 && frames == 10 && share > 99.8 && share < 100.2) }' <<<"$plan"
check "dry run writes nothing" test ! -e unused

# Four shards of two seconds at 64x36, lossless, joined with the music: the same video as one
# capture of the span.
video=(--from 20 --to 22 --size 64x36 --crf 0 --quiet)
run capture "${video[@]}" --audio "$fixture" --out whole.mp4
for k in 0 1 2 3; do run capture "${video[@]}" --shard $k/4 --out "seg$k.mp4"; done
check "shard segments are written" test -s seg0.mp4 -a -s seg3.mp4
run join --out joined.mp4 --audio "$fixture" --quiet seg2.mp4 seg0.mp4 seg3.mp4 seg1.mp4
check "join succeeds" test -s joined.mp4
check "joined video equals the capture in one piece" same_video joined.mp4 whole.mp4
check "no temporary files are left" test -z "$(find . -name "*partial*")"

# At 30000/1001 fps no segment lasts a whole number of milliseconds: the joined frames still
# sit exactly where the one-piece capture has them.
ntsc=(--fps 30000/1001 --from 40 --to 41.5 --size 16x9 --crf 0 --no-audio --quiet)
run capture "${ntsc[@]}" --out ntsc-whole.mp4
for k in 0 1 2; do run capture "${ntsc[@]}" --shard $k/3 --out "ntsc$k.mp4"; done
run join --out ntsc-joined.mp4 --no-audio --quiet ntsc1.mp4 ntsc0.mp4 ntsc2.mp4
check "joined NTSC-rate video equals the capture in one piece" same_video ntsc-joined.mp4 ntsc-whole.mp4

# Bad sets of segments: a non-zero exit, one line naming the segment, no output, nothing left.
run capture --from 20 --to 22 --size 64x36 --crf 18 --quiet --shard 3/4 --out other-capture.mp4
head -c 4000 seg2.mp4 >cut-short.mp4
cp seg2.mp4 flipped.mp4
printf 'X' | dd of=flipped.mp4 bs=1 seek=3000 conv=notrunc status=none
cp seg1.mp4 copy-of-seg1.mp4
# Timestamps are outside the packet hash: one frame duration in the timing table doubled
# (512 -> 1024 ticks, four bytes) leaves every packet intact and the frames bunched.
python3 - seg2.mp4 bad-timing.mp4 <<'PY'
import struct, sys
data = bytearray(open(sys.argv[1], "rb").read())
stts = data.index(b"stts")
assert struct.unpack_from(">I", data, stts + 16)[0] == 512
struct.pack_into(">I", data, stts + 16, 1024)
open(sys.argv[2], "wb").write(data)
PY
# One bit flipped in the PPS of the codec configuration (the avcC box), outside the packets'
# hash: pictures decode wrong, some with errors and some without a word.
flip_pps_bit() {  # flip_pps_bit SEGMENT COPY
  python3 - "$1" "$2" <<'PY'
import struct, sys
data = bytearray(open(sys.argv[1], "rb").read())
at = data.index(b"avcC") + 4 + 5           # past version, profile, compatibility, level, length size
sps = data[at] & 0x1F
at += 1
for _ in range(sps):
    at += 2 + struct.unpack_from(">H", data, at)[0]
assert data[at] == 1, "one PPS"
data[at + 3 + 1] ^= 0x10                   # past the count, the length and the NAL header
open(sys.argv[2], "wb").write(data)
PY
}
flip_pps_bit seg2.mp4 flipped-pps.mp4
ffmpeg -v error -i seg2.mp4 -c copy matroska.mkv
# The tags sit at the file's end: cut by one byte, or by the 58 that hold the last tag.
for cut in 1 58; do head -c -$cut seg2.mp4 >cut-$cut.mp4; done
refused() {  # refused EXPECTED-TEXT SEGMENT...
  local expected=$1
  shift
  rm -rf case && mkdir case
  (cd case && "$showtool" join --out out.mp4 --no-audio --quiet "${@/#/../}" 2>../case.err)
  local status=$?
  if [ $status -ne 0 ] && [ "$(wc -l <case.err)" -eq 1 ] && grep -qF -- "$expected" case.err &&
    [ -z "$(ls -A case)" ]; then
    return 0
  fi
  echo "  status $status, left: [$(ls -A case)]" >&2
  sed 's/^/  stderr: /' case.err >&2
  return 1
}
# Where the shards lie follows the cost table: the dry run says.
plan=$("$showtool" capture "${video[@]}" --shard 3/4 --out unused.mp4 --dry-run)
shard3=$(sed -n 's|^shard 3/4: \(frames [0-9]* to [0-9]*\),.*|\1|p' <<<"$plan")
# The doubled duration is the first frame's, so shard 2's second frame is the one off.
off_frame=$(($(sed -n 's|^shard 2/4: frames \([0-9]*\) to.*|\1|p' <<<"$plan") + 1))
check "a missing shard is named" refused "shard 3/4 ($shard3) is missing" seg0.mp4 seg1.mp4 seg2.mp4
check "a missing file is named" refused "nothing.mp4: no such segment" seg0.mp4 seg1.mp4 seg2.mp4 nothing.mp4
check "a repeated shard is named" refused "copy-of-seg1.mp4: shard 1/4 again" \
  seg0.mp4 seg1.mp4 seg2.mp4 seg3.mp4 copy-of-seg1.mp4
check "a shard of another capture is named" refused "other-capture.mp4: a segment of another capture (crf 18" \
  seg0.mp4 seg1.mp4 seg2.mp4 other-capture.mp4
check "a cut-short segment is named" refused "cut-short.mp4: damaged" seg0.mp4 seg1.mp4 cut-short.mp4 seg3.mp4
check "a damaged segment is named" refused "flipped.mp4: damaged" seg0.mp4 seg1.mp4 flipped.mp4 seg3.mp4
check "a segment with a damaged timing table is named" \
  refused "bad-timing.mp4: damaged: frame $off_frame is off the capture's times" seg0.mp4 seg1.mp4 bad-timing.mp4 seg3.mp4
check "a segment one byte short is named" refused "cut-1.mp4: damaged: cut short by 1 byte" \
  seg0.mp4 seg1.mp4 cut-1.mp4 seg3.mp4
check "a segment short of its last tag is named" refused "cut-58.mp4: damaged: cut short by 58 bytes" \
  seg0.mp4 seg1.mp4 cut-58.mp4 seg3.mp4
check "a whole capture is not a segment" refused "whole.mp4: not a segment" whole.mp4
check "a segment with a flipped bit in its PPS is named" \
  refused "flipped-pps.mp4: damaged: its codec configuration differs from what was written" \
  seg0.mp4 seg1.mp4 flipped-pps.mp4 seg3.mp4
check "a Matroska file is not a segment" refused "matroska.mkv: not an MP4 file, so not a segment" \
  seg0.mp4 seg1.mp4 matroska.mkv seg3.mp4

# --keep-existing keeps no such segment: the plan names it, and the shard is rendered again.
flip_pps_bit seg2.mp4 resumed.mp4
plan=$("$showtool" capture "${video[@]}" --shard 2/4 --out resumed.mp4 --keep-existing --dry-run 2>>"$work/stderr")
check "--keep-existing names a segment with a flipped PPS bit" grep -qx \
  "out: to render, resumed.mp4: damaged: its codec configuration differs from what was written" <<<"$plan"
run capture "${video[@]}" --shard 2/4 --out resumed.mp4 --keep-existing
check "--keep-existing renders that shard again, whole" same_video resumed.mp4 seg2.mp4
run join --out resumed-joined.mp4 --no-audio --quiet seg0.mp4 seg1.mp4 resumed.mp4 seg3.mp4
check "the shard rendered again joins" test -s resumed-joined.mp4

# A disk that fills while a shard is encoded (12 kB: the encoder's file does not fit; ffmpeg
# exits with success all the same) or while it is tagged (28 kB: the tagged copy of the 19 kB
# segment does not): said as such, in one line, and nothing left. Needs a small tmpfs, which
# only root can mount.
mkdir -p full
# shellcheck disable=SC2016 # expanded when the exit commands run
on_exit 'umount "$work/full" 2>/dev/null'
for size in 12k 28k; do
  if ! mount -t tmpfs -o size=$size showtool-test "$work/full" 2>/dev/null; then
    echo "skipped: a full disk (mounting a tmpfs needs root)"
    break
  fi
  "$showtool" capture "${video[@]}" --shard 2/4 --out full/seg2.mp4 2>full.err
  check "a shard on a full disk fails ($size)" test $? -eq 1
  check "a shard on a full disk says so in one line ($size)" \
    grep -qxE "showtool: cannot write full/seg2\.mp4[.a-z0-9]*: No space left on device" full.err
  check "a shard on a full disk leaves nothing ($size)" test -z "$(ls -A full)"
  grep -qxE "showtool: cannot write full/seg2\.mp4[.a-z0-9]*: No space left on device" full.err ||
    sed 's/^/  full disk: /' full.err >&2
  umount "$work/full"
done
# And the joined video's.
if mount -t tmpfs -o size=12k showtool-test "$work/full" 2>/dev/null; then
  "$showtool" join --out full/joined.mp4 --no-audio --quiet seg0.mp4 seg1.mp4 seg2.mp4 seg3.mp4 2>full.err
  check "a join on a full disk fails" test $? -eq 1
  check "a join on a full disk says so in one line" \
    grep -qx "showtool: cannot write full/joined.mp4: No space left on device" full.err
  check "a join on a full disk leaves nothing" test -z "$(ls -A full)"
  umount "$work/full"
fi

check "nothing unexpected on stderr" test ! -s "$work/stderr"
[ -s "$work/stderr" ] && sed 's/^/  stderr: /' "$work/stderr" | head -20 >&2

finish_checks
