#!/usr/bin/env bash
# No output of a showtool command may be one of its inputs or another of its outputs, however
# it is spelled: the same name, "./name", a symbolic link, a hard link, a name that does not
# exist yet. Every command that takes both is tried; each case must fail with one line naming
# both files, write nothing, and leave every file as it was. The ones that do not clash run.
source "$(dirname "$0")/common.sh"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=0
cd "$work" || exit 1

# The files every case starts from: two pictures, the music, and the one segment of a capture.
mkdir files
"$showtool" still --size 8x8 --beat 10 --out files/a.png --beat 120 --out files/b.png
cp "$fixture" files/t.mp3
"$showtool" capture --from 10 --to 10.1 --size 16x9 --quiet --shard 0/1 --out files/seg.mp4
check "the starting files are made" test -s files/a.png -a -s files/b.png -a -s files/seg.mp4

still() { "$showtool" still --size 8x8 "$@"; }
video() { "$showtool" capture --from 10 --to 10.1 --size 16x9 --quiet "$@"; }
join() { "$showtool" join --quiet "$@"; }
snapshot() { find . -printf '%p %y %l\n' | sort; find . -type f -print0 | sort -z | xargs -0 md5sum; }

# name | setup | command | the line on stderr (grep -E)
while IFS='|' read -r name setup command message; do
  [ -z "$name" ] && continue
  rm -rf case && cp -a files case && cd case || exit 1
  eval "$setup"
  before=$(snapshot)
  eval "$command" >"$work/stdout" 2>"$work/stderr"
  status=$?
  check "$name: refused" test $status -eq 1
  check "$name: in one line" test "$(wc -l <"$work/stderr")" -eq 1
  check "$name: says which files" grep -qE -- "$message" "$work/stderr"
  check "$name: changes nothing" test "$(snapshot)" = "$before"
  if [ $status -ne 1 ] || ! grep -qE -- "$message" "$work/stderr"; then
    sed "s|^|  $name stderr: |" "$work/stderr" >&2
  fi
  cd "$work" || exit 1
done <<'CASES'
compare: difference is the new picture|true|"$showtool" compare a.png b.png --difference b.png|^showtool: cannot write b.png: it is also the new picture b.png, which this command reads$
compare: ./ of the new picture|true|"$showtool" compare a.png b.png --difference ./b.png|cannot write \./b\.png: it is also the new picture b\.png
compare: link to the new picture|ln -s b.png diff.png|"$showtool" compare a.png b.png --difference diff.png|cannot write diff\.png: it is also the new picture b\.png
compare: hard link to the reference|ln a.png diff.png|"$showtool" compare a.png b.png --difference diff.png|cannot write diff\.png: it is also the reference a\.png
compare: difference is the reference|true|"$showtool" compare a.png b.png --difference a.png|cannot write a\.png: it is also the reference a\.png
still: ./ of an existing file|true|still --beat 100 --out a.png --beat 120 --out ./a.png|^showtool: cannot write \./a\.png: it is also --out a\.png$
still: ./ of a new file|true|still --beat 100 --out new.png --beat 120 --out ./new.png|cannot write \./new\.png: it is also --out new\.png
still: link to the other output|ln -s a.png l.png|still --beat 100 --out a.png --beat 120 --out l.png|cannot write l\.png: it is also --out a\.png
still: dangling link to the other output|ln -s new.png l.png|still --beat 100 --out l.png --beat 120 --out new.png|cannot write new\.png: it is also --out l\.png
still: hard link to the other output|ln a.png h.png|still --beat 100 --out a.png --beat 120 --out h.png|cannot write h\.png: it is also --out a\.png
capture: out is the soundtrack|true|video --audio t.mp3 --out t.mp3|^showtool: cannot write t\.mp3: it is also the soundtrack t\.mp3, which this command reads$
capture: link to the soundtrack|ln -s t.mp3 v.mp4|video --audio t.mp3 --out v.mp4|cannot write v\.mp4: it is also the soundtrack t\.mp3
capture: hard link to the soundtrack|ln t.mp3 v.mp4|video --audio ./t.mp3 --out v.mp4|cannot write v\.mp4: it is also the soundtrack \./t\.mp3
capture: out is the default soundtrack|mv t.mp3 Vantorel.mp3|video --out Vantorel.mp3|cannot write Vantorel\.mp3: it is also the soundtrack Vantorel\.mp3
join: out is the soundtrack|true|join --audio t.mp3 --out t.mp3 seg.mp4|^showtool: cannot write t\.mp3: it is also the soundtrack t\.mp3, which this command reads$
join: ./ of the soundtrack|true|join --audio t.mp3 --out ./t.mp3 seg.mp4|cannot write \./t\.mp3: it is also the soundtrack t\.mp3
join: link to the soundtrack|ln -s t.mp3 v.mp4|join --audio t.mp3 --out v.mp4 seg.mp4|cannot write v\.mp4: it is also the soundtrack t\.mp3
join: hard link to a segment|ln seg.mp4 v.mp4|join --no-audio --out v.mp4 seg.mp4|cannot write v\.mp4: it is also the segment seg\.mp4
join: ./ of a segment|true|join --no-audio --out ./seg.mp4 seg.mp4|cannot write \./seg\.mp4: it is also the segment seg\.mp4
CASES

# Files that only look alike are written.
rm -rf case && cp -a files case && cd case || exit 1
check "different pictures are compared into a new difference picture" \
  sh -c '"$0" compare a.png b.png --difference diff.png >/dev/null 2>&1; test $? -eq 1 && test -s diff.png' "$showtool"
check "a join beside its soundtrack is written" \
  "$showtool" join --quiet --audio t.mp3 --out t.mp4 seg.mp4
cd "$work" || exit 1

finish_checks
