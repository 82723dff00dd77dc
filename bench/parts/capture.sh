#!/usr/bin/env bash
# Capture figures on a throwaway 1920 x 1080 Xvfb showing the practice shop:
# the three read rectangles with MIT-SHM and XGetImage, and the whole shop
# tick. $1 is the Release build folder.
set -euo pipefail
build=${1:?build folder}
root=$(cd "$(dirname "$0")/../.." && pwd)
font=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
work=$(mktemp -d)
shop_pid=""

cleanup() {
  if [ -n "$shop_pid" ]; then kill "$shop_pid" 2>/dev/null || true; wait "$shop_pid" 2>/dev/null || true; fi
  "$root/scripts/xvfb.sh" stop "$work/xvfb/state" || true
  rm -rf "$work"
}
trap cleanup EXIT

"$build/tools/ocr/kelvane-ocr" mkdict --font "$font" --pixel-size 16 \
  --chars-file "$root/sample/glyphs.txt" -o "$work/pzzk.txt"
display=$("$root/scripts/xvfb.sh" start "$work/xvfb/state" 1920x1080x24)
export DISPLAY=$display

cat >"$work/scenario.txt" <<'SCENARIO'
shop 赤焰 烈阳女皇 雪狼 铁骑统领 紫电
level 5
item 暴风之剑
SCENARIO
"$build/tools/shop/kelvane-shop" --mono --font "$font" --pixel-size 16 \
  --scenario "$work/scenario.txt" </dev/null >/dev/null 2>"$work/shop.log" &
shop_pid=$!

"$build/bench/capture/capture_bench" --dict "$work/pzzk.txt" --rounds 500
