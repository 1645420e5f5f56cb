# shellcheck shell=bash
# Sourced by tests that need Slurm: a throw-away cluster on this host (munged, slurmctld and
# several slurmd "nodes" of one CPU each), with its key, sockets, state, spools, logs and
# slurm.conf all in one directory and free ports picked at random, so that it touches nothing
# in /etc and does not meet other clusters on the machine. Needs root (slurmd runs jobs as
# their users).
#   start_slurm_cluster DIR NODES   # exports SLURM_CONF; false (and logs shown) if it fails
#   stop_slurm_cluster              # cancels its jobs and stops every daemon by its PID
slurm_daemon_pids=()

# Prints the first of COUNT consecutive TCP ports that are all free on 127.0.0.1.
free_port_run() {
  python3 - "$1" <<'PY'
import random, socket, sys
count = int(sys.argv[1])
for _ in range(200):
    base = random.randrange(20000, 60000 - count)
    try:
        held = []
        for port in range(base, base + count):
            s = socket.socket()
            s.bind(("127.0.0.1", port))
            held.append(s)
    except OSError:
        continue
    print(base)
    sys.exit(0)
sys.exit(1)
PY
}

start_slurm_cluster() {
  local dir=$1 nodes=$2 host port i
  host=$(hostname)
  mkdir -p "$dir"/{key,socket,state,spool,log}
  chmod 755 "$dir" "$dir/socket"  # munged wants its socket's folder searchable, its key's private
  chmod 700 "$dir/key"
  head -c 1024 /dev/urandom >"$dir/key/munge.key" && chmod 400 "$dir/key/munge.key"
  munged --foreground --force --key-file="$dir/key/munge.key" --socket="$dir/socket/munge" \
    --pid-file="$dir/munged.pid" --log-file="$dir/log/munged.log" --seed-file="$dir/key/seed" \
    >"$dir/log/munged.out" 2>&1 &
  slurm_daemon_pids+=($!)
  port=$(free_port_run $((nodes + 1))) || return 1
  cat >"$dir/slurm.conf" <<CONF
ClusterName=showtest$$
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$port
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$dir/socket/munge
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool/%n
SlurmctldPidFile=$dir/slurmctld.pid
SlurmdPidFile=$dir/slurmd-%n.pid
SlurmctldLogFile=$dir/log/slurmctld.log
SlurmdLogFile=$dir/log/slurmd-%n.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
SlurmdParameters=config_overrides
ReturnToService=2
MpiDefault=none
MailProg=/bin/true
CONF
  for ((i = 1; i <= nodes; i++)); do
    echo "NodeName=n$i NodeHostname=$host NodeAddr=127.0.0.1 Port=$((port + i)) CPUs=1 RealMemory=500" \
      >>"$dir/slurm.conf"
  done
  echo "PartitionName=test Nodes=n[1-$nodes] Default=YES MaxTime=INFINITE State=UP" >>"$dir/slurm.conf"
  export SLURM_CONF=$dir/slurm.conf
  # munged must answer before the Slurm daemons ask it for credentials.
  for _ in $(seq 50); do [ -S "$dir/socket/munge" ] && break; sleep 0.1; done
  slurmctld -D -c >"$dir/log/slurmctld.out" 2>&1 &
  slurm_daemon_pids+=($!)
  for ((i = 1; i <= nodes; i++)); do
    mkdir -p "$dir/spool/n$i"
    slurmd -D -N "n$i" >"$dir/log/slurmd-n$i.out" 2>&1 &
    slurm_daemon_pids+=($!)
  done
  for _ in $(seq 150); do
    [ "$(sinfo -h -o '%T %D' 2>/dev/null)" = "idle $nodes" ] && return 0
    sleep 0.2
  done
  echo "the test cluster did not come up:" >&2
  tail -n 5 "$dir"/log/* | sed 's/^/  /' >&2
  return 1
}

stop_slurm_cluster() {
  local pid jobs
  # SLURM_CONF points at this cluster: its queue is ours alone.
  jobs=$(squeue -h -o %A 2>/dev/null)
  if [ -n "$jobs" ]; then
    # shellcheck disable=SC2086 # one job id per word
    scancel $jobs 2>/dev/null
    for _ in $(seq 50); do [ -z "$(squeue -h 2>/dev/null)" ] && break; sleep 0.2; done
  fi
  # Nodes first, then the controller, then munged: each in the reverse order of its start.
  for ((i = ${#slurm_daemon_pids[@]} - 1; i >= 0; i--)); do
    pid=${slurm_daemon_pids[i]}
    kill -TERM "$pid" 2>/dev/null || continue
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  slurm_daemon_pids=()
}
