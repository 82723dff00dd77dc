#!/usr/bin/env bash
# The overlay's start-up time to its first drawn frame (with the local
# store), its idle CPU over 60 s with its timers running, and its resident
# memory, on a throwaway Xvfb with openbox.
#   bench/parts/app.sh BUILD_DIR      (a Release build folder)
# Prints "figure app_startup_ms N", "figure app_idle_cpu_percent N",
# "figure app_rss_mb N".
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:?usage: app.sh BUILD_DIR}" && pwd)
binary=$build/src/app/kelvane
[ -x "$binary" ] || { echo "app.sh: no $binary" >&2; exit 1; }
idle_seconds=${KELVANE_BENCH_IDLE_SECONDS:-60}

work=$(mktemp -d)
state=$work/xvfb/state
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  "$root/scripts/xvfb.sh" stop "$state" || true
  rm -rf "$work"
}
trap cleanup EXIT

"$root/scripts/store.sh" up >/dev/null
run=$work/run
mkdir -p "$run"
cp -r "$root/sample/hero" "$root/sample/equipment" "$root/sample/lib" "$run/"
cp "$binary" "$run/kelvane"
install -m 600 "$root/var/store/client.ini" "$run/kelvane.ini"
export DISPLAY
DISPLAY=$("$root/scripts/xvfb.sh" start "$state")

# The store greets a machine it does not know with a message box: answer it
# once, before anything is measured.
"$run/kelvane" >/dev/null 2>&1 &
pid=$!
for _ in $(seq 50); do
  if box=$(xdotool search --name "信息" 2>/dev/null | head -n 1) && [ -n "$box" ]; then
    xdotool windowactivate --sync "$box" key Return 2>/dev/null || true
  fi
  if xdotool search --name "^Kelvane$" >/dev/null 2>&1; then break; fi
  sleep 0.2
done
kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true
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
echo "figure app_startup_ms $((frame_ms - start_ms))"

sleep 2
ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
before=$(cpu)
sleep "$idle_seconds"
after=$(cpu)
awk -v a="$after" -v b="$before" -v t="$ticks" -v s="$idle_seconds" \
  'BEGIN { printf "figure app_idle_cpu_percent %.2f\n", (a - b) / t / s * 100 }'
awk '/^VmRSS:/ { printf "figure app_rss_mb %.1f\n", $2 / 1024 }' "/proc/$pid/status"
