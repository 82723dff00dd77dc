#!/usr/bin/env bash
# Learns the sample glyph dictionary the way a player learns one for a game:
# the practice shop shows its roster, the levels and the basic items shop by
# shop on a virtual display of its own, and kelvane-ocr learn cuts each name
# off the screen with the colour the overlay reads it with ("#121" for the
# cards, "#189" for the level, "#123" for the item name).
#
#   scripts/learn-dictionary.sh BUILD_DIR DICTIONARY [SHOPS]
#
# SHOPS (default 32) shops of five cards go through the roster in turn; the
# cards' looks come from a fixed seed, so the same dictionary comes out each
# time. The shop places its text between pixels, so a character has a shape
# for each quarter pixel it may start at: 32 shops show each of the 50 sample
# names three or four times, enough for the names of any other shop (16 miss
# the densest characters in about one sample of fourteen). The dictionary is made anew (plain); its lines are printed as learned.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:?usage: $0 BUILD_DIR DICTIONARY [SHOPS]}
dictionary=${2:?usage: $0 BUILD_DIR DICTIONARY [SHOPS]}
shops=${3:-32}
ocr=$build/tools/ocr/kelvane-ocr
shop=$build/tools/shop/kelvane-shop

work=$(mktemp -d)
state=$work/xvfb
shop_pid=""
cleanup() {
  [ -n "$shop_pid" ] && kill "$shop_pid" 2>/dev/null || true
  exec 3>&- 2>/dev/null || true
  "$root/scripts/xvfb.sh" stop "$state" || true
  rm -rf "$work"
}
trap cleanup EXIT

DISPLAY=$("$root/scripts/xvfb.sh" start "$state")
export DISPLAY
unset KELVANE_DICTIONARY_PASSWORD

mkfifo "$work/shop.in"
"$shop" --roster "$root/sample/roster.txt" --seed 1 <"$work/shop.in" >"$work/shop.out" \
  2>"$work/shop.err" &
shop_pid=$!
exec 3>"$work/shop.in"

# Waits up to 10 s for the shop to print `line`.
wait_for_shop() {
  for _ in $(seq 100); do
    grep -qxF -- "$1" "$work/shop.out" 2>/dev/null && return 0
    kill -0 "$shop_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "learn-dictionary: the practice shop did not show '$1': $(cat "$work/shop.err")" >&2
  exit 1
}

mapfile -t names < <(awk '!/^#/ && NF { print $1 }' "$root/sample/roster.txt")
mapfile -t items < <(awk '!/^#/ && NF { print $1 }' "$root/sample/items.txt")

learn() {  # RECT COLOUR TEXT
  "$ocr" learn --dict "$work/pzzk.txt" --screen --rect "$1" --colour "$2" --text "$3" >/dev/null
}

next=0
for ((k = 0; k < shops; k++)); do
  cards=()
  for ((i = 0; i < 5; i++)); do
    cards+=("${names[next % ${#names[@]}]}")
    next=$((next + 1))
  done
  level=$((3 + k % 7))
  item=${items[k % ${#items[@]}]}
  printf 'shop %s\nlevel %s\nitem %s\necho shown %s\n' "${cards[*]}" "$level" "$item" "$k" >&3
  wait_for_shop "shown $k"
  for ((i = 0; i < 5; i++)); do
    left=$((480 + 200 * i))
    learn "$left,927,$((left + 189)),1075" '#121' "${cards[i]}"
  done
  learn 440,1045,479,1079 '#189' "${level}级"
  learn 240,530,800,900 '#123' "$item"
done
printf 'quit\n' >&3

mkdir -p "$(dirname "$dictionary")"
install -m 0644 "$work/pzzk.txt" "$dictionary"
# Glyph lines only: the learner's mark line starts with "#".
echo "learn-dictionary: $(grep -ac '^[^#]' "$dictionary") glyphs from $shops shops in $dictionary"
