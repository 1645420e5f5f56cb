#!/usr/bin/env bash
# capture --dry-run: the plan it prints (as lines and as one JSON object for scripts), and the
# promise that it refuses exactly what the real capture refuses, with the same line, before
# anything renders; a capture the dry run accepts gets past every check of the real run.
source "$(dirname "$0")/common.sh"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=0
cd "$work" || exit 1

span=(--fps 10 --from 10 --to 11 --size 16x9 --quiet)
short=(--fps 10 --from 10 --to 10.3 --size 16x9 --quiet)  # three frames, for what renders

# Three shards of ten frames across a scene cut: every shard in order, tiling the span, the
# cost shares summing to one and in proportion to the estimated costs.
"$showtool" capture "${span[@]}" --shard 1/3 --out seg.mp4 --dry-run --json >plan.json 2>plan.err
check "the JSON plan exits 0 with nothing on stderr" test $? -eq 0 -a ! -s plan.err
check "the JSON plan holds the span, every shard, the output and the music" python3 - plan.json <<'PY'
import json, math, sys
text = open(sys.argv[1]).read()
assert text.count("\n") == 1, "one line"
plan = json.loads(text)
assert plan["span"] == {"first": 100, "last": 109, "frames": 10, "fps": "10", "size": [16, 9]}, plan["span"]
shards = plan["shards"]
assert [s["index"] for s in shards] == [0, 1, 2] and all(s["count"] == 3 for s in shards)
assert shards[0]["first"] == 100 and shards[-1]["last"] == 109
for a, b in zip(shards, shards[1:]):
    assert b["first"] == a["last"] + 1, (a, b)
assert sum(s["frames"] for s in shards) == 10
assert all(s["frames"] == s["last"] - s["first"] + 1 for s in shards)
assert math.isclose(sum(s["cost_share"] for s in shards), 1.0, rel_tol=1e-9)
total = sum(s["estimated_cost"] for s in shards)
for s in shards:
    assert math.isclose(s["cost_share"], s["estimated_cost"] / total, rel_tol=1e-6), s
assert plan["out"] == {"path": "seg.mp4", "kind": "segment"}, plan["out"]
assert plan["audio"]["path"] is None and plan["audio"]["source"] == "none", plan["audio"]
PY
check "the dry run writes nothing" test -z "$(find . -mindepth 1 ! -name 'plan.*')"

# More shards than frames: the empty ones have no first or last frame.
"$showtool" capture "${span[@]}" --shard 0/12 --frames f --dry-run --json >many.json
check "an empty shard has null first and last frames" python3 - many.json <<'PY'
import json, sys
plan = json.load(open(sys.argv[1]))
empty = [s for s in plan["shards"] if s["frames"] == 0]
assert len(plan["shards"]) == 12 and len(empty) >= 2, plan["shards"]
assert sum(s["frames"] for s in plan["shards"]) == 10
assert all(s["first"] is None and s["last"] is None and s["cost_share"] == 0 for s in empty)
assert plan["out"] == {"path": "f", "kind": "frames"}, plan["out"]
PY
check "the frames' dry run makes no folder" test ! -e f

# --keep-existing says whether the segment is kept and why not.
"$showtool" capture "${span[@]}" --shard 2/3 --out kept.mp4 --keep-existing --dry-run --json >missing.json
check "a missing segment is to render, with the reason" python3 - missing.json <<'PY'
import json, sys
out = json.load(open(sys.argv[1]))["out"]
assert out["state"] == "to render" and out["reason"], out
PY
"$showtool" capture "${span[@]}" --shard 2/3 --out kept.mp4
"$showtool" capture "${span[@]}" --shard 2/3 --out kept.mp4 --keep-existing --dry-run --json >kept.json
check "a finished segment is kept" python3 -c '
import json, sys
out = json.load(open(sys.argv[1]))["out"]
assert out["state"] == "kept" and out["kind"] == "segment", out' kept.json
rm -f kept.mp4

# The music of a whole video: --audio, --no-audio, and the default soundtrack, which when
# missing or undecodable leaves the video silent with a note, not an error.
audio_of() {  # audio_of EXPECTED-PYTHON-DICT-CHECK ARGS...
  local expected=$1
  shift
  "$showtool" capture "${span[@]}" --out v.mp4 --dry-run --json "$@" >audio.json 2>audio.err &&
    [ ! -s audio.err ] && python3 -c "
import json, sys
a = json.load(open('audio.json'))['audio']
assert $expected, a" 2>&1 >&2
}
check "--audio names the file" audio_of "a == {'path': '$fixture', 'source': 'option', 'note': None}" \
  --audio "$fixture"
check "--no-audio has no music" audio_of "a == {'path': None, 'source': 'none', 'note': None}" --no-audio
check "a missing default soundtrack is a note" \
  audio_of "a['path'] is None and a['source'] == 'default' and 'no Vantorel.mp3' in a['note']"
echo "not music" >Vantorel.mp3
check "an undecodable default soundtrack is a note" \
  audio_of "a['path'] is None and a['source'] == 'default' and 'cannot be decoded' in a['note']"
check "the local capture with it warns and writes a silent video" \
  "$showtool" capture "${short[@]}" --out silent.mp4 2>silent.err
check "  one warning line" test "$(wc -l <silent.err)" -eq 1
check "  no sound in it" test -z "$(ffprobe -v error -select_streams a -show_entries stream=index -of csv=p=0 silent.mp4)"
cp "$fixture" Vantorel.mp3
check "a default soundtrack is taken" audio_of "a == {'path': 'Vantorel.mp3', 'source': 'default', 'note': None}"
rm -f Vantorel.mp3 silent.mp4 silent.err

# Memory is judged where the frames are rendered, not by the machine that plans (a farm's nodes
# are not the submitter): the dry run accepts any size and says so, in text and in JSON, and
# the textures, a farm's first job, refuse a size that does not fit at once, in one line.
for size in 16x9 4096x4096 16384x16384; do
  check "a dry run at $size leaves memory to where the frames are rendered" \
    grep -qE "^memory: the render targets take about [0-9.]+ GB; memory and the GL driver's limits are judged where the frames are rendered( \(this machine, with [0-9.]+ GB, could not\))?$" \
    <("$showtool" capture --fps 10 --from 10 --to 11 --size "$size" --out v.mp4 --no-audio --dry-run)
  check "... and in JSON at $size" python3 -c "
import json, sys
m = json.loads(sys.stdin.read())['memory']
assert m['render_bytes'] > 0 and 'judged where the frames are rendered' in m['note'], m" \
    < <("$showtool" capture --fps 10 --from 10 --to 11 --size "$size" --out v.mp4 --no-audio --dry-run --json)
done
for size in 16384x16384 12000x9000; do
  (ulimit -v 4000000 && timeout 60 "$showtool" textures --size "$size" --out tex >/dev/null 2>tex.err)
  check "textures at $size fail at once" test $? -eq 1
  check "... in one line" grep -qxE "showtool: size $size needs about [0-9.]+ GB for its render targets; .*" tex.err
  check "... leaving nothing" test ! -e tex
done
rm -f tex.err

# Refused by the dry run (text and JSON) and the real run alike: the same one line, a non-zero
# status, nothing on stdout, nothing left behind.
echo "not music" >bad.mp3
cp "$fixture" t.mp3
touch plain-file
refused_alike() {  # refused_alike ARGS...
  local mode lines=() status
  rm -rf case && mkdir case
  for mode in "--dry-run --json" "--dry-run" ""; do
    # shellcheck disable=SC2086
    (cd case && "$showtool" capture "${span[@]}" "$@" $mode >stdout 2>stderr)
    status=$?
    if [ $status -eq 0 ] || [ -s case/stdout ] || [ "$(wc -l <case/stderr)" -ne 1 ]; then
      echo "  ${mode:-real run}: status $status" >&2
      sed 's/^/  stderr: /' case/stderr >&2
      return 1
    fi
    lines+=("$(cat case/stderr)")
    rm -f case/stdout case/stderr
  done
  if [ "${lines[0]}" != "${lines[2]}" ] || [ "${lines[1]}" != "${lines[2]}" ] || [ -n "$(ls -A case)" ]; then
    printf '  said: %s\n' "${lines[@]}" >&2
    echo "  left: $(ls -A case)" >&2
    return 1
  fi
}
refused_alike_real() {  # the real run alone, for what only the real run can be given
  rm -rf case && mkdir case
  ! (cd case && "$showtool" capture "${span[@]}" "$@" >stdout 2>stderr) && [ ! -s case/stdout ] && [ "$(wc -l <case/stderr)" -eq 1 ] &&
    [ "$(ls -A case)" = "$(printf 'stderr\nstdout')" ]
}
while IFS='|' read -r name arguments; do
  [ -z "$name" ] && continue
  eval "set -- $arguments"
  check "$name: refused by the dry run as by the real run" refused_alike "$@"
done <<CASES
output is the soundtrack|--audio ../t.mp3 --out ../t.mp3
output is the soundtrack by another spelling|--audio ../t.mp3 --out ./../t.mp3
undecodable --audio|--audio ../bad.mp3 --out v.mp4
missing --audio|--audio ../nothing.mp3 --out v.mp4
output where no one may write|--no-audio --out /proc/showtool-test.mp4
output under a plain file|--no-audio --out ../plain-file/v.mp4
output in a missing folder|--no-audio --out missing/v.mp4
output is a folder|--no-audio --out ..
output with a format H.264 cannot go in|--no-audio --out v.webm
frames under a plain file|--frames ../plain-file/f
frames with music|--audio ../t.mp3 --frames f
segment with music|--shard 0/2 --audio ../t.mp3 --out s.mp4
segment not MP4|--shard 0/2 --out s.mkv
segment where no one may write|--shard 0/2 --out /proc/showtool-test.mp4
keep-existing without a shard|--keep-existing --no-audio --out v.mp4
CASES
check "--json without --dry-run is refused" refused_alike_real --json --no-audio --out v.mp4

# A name without an extension is written as MP4, by capture and by join.
check "capture writes a name without an extension" "$showtool" capture "${short[@]}" --no-audio --out plain
check "  as MP4" test "$(ffprobe -v error -show_entries format=format_name -of default=nw=1:nk=1 plain)" = \
  "mov,mp4,m4a,3gp,3g2,mj2"
for k in 0 1; do "$showtool" capture "${short[@]}" --shard $k/2 --out "s$k.mp4"; done
check "join writes a name without an extension" "$showtool" join --quiet --no-audio --out joined s1.mp4 s0.mp4
check "  as MP4" test "$(ffprobe -v error -show_entries format=format_name -of default=nw=1:nk=1 joined)" = \
  "mov,mp4,m4a,3gp,3g2,mj2"
# Any name a file may have is a name showtool writes: its helpers' names (the encoder's output
# before the tags, join's list of segments) never make it too long. 249 bytes, as the farm
# names its segments after a long --out.
long=$(printf 'x%.0s' $(seq 245))
check "capture --shard writes a segment of a 249-byte name" \
  "$showtool" capture "${short[@]}" --shard 1/2 --out "$long.mp4"
check "join writes a video of a 249-byte name" \
  "$showtool" join --quiet --no-audio --out "${long}j.mp4" s0.mp4 "$long.mp4"
check "  holding the span" test "$(ffprobe -v error -count_packets -show_entries stream=nb_read_packets \
  -of csv=p=0 "${long}j.mp4")" -eq 3
check "no temporary file is left" test -z "$(find . -name "*partial*")"

finish_checks
