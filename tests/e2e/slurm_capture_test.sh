#!/usr/bin/env bash
# scripts/slurm-capture, first without a cluster (every refusal before submitting is one line
# and leaves nothing), then on a real Slurm cluster started here (two slurmd nodes on this
# host): a run with one failing shard stops, keeps its finished segments, and the same command
# again renders only the rest and gives the one-machine capture's video; options after -- reach
# every job; an unknown partition and a soundtrack that cannot be decoded submit nothing; a
# second run in a work folder in use, or to a video being written, is refused; Ctrl+C while it waits leaves no job and no
# segment, and a scancel that fails is said. scripts/local-slurm refuses ports in use and
# starts on the ports given.
source "$(dirname "$0")/common.sh"
slurm_capture="$SOURCE_DIR/scripts/slurm-capture"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=0
if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: the test cluster's slurmd must run as root"
  exit 77
fi
source "$SOURCE_DIR/tests/e2e/video_checks.sh"
source "$SOURCE_DIR/tests/e2e/slurm_cluster.sh"
on_exit stop_slurm_cluster
cd "$work" || exit 1
span=(--from 20 --to 22 --size 32x18 --crf 0)

# ---- Refusals before anything is submitted. No cluster is up: sbatch would fail if reached.
mkdir refusals && cd refusals || exit 1
mkdir folder foreign && touch file foreign/theirs
printf 'not a sound\n' >noise.mp3
cp "$fixture" tone.mp3
printf '#!/bin/sh\nexit 0\n' >not-showtool && chmod +x not-showtool
# A cluster whose controller does not answer (the discard port), and answers that at once.
printf '%s\n' ClusterName=none 'SlurmctldHost=localhost(127.0.0.1)' SlurmctldPort=9 AuthType=auth/none \
  MessageTimeout=1 'NodeName=n1 CPUs=1' 'PartitionName=p Nodes=n1 Default=YES' >"$work/no-cluster.conf"
export SLURM_CONF=$work/no-cluster.conf
# expected stderr line | arguments after the span (each case also has --shards 2 and the span)
refusal_cases=(
  "--audio and --no-audio exclude each other|--audio $fixture --no-audio --out a.mp4"
  "--out missing/a.mp4: no such folder missing|--out missing/a.mp4"
  "--out /proc/a.mp4: cannot write in /proc|--out /proc/a.mp4"
  "--out folder: it is a folder|--out folder"
  "--workdir /proc/work: cannot make it|--out a.mp4 --workdir /proc/work"
  "--workdir file: not a folder|--out a.mp4 --workdir file"
  "--workdir foreign: not empty, and not a work folder of slurm-capture|--out a.mp4 --workdir foreign"
  "--showtool folder: a folder, not showtool|--out a.mp4 --showtool folder"
  "--showtool file: not an executable file|--out a.mp4 --showtool file"
  "--showtool not-showtool: not showtool|--out a.mp4 --showtool not-showtool"
  "showtool: --fps \"fast\"|--out a.mp4 --fps fast"
  "showtool: shard 0/61 holds none|--out a.mp4 --shards 61"
  "--textures is not for a cluster run|--out a.mp4 --textures folder"
  "showtool: --audio noise.mp3: cannot be decoded|--out a.mp4 --audio noise.mp3"
  "tone.mp3: it is also the soundtrack|--out tone.mp3 --audio tone.mp3"
  "showtool: --out a.txt: no H.264 video can be written as .txt|--out a.txt"
  "sbatch refused the textures job|--out a.mp4"
)
before=$(find . | sort)
for case in "${refusal_cases[@]}"; do
  expected=${case%%|*}
  read -r -a arguments <<<"${case#*|}"
  tool=(--showtool "$showtool")
  [[ " ${arguments[*]} " != *" --showtool "* ]] || tool=()
  "$slurm_capture" "${tool[@]}" "${span[@]}" --shards 2 "${arguments[@]}" --wait >stdout 2>stderr
  status=$?
  check "refused: $expected (exit $status)" test $status -ne 0
  check "one line: $expected" test "$(wc -l <stderr)" -eq 1
  check "its reason: $expected" grep -qF -- "$expected" stderr
  grep -qF -- "$expected" stderr || sed 's/^/  said: /' stderr
  rm -f stdout stderr
  check "nothing left behind: $expected" test "$(find . | sort)" = "$before"
done
# A SLURM_CONF that names no file, which Slurm's commands look for for a minute.
started=$(date +%s)
SLURM_CONF=$work/missing.conf "$slurm_capture" --showtool "$showtool" "${span[@]}" --shards 2 --out a.mp4 --wait \
  >stdout 2>stderr
check "a SLURM_CONF that names no file is refused" test $? -eq 1
check "in one line" test "$(cat stderr)" = "slurm-capture: SLURM_CONF=$work/missing.conf: no such file"
check "within seconds ($(($(date +%s) - started)) s)" test $(($(date +%s) - started)) -le 10
rm -f stdout stderr
cd "$work" || exit 1

# ---- On a cluster.
start_slurm_cluster "$work/cluster" 2 || exit 1
# Another cluster on its ports: refused before anything starts.
port=$(sed -n 's/^SlurmctldPort=//p' "$work/cluster/slurm.conf")
"$SOURCE_DIR/scripts/local-slurm" start --nodes 1 --port "$port" "$work/cluster-on-its-ports" 2>ports.err
check "local-slurm refuses ports in use" test $? -eq 1
check "in one line" test "$(cat ports.err)" = "local-slurm: ports $port-$((port + 1)): not all free on 127.0.0.1"
check "and makes nothing" test ! -e "$work/cluster-on-its-ports"
queue_is_empty() { [ -z "$(squeue -h)" ]; }
"$showtool" capture "${span[@]}" --audio "$fixture" --out one-machine.mp4 --quiet
check "the one-machine capture is made" test -s one-machine.mp4

# A showtool that fails for array task 2 while the file fail-2 exists.
cat >failing-showtool <<SCRIPT
#!/bin/sh
if [ "\$1" = capture ] && [ "\${SLURM_ARRAY_TASK_ID:-}" = 2 ] && [ -e "$work/fail-2" ]; then
  echo "showtool: injected failure" >&2
  exit 1
fi
exec "$showtool" "\$@"
SCRIPT
chmod +x failing-showtool
touch fail-2
mkdir resumed
run=("$slurm_capture" --showtool "$work/failing-showtool" "${span[@]}" --shards 4 --audio "$fixture"
  --out resumed/show.mp4 --workdir resumed/work --wait)
"${run[@]}" >failed.out 2>failed.err
check "a failed shard fails the run" test $? -ne 0
check "the failed shard is named" grep -q "shard 2/4 failed (FAILED on n[12])" failed.err
check "its log's end is shown" grep -q "injected failure" failed.err
check "no video is left" test ! -e resumed/show.mp4
check "no job is left" queue_is_empty
check "no partial segment is left" test -z "$(find resumed -name '.segment*')"
# Task 2 waits for a free node, so one of the first two has finished before it fails.
kept=$(find resumed/work -name 'segment-*.mp4' | sort)
check "finished segments are kept" test -n "$kept"
# A segment under another shard's name must be rendered again, not reused.
cp "$(head -n 1 <<<"$kept")" resumed/work/segment-00002.mp4
rm fail-2
"${run[@]}" >resumed.out 2>resumed.err
check "the same command again succeeds" test $? -eq 0 || sed 's/^/  /' resumed.err
check "it reuses the kept shards" grep -q "reusing $(wc -l <<<"$kept") of 4 shards" resumed.err
check "it renders the others" grep -q "($((4 - $(wc -l <<<"$kept"))) of 4 tasks" resumed.out
check "the result is the one-machine capture" same_video resumed/show.mp4 one-machine.mp4
check "it ends with each shard's line" grep -q "shard 2/4: [0-9]* frames, [0-9]* s, node n[12]" resumed.err
check "and the balance" grep -q "balance: " resumed.err
check "the segments are gone, the logs stay" \
  test -z "$(find resumed/work -name '*.mp4')" -a -f resumed/work/logs/join.log
check "nothing is left queued" queue_is_empty

# ---- Without --workdir, a run that succeeds leaves the video and nothing else.
mkdir fresh
"$slurm_capture" --showtool "$showtool" "${span[@]}" --shards 2 --no-audio --out fresh/show.mp4 --wait \
  >fresh.out 2>fresh.err
check "a run in a folder of its own succeeds" test $? -eq 0 || sed 's/^/  /' fresh.err
check "and leaves only the video" test "$(ls -A fresh)" = show.mp4

# ---- Options after -- reach every job and win over the run's own; no Vantorel.mp3 is said.
mkdir options && cd options || exit 1
"$slurm_capture" --showtool "$showtool" "${span[@]}" --shards 2 --out show.mp4 --wait -- --time=5 --job-name=mine \
  >../options.out 2>../options.err
check "a run with sbatch options succeeds" test $? -eq 0 || sed 's/^/  /' ../options.err
check "it says the video is silent, and why" grep -q "^slurm-capture: no Vantorel.mp3 in the working directory" ../options.err
cd "$work" || exit 1
mine=$(scontrol -o show job | grep ' JobName=mine ')
check "every job has the job name given (textures, two shards, join)" test "$(grep -c . <<<"$mine")" -eq 4
check "and the time limit" test "$(grep -c ' TimeLimit=00:05:00 ' <<<"$mine")" -eq 4

# ---- Refusals that need the cluster: nothing submitted, nothing rendered, nothing left.
last_job() { scontrol -o show job | grep -o '^JobId=[0-9]*' | sort -t= -k2 -n | tail -n 1; }
known=$(last_job)
"$slurm_capture" --showtool "$showtool" "${span[@]}" --shards 2 --no-audio --out nosuch.mp4 --wait \
  -- --partition=nosuch >nosuch.out 2>nosuch.err
check "an unknown partition is refused" test $? -eq 1
check "by sbatch, at the first job" grep -qi "^slurm-capture: sbatch refused the textures job: .*invalid partition" nosuch.err
printf 'not a sound\n' >noise.mp3
"$slurm_capture" --showtool "$showtool" "${span[@]}" --shards 2 --audio noise.mp3 --out noise.mp4 --wait \
  >noise.out 2>noise.err
check "a soundtrack that cannot be decoded fails the run" test $? -eq 1
check "in showtool's words" grep -q "^showtool: --audio noise.mp3: cannot be decoded" noise.err
check "no job was submitted for either" test "$(last_job)" = "$known"
check "and they leave nothing" test -z "$(find . -maxdepth 1 -name 'nosuch.mp4*' -o -maxdepth 1 -name 'noise.mp4*')"

# ---- Two runs in one work folder at once: the second is refused, the first goes on.
mkdir locked
locked_run=("$slurm_capture" --showtool "$showtool" "${span[@]}" --shards 2 --no-audio --out locked/show.mp4
  --workdir locked/work --wait)
"${locked_run[@]}" >locked-1.out 2>locked-1.err &
first_pid=$!
for _ in $(seq 150); do grep -q '^join: job' locked-1.out && break; sleep 0.1; done
"${locked_run[@]}" >locked-2.out 2>locked-2.err
check "a second run in a work folder in use is refused" test $? -eq 1
check "in one line, saying why" \
  test "$(cat locked-2.err)" = "slurm-capture: --workdir locked/work: another run of slurm-capture is using it"
"$slurm_capture" --showtool "$showtool" "${span[@]}" --shards 2 --no-audio --out locked/show.mp4 \
  --workdir locked/other --wait >locked-3.out 2>locked-3.err
check "so is a run that writes the same video from another work folder" \
  test "$(cat locked-3.err)" = "slurm-capture: --out locked/show.mp4: another run of slurm-capture is writing it"
wait "$first_pid"
check "the first run goes on to its end" test $? -eq 0 || sed 's/^/  /' locked-1.err

# ---- Ctrl+C while waiting: every job cancelled within seconds, nothing left but the logs.
mkdir interrupted
set -m  # a background job of a script ignores SIGINT unless it has its own process group
"$slurm_capture" --showtool "$showtool" --from 20 --to 40 --size 32x18 --shards 4 --no-audio \
  --out interrupted/show.mp4 --wait >interrupted.out 2>interrupted.err &
capture_pid=$!
set +m
for _ in $(seq 150); do
  squeue -h -o %T 2>/dev/null | grep -q RUNNING && break
  sleep 0.2
done
sleep 2  # a shard is rendering
kill -INT "$capture_pid"
interrupted_at=$(date +%s)
wait "$capture_pid"
check "Ctrl+C ends the run with 130" test $? -eq 130
check "it says it cancels" grep -q "interrupted: cancelling jobs" interrupted.err
check "no job is queued or running when it returns" queue_is_empty
check "within a few seconds ($(($(date +%s) - interrupted_at)) s)" test $(($(date +%s) - interrupted_at)) -le 15
check "no video and no segment are left" \
  test -z "$(find interrupted -name '*.mp4' -o -name '.segment*' -o -name 'show.mp4.*.mp4')"
check "the logs stay" test -d "$(find interrupted -maxdepth 1 -name 'show.mp4.slurm-*')/logs"
check "no cancelling failed" test -z "$(grep 'could not cancel' interrupted.err)"

# ---- A scancel that fails is said, with the job ids, and not taken for success.
mkdir fake-bin
printf '#!/bin/sh\necho "scancel: error: refused for this test" >&2\nexit 1\n' >fake-bin/scancel
chmod +x fake-bin/scancel
set -m
PATH="$work/fake-bin:$PATH" "$slurm_capture" --showtool "$showtool" "${span[@]}" --shards 2 --no-audio \
  --out uncancelled.mp4 --wait >uncancelled.out 2>uncancelled.err &
capture_pid=$!
set +m
for _ in $(seq 100); do grep -q '^join: job' uncancelled.out && break; sleep 0.1; done
kill -INT "$capture_pid"
wait "$capture_pid"
check "an interrupted run whose jobs stay fails too" test $? -eq 130
jobs=$(sed -n 's/^\(textures\|shards\|join\): job \([0-9]*\).*/\2/p' uncancelled.out | tr '\n' ' ')
check "the failure to cancel is one line with the job ids" \
  grep -qx "slurm-capture: could not cancel jobs ${jobs% }: scancel: error: refused for this test" uncancelled.err

# ---- A cluster on the ports given: those the first one had, now free.
stop_slurm_cluster
start_slurm_cluster "$work/cluster-on-given-ports" 1 --port "$port"
check "local-slurm starts on the ports given" test $? -eq 0
check "slurmctld listens on the first" grep -Eq "^SlurmctldPort += $port\$" <(scontrol show config)
check "its node's slurmd on the next" grep -q " Port=$((port + 1)) " "$work/cluster-on-given-ports/slurm.conf"
check "and up" test "$(sinfo -h -o '%T %D')" = "idle 1"

finish_checks
