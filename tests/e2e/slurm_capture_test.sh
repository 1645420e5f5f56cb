#!/usr/bin/env bash
# scripts/slurm-capture on a real Slurm cluster started here (three slurmd nodes on this host):
# four shards of two seconds at 64x36 give the same video as one capture of the span, and a
# shard that fails ends the run with its log shown, no video and nothing left queued.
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

start_slurm_cluster "$work/cluster" 3 || exit 1
queue_is_empty() { [ -z "$(squeue -h)" ]; }

span=(--from 20 --to 22 --size 64x36 --crf 0)
"$showtool" capture "${span[@]}" --audio "$fixture" --out one-machine.mp4 --quiet
check "the one-machine capture is made" test -s one-machine.mp4

mkdir ok
"$slurm_capture" --showtool "$showtool" "${span[@]}" --shards 4 --audio "$fixture" --out ok/show.mp4 \
  --workdir ok/work --wait >ok/stdout 2>ok/stderr
check "the cluster run succeeds" test $? -eq 0
check "the cluster's video equals the one-machine capture" same_video ok/show.mp4 one-machine.mp4
check "it names its jobs and logs" grep -q "^logs: $work/ok/work/logs" ok/stdout
check "it shows the shards' progress" grep -q "shards done: 4/4" ok/stderr
check "the segments are gone, the logs stay" test -z "$(find ok/work -name '*.mp4')" -a -s ok/work/logs/join.log
check "nothing is left queued" queue_is_empty

# A showtool that fails for array task 2 only.
cat >failing-showtool <<SCRIPT
#!/bin/sh
if [ "\$1" = capture ] && [ "\${SLURM_ARRAY_TASK_ID:-}" = 2 ]; then
  echo "showtool: injected failure" >&2
  exit 1
fi
exec "$showtool" "\$@"
SCRIPT
chmod +x failing-showtool
mkdir failed
"$slurm_capture" --showtool "$work/failing-showtool" "${span[@]}" --shards 4 --no-audio --out failed/show.mp4 \
  --workdir failed/work --wait >failed/stdout 2>failed/stderr
check "a failed shard fails the run" test $? -ne 0
check "the failed shard is named" grep -q "shard 2/4 failed" failed/stderr
check "its log's end is shown" grep -q "injected failure" failed/stderr
check "no video is left" test ! -e failed/show.mp4
check "no segment is left" test -z "$(find failed -name '*.mp4' -o -name '.segment*')"
check "no job is left" queue_is_empty

# A bad capture option fails before anything is queued.
"$slurm_capture" --showtool "$showtool" --fps fast --shards 2 --no-audio --out bad.mp4 --wait 2>bad.err
check "a bad option fails the run" test $? -ne 0
check "showtool names the bad option" grep -q -- '--fps "fast"' bad.err
check "nothing was queued for it" queue_is_empty
check "no video or work folder is made for it" test -z "$(find . -maxdepth 1 -name 'bad.mp4*')"

finish_checks
