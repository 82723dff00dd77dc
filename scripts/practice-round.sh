#!/usr/bin/env bash
# The practice round of ./run.sh with no display: Xvfb with openbox, the
# practice shop below the overlay, then the overlay started as a player
# would start it. Prints one line per event, the shop's own lines as they
# come, writes screenshots into var/, and ends the overlay through its exit
# button. Exit 0 when every step happened as it should.
#
#   scripts/practice-round.sh BUILD_DIR RUN_DIR
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:?usage: $0 BUILD_DIR RUN_DIR}
run=${2:?usage: $0 BUILD_DIR RUN_DIR}
cd "$root"
mkdir -p var
state=var/practice/xvfb
rm -rf var/practice && mkdir -p var/practice

say() { printf 'round: %s\n' "$*"; }
fail() { say "FAILED: $*"; exit 1; }

display=$(scripts/xvfb.sh start "$state")
export DISPLAY=$display
shop_pid=""
overlay_pid=""
cleanup() {
  [ -n "$overlay_pid" ] && kill "$overlay_pid" 2>/dev/null || true
  [ -n "$shop_pid" ] && kill "$shop_pid" 2>/dev/null || true
  exec 3>&- 2>/dev/null || true
  scripts/xvfb.sh stop "$state" || true
}
trap cleanup EXIT
say "virtual display $DISPLAY (1920x1080, openbox)"

# The shop reads its commands from a pipe we keep open; its lines go to the
# terminal as they come.
mkfifo var/practice/shop.in
"$build/tools/shop/kelvane-shop" --roster sample/roster.txt <var/practice/shop.in \
  > >(tee var/practice/shop.out | sed -u 's/^/shop: /') 2>var/practice/shop.err &
shop_pid=$!
exec 3>var/practice/shop.in
while read -r line; do printf '%s\n' "$line" >&3; done <scripts/practice/opening.txt
say "practice shop up: 赤焰 青岚 - 墨鸦 石卫, level 6, item 女神之泪"

shop_says() { printf '%s\n' "$*" >&3; }

# Waits up to 10 s for the shop to print `line` (as its Nth such line).
wait_for_shop() {
  local line=$1 count=${2:-1}
  for _ in $(seq 100); do
    [ "$(grep -cxF -- "$line" var/practice/shop.out 2>/dev/null)" -ge "$count" ] && return 0
    sleep 0.1
  done
  fail "the shop never printed '$line'"
}

# A hotkey held long enough for the overlay's 10 ms poll to see it.
hotkey() {
  xdotool keydown "$1"
  sleep 0.15
  xdotool keyup "$1"
  say "$1 pressed"
}

screenshot() {
  xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$1"
  say "screenshot $1"
}

"$run/kelvane" >var/practice/overlay.log 2>&1 &
overlay_pid=$!
say "overlay started (pid $overlay_pid)"

# A first start on this machine greets the new user with a message box;
# the player answers it with OK.
overlay_window=""
for _ in $(seq 150); do
  kill -0 "$overlay_pid" 2>/dev/null || fail "the overlay ended early: $(tail -n 3 var/practice/overlay.log)"
  if box=$(xdotool search --onlyvisible --name '^信息：$' 2>/dev/null | head -n 1) && [ -n "$box" ]; then
    say "message box answered with OK"
    xdotool windowactivate --sync "$box" key Return 2>/dev/null || xdotool key Return
  fi
  overlay_window=$(xdotool search --onlyvisible --name '^Kelvane$' 2>/dev/null | head -n 1 || true)
  [ -n "$overlay_window" ] && break
  sleep 0.2
done
[ -n "$overlay_window" ] || fail "the overlay did not show within 30 s"
say "overlay shown over the shop"
sleep 2
screenshot var/overlay.png

# The line-up panel: the third top-bar button, then the first shared
# line-up of 组合框1, shown with its champions and items.
xdotool mousemove 174 12 click 1
sleep 0.5
xdotool mousemove 180 50 click 1
sleep 0.5
xdotool key Down Return
say "line-up panel opened and a line-up chosen"
sleep 1
screenshot var/lineup.png
xdotool mousemove 174 12 click 1
sleep 0.5

# The origin browser: the first top-bar button, then the fourteenth origin's
# icon (the last of the second row) turns to its page.
xdotool mousemove 30 12 click 1
sleep 0.5
xdotool mousemove 335 99 click 1
say "origin browser opened on its fourteenth origin"
sleep 1
screenshot var/trait_browser.png
xdotool mousemove 30 12 click 1
sleep 0.5

# The recipe strip: the fifth top-bar button shows it; the pointer over its
# fourth item unfolds the item's recipes, and a click there folds them.
xdotool mousemove 318 12 click 1
sleep 0.5
xdotool mousemove 210 50
sleep 0.2
xdotool mousemove 213 53
say "recipe strip unfolded on its fourth item"
sleep 1
screenshot var/recipe_strip.png
xdotool click 1
sleep 0.3
xdotool mousemove 318 12 click 1
sleep 0.5

# The gamble-mode panel: tick two champions of the shop in the check list
# (from the keyboard: Home, arrows, Space), then auto pick (F6) buys both,
# the higher-ticked first.
xdotool mousemove 252 12 click 1
sleep 0.5
say "gamble-mode panel opened"
index_of() { ls -U "$run/hero" | sed -n 's/\.png$//p' | grep -nxF -- "$1" | cut -d: -f1; }
first=墨鸦
second=石卫
tick() {
  local index
  index=$(index_of "$1")
  [ -n "$index" ] || fail "no picture of $1 in $run/hero"
  xdotool mousemove 100 40 click 1
  xdotool key Home
  [ "$index" -gt 1 ] && xdotool key --repeat $((index - 1)) --delay 5 Down
  xdotool key space
  say "ticked $1 (item $index of the check list)"
}
tick "$first"
tick "$second"
sleep 0.5
hotkey F6
higher=$(for name in "$first" "$second"; do printf '%s %s\n' "$(index_of "$name")" "$name"; done | sort -n | head -n 1 | cut -d' ' -f2)
wait_for_shop "bought $higher"
wait_for_shop "bought $first"
wait_for_shop "bought $second"
screenshot var/gamble.png
hotkey F6

# Auto reroll (F5): a wanted name back in the shop is bought, then D.
shop_says "roster 赤焰 青岚 白狐"
shop_says "shop 赤焰 - 石卫 - 青岚"
sleep 0.3
hotkey F5
wait_for_shop "bought $second" 2
wait_for_shop "reroll"
hotkey F5

# The exit button: the seventh of the top bar.
xdotool mousemove 462 12 click 1
say "exit button clicked"
code=""
for _ in $(seq 100); do
  if ! kill -0 "$overlay_pid" 2>/dev/null; then
    wait "$overlay_pid" && code=0 || code=$?
    break
  fi
  sleep 0.1
done
overlay_pid=""
[ -n "$code" ] || fail "the overlay did not end within 10 s of its exit button"
[ "$code" = 0 ] || fail "the overlay ended with code $code"
say "overlay ended with code 0"
printf 'quit\n' >&3
say "done"
