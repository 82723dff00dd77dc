#!/usr/bin/env bash
# The overlay's start-up time to its first drawn frame (with the local
# store), its idle CPU over 60 s with its timers running, and its resident
# memory, on a throwaway Xvfb with openbox.
#   bench/parts/app.sh BUILD_DIR      (a Release build folder)
# Prints "figure app_startup_ms N ms", "figure app_idle_cpu_percent N %",
# "figure app_rss_mb N MB".
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/bench/parts/overlay.sh"
build=$(cd "${1:?usage: app.sh BUILD_DIR}" && pwd)
binary=$build/src/app/kelvane
[ -x "$binary" ] || { echo "app.sh: no $binary" >&2; exit 1; }
idle_seconds=${KELVANE_BENCH_IDLE_SECONDS:-60}

work=$(mktemp -d)
state=$work/xvfb/state
pid=
cleanup() {
  # The overlay ends on the signal (status 143), which is not a failure.
  if [ -n "$pid" ]; then stop_process "$pid"; fi
  "$root/scripts/xvfb.sh" stop "$state" || true
  rm -rf "$work"
}
trap cleanup EXIT

prepare_stage "$work" "$build"
run=$work/run

# The store greets a machine it does not know with a message box: answer it
# once, before anything is measured.
"$run/kelvane" >/dev/null 2>&1 &
pid=$!
wait_for_overlay "$pid" || true
stop_process "$pid"
pid=

log=$work/kelvane.log
start_ms=$(date +%s%3N)
KELVANE_REPORT_FIRST_FRAME=1 "$run/kelvane" >"$log" 2>&1 &
pid=$!
frame_ms=
for _ in $(seq 200); do
  frame_ms=$(sed -n 's/^first_frame_epoch_ms //p' "$log" | head -n 1)
  [ -n "$frame_ms" ] && break
  sleep 0.05
done
[ -n "$frame_ms" ] || { echo "app.sh: the overlay drew no frame" >&2; cat "$log" >&2; exit 1; }
echo "figure app_startup_ms $((frame_ms - start_ms)) ms"

sleep 2
echo "figure app_idle_cpu_percent $(cpu_percent "$pid" "$idle_seconds") %"
say_load
awk '/^VmRSS:/ { printf "figure app_rss_mb %.1f MB\n", $2 / 1024 }' "/proc/$pid/status"
