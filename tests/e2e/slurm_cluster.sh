# shellcheck shell=bash
# Sourced by tests that need Slurm: scripts/local-slurm's throw-away cluster on this host (its
# state in one folder, nothing in /etc), started and stopped from the test. Needs root.
#   start_slurm_cluster DIR NODES [--node-timeout S]  # exports SLURM_CONF; false (logs shown) if it fails
#   stop_slurm_cluster                                # cancels its jobs, stops its daemons by PID
slurm_cluster_dir=""

start_slurm_cluster() {
  local dir=$1 nodes=$2
  shift 2
  slurm_cluster_dir=$dir
  "$SOURCE_DIR/scripts/local-slurm" start --nodes "$nodes" "$@" "$dir" >/dev/null || return 1
  export SLURM_CONF=$dir/slurm.conf
}

stop_slurm_cluster() {
  [ -z "$slurm_cluster_dir" ] || "$SOURCE_DIR/scripts/local-slurm" stop "$slurm_cluster_dir"
  slurm_cluster_dir=""
}
