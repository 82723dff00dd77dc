#!/usr/bin/env bash
# The overlay's busiest readers over the practice shop on a throwaway Xvfb
# with openbox: the recipe tick and the shop tick (capture plus recognition),
# median and p99; then the whole overlay's CPU over 60 s with auto pick on
# and all its timers running.
#   bench/parts/ticks.sh BUILD_DIR      (a Release build folder)
# Prints "figure recipe_tick_median_ms N ms", "figure recipe_tick_p99_ms N ms",
# the same for shop_tick and level_tick, each also for a tick whose pixels
# had not changed (recipe_tick_unchanged_median_ms, ...), and
# "figure overlay_autopick_cpu_percent N %".
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/bench/parts/overlay.sh"
build=$(cd "${1:?usage: ticks.sh BUILD_DIR}" && pwd)
bench=$build/bench/ticks/ticks_bench
shop=$build/tools/shop/kelvane-shop
for program in "$bench" "$build/src/app/kelvane" "$shop" "$build/tools/ocr/kelvane-ocr"; do
  [ -x "$program" ] || { echo "ticks.sh: no $program" >&2; exit 1; }
done
seconds=${KELVANE_BENCH_IDLE_SECONDS:-60}

work=$(mktemp -d)
state=$work/xvfb/state
shop_pid=
pid=
cleanup() {
  if [ -n "$pid" ]; then stop_process "$pid"; fi
  # Closing the pipe wakes the shop, so it sees its TERM at once.
  exec 3>&- 2>/dev/null || true
  if [ -n "$shop_pid" ]; then stop_process "$shop_pid"; fi
  "$root/scripts/xvfb.sh" stop "$state" || true
  rm -rf "$work"
}
trap cleanup EXIT

# The store and the run directory (with the practice shop's dictionary)
# come first: a server started while the shop's pipe is open would hold
# its writing end for good.
prepare_stage "$work" "$build"
run=$work/run
mkfifo "$work/shop.in"
"$shop" --mono --font "${KELVANE_FONT:-/usr/share/fonts/truetype/wqy/wqy-microhei.ttc}" \
  --pixel-size "${KELVANE_PIXEL_SIZE:-16}" --roster "$root/sample/roster.txt" \
  <"$work/shop.in" >"$work/shop.out" 2>&1 &
shop_pid=$!
exec 3>"$work/shop.in"
printf 'shop 赤焰 青岚 - 墨鸦 石卫\nlevel 6\nitem 女神之泪\n' >&3
sleep 1

"$bench" "$run/pzzk.txt" "${KELVANE_BENCH_ROUNDS:-500}"

# The whole overlay, as the player starts it, with auto pick switched on by
# F6; nothing it wants is in the shop, so every tick reads and none buys.
"$run/kelvane" >"$work/kelvane.log" 2>&1 3>&- &
pid=$!
wait_for_overlay "$pid" || { echo "ticks.sh: the overlay did not show" >&2; cat "$work/kelvane.log" >&2; exit 1; }
sleep 2
xdotool key F6
sleep 2
echo "figure overlay_autopick_cpu_percent $(cpu_percent "$pid" "$seconds") %"
say_load
