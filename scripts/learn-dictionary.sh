#!/usr/bin/env bash
# Learns the sample glyph dictionary the way a player makes one for a game:
# screenshots of the practice shop showing its roster, the levels and the
# basic items shop by shop are labelled by `kelvane-ocr label` with the names
# of the sample run directory (sample/hero, sample/equipment, the levels),
# and `kelvane-ocr learn --plan` learns from that plan. What the script
# showed is used only to check the labels: a wrong one stops it, since it
# would teach a wrong glyph; refused lines are left out.
#
#   scripts/learn-dictionary.sh BUILD_DIR DICTIONARY [SHOPS]
#
# SHOPS (default 64) shops of five cards go through the roster in turn, each
# screenshot drawn by the practice shop itself (--render) with looks from
# its own seed, so the same dictionary comes out each time. The shop places
# its text between pixels, so a character has a shape for each quarter
# pixel it may start at: 64 shops show each of the 50 sample names six or
# seven times, of which the labeller names most (about one line in forty
# is refused, and a few names with characters it misreads at this size
# may never be named). The screenshots are labelled in one run, so the
# glyphs of lines named on one help name lines refused on another. The
# dictionary is made anew (plain).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:?usage: $0 BUILD_DIR DICTIONARY [SHOPS]}
dictionary=${2:?usage: $0 BUILD_DIR DICTIONARY [SHOPS]}
shops=${3:-64}
ocr=$build/tools/ocr/kelvane-ocr
shop=$build/tools/shop/kelvane-shop

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset KELVANE_DICTIONARY_PASSWORD
# The recogniser's own threads only slow labelling down on a shared machine.
export OMP_THREAD_LIMIT=${OMP_THREAD_LIMIT:-1}

mapfile -t names < <(awk '!/^#/ && NF { print $1 }' "$root/sample/roster.txt")
mapfile -t items < <(awk '!/^#/ && NF { print $1 }' "$root/sample/items.txt")

# What each screenshot shows, for checking the labels: "PICTURE LEVEL ITEM CARD..."
next=0
pictures=()
for ((k = 0; k < shops; k++)); do
  cards=()
  for ((i = 0; i < 5; i++)); do
    cards+=("${names[next % ${#names[@]}]}")
    next=$((next + 1))
  done
  level=$((3 + k % 7))
  item=${items[k % ${#items[@]}]}
  picture=$work/shop$k.png
  printf 'shop %s\nlevel %s\nitem %s\nquit\n' "${cards[*]}" "$level" "$item" |
    "$shop" --roster "$root/sample/roster.txt" --seed $((k + 1)) --render "$picture" 2>"$work/shop.err" ||
    { echo "learn-dictionary: the practice shop drew no picture: $(cat "$work/shop.err")" >&2; exit 1; }
  echo "$picture ${level}级 $item ${cards[*]}" >>"$work/shown.txt"
  pictures+=("$picture")
done

# Exit 1 says some lines were refused; only bad input (2) stops here.
status=0
"$ocr" label --roster "$root/sample" "${pictures[@]}" >"$work/plan.txt" 2>"$work/label.err" || status=$?
if [ "$status" -gt 1 ]; then
  echo "learn-dictionary: labelling failed: $(cat "$work/label.err")" >&2
  exit 1
fi

# Every label must name what the shop drew at its box: the level left of the
# cards, the item above them, else the card the box lies on.
if ! awk -v left=480 -v step=200 -v width=190 '
  NR == FNR { level[$1] = $2; item[$1] = $3; for (i = 4; i <= NF; i++) card[$1, i - 4] = $i; next }
  {
    split($2, box, ",")
    x = (box[1] + box[3]) / 2
    if (box[2] < 900) want = item[$1]
    else if (x < left) want = level[$1]
    else { c = int((x - left) / step); want = (x - left - c * step < width) ? card[$1, c] : "" }
    if ($4 != want) { printf "learn-dictionary: %s labelled %s where the shop drew \"%s\"\n", $2, $4, want > "/dev/stderr"; wrong++ }
    labelled++
  }
  END { if (wrong > 0) exit 1; printf "%d\n", labelled > "'"$work/labelled"'" }
' "$work/shown.txt" "$work/plan.txt"; then
  echo "learn-dictionary: wrong labels; nothing learned" >&2
  exit 1
fi

status=0
"$ocr" learn --dict "$work/pzzk.txt" --plan "$work/plan.txt" >"$work/learn.out" 2>"$work/learn.err" || status=$?
if [ "$status" -gt 1 ]; then
  echo "learn-dictionary: learning failed: $(cat "$work/learn.err")" >&2
  exit 1
fi

mkdir -p "$(dirname "$dictionary")"
install -m 0644 "$work/pzzk.txt" "$dictionary"
refused=$(grep -c 'label: refused ' "$work/label.err" || true)
# Glyph lines only: the learner's mark line starts with "#".
echo "learn-dictionary: $(cat "$work/labelled") names labelled ($refused refused) on $shops shops;" \
  "$(grep -ac '^[^#]' "$dictionary") glyphs in $dictionary"
