# Shared by the overlay's benchmark parts (sourced, not run on its own).
# The sourcing part sets $root to the source tree.

# Brings up the local store, lays out the run directory WORK/run from the
# build folder BUILD and starts a throwaway X server (state file
# WORK/xvfb/state), exported as DISPLAY.
prepare_stage() {
  local work=$1 build=$2
  "$root/scripts/store.sh" up >/dev/null
  "$root/scripts/run-dir.sh" "$build" "$work/run"
  DISPLAY=$("$root/scripts/xvfb.sh" start "$work/xvfb/state")
  export DISPLAY
}

# Answers the first-start greeting with OK until the overlay of process PID
# shows; false when it has not shown within 20 s.
wait_for_overlay() {
  local pid=$1
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || return 1
    if box=$(xdotool search --onlyvisible --name '^信息：$' 2>/dev/null | head -n 1) && [ -n "$box" ]; then
      # --sync waits for the window manager; a box that is gone meanwhile
      # would make it wait for good.
      timeout 5 xdotool windowactivate --sync "$box" key Return 2>/dev/null || true
    fi
    xdotool search --onlyvisible --name '^Kelvane$' >/dev/null 2>&1 && return 0
    sleep 0.2
  done
  return 1
}

# Per cent of one core that process PID uses over SECONDS.
cpu_percent() {
  local pid=$1 seconds=$2 ticks before after
  ticks=$(getconf CLK_TCK)
  before=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  sleep "$seconds"
  after=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  awk -v a="$after" -v b="$before" -v t="$ticks" -v s="$seconds" \
    'BEGIN { printf "%.2f", (a - b) / t / s * 100 }'
}

# The machine's load average on standard error: the CPU figures count the
# process's own time, but a busy machine still slows what it does.
say_load() {
  echo "$(basename "$0"): load average $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores" >&2
}

# Ends process PID: TERM, then KILL after 5 s, and reaps it. The practice
# shop stops on TERM only once its poll wakes, and a wait without a bound
# would hang the run if it never does.
stop_process() {
  local pid=$1
  kill "$pid" 2>/dev/null || return 0
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
