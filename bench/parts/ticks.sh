#!/usr/bin/env bash
# The overlay's busiest readers over the practice shop on a throwaway Xvfb
# with openbox: the recipe tick and the shop tick (capture plus recognition),
# median and p99; then the whole overlay's CPU over 60 s with auto pick on
# and all its timers running.
#   bench/parts/ticks.sh BUILD_DIR      (a Release build folder)
# Prints "figure recipe_tick_median_ms N ms", "figure recipe_tick_p99_ms N ms",
# the same for shop_tick and level_tick, and "figure overlay_autopick_cpu_percent N %".
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:?usage: ticks.sh BUILD_DIR}" && pwd)
bench=$build/bench/ticks/ticks_bench
binary=$build/src/app/kelvane
shop=$build/tools/shop/kelvane-shop
ocr=$build/tools/ocr/kelvane-ocr
for program in "$bench" "$binary" "$shop" "$ocr"; do
  [ -x "$program" ] || { echo "ticks.sh: no $program" >&2; exit 1; }
done
seconds=${KELVANE_BENCH_IDLE_SECONDS:-60}
font=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc

work=$(mktemp -d)
state=$work/xvfb/state
shop_pid=
pid=
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true; fi
  if [ -n "$shop_pid" ]; then kill "$shop_pid" 2>/dev/null; wait "$shop_pid" 2>/dev/null || true; fi
  exec 3>&- 2>/dev/null || true
  "$root/scripts/xvfb.sh" stop "$state" || true
  rm -rf "$work"
}
trap cleanup EXIT

export DISPLAY
DISPLAY=$("$root/scripts/xvfb.sh" start "$state")
"$ocr" mkdict --font "$font" --pixel-size 16 --chars-file "$root/sample/glyphs.txt" \
  -o "$work/pzzk.txt"
mkfifo "$work/shop.in"
"$shop" --font "$font" --pixel-size 16 --roster "$root/sample/roster.txt" <"$work/shop.in" \
  >"$work/shop.out" 2>&1 &
shop_pid=$!
exec 3>"$work/shop.in"
printf 'shop 赤焰 青岚 - 墨鸦 石卫\nlevel 6\nitem 女神之泪\n' >&3
sleep 1

"$bench" "$work/pzzk.txt" "${KELVANE_BENCH_ROUNDS:-500}"

# The whole overlay, as the player starts it, with auto pick switched on by
# F6; nothing it wants is in the shop, so every tick reads and none buys.
"$root/scripts/store.sh" up >/dev/null
run=$work/run
mkdir -p "$run"
cp -r "$root/sample/hero" "$root/sample/equipment" "$root/sample/lib" "$run/"
cp "$binary" "$run/kelvane"
cp "$work/pzzk.txt" "$run/pzzk.txt"
(umask 077; { cat "$root/var/store/client.ini"; printf '[dictionary]\npassword=\n'; } >"$run/kelvane.ini")
"$run/kelvane" >"$work/kelvane.log" 2>&1 &
pid=$!
for _ in $(seq 100); do
  if box=$(xdotool search --name "^信息：$" 2>/dev/null | head -n 1) && [ -n "$box" ]; then
    xdotool windowactivate --sync "$box" key Return 2>/dev/null || true
  fi
  if xdotool search --onlyvisible --name "^Kelvane$" >/dev/null 2>&1; then break; fi
  sleep 0.2
done
sleep 2
xdotool key F6
sleep 2
ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
before=$(cpu)
sleep "$seconds"
after=$(cpu)
awk -v a="$after" -v b="$before" -v t="$ticks" -v s="$seconds" \
  'BEGIN { printf "figure overlay_autopick_cpu_percent %.2f %%\n", (a - b) / t / s * 100 }'
