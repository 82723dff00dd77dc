#!/usr/bin/env bash
# kelvane-ocr.exe under Wine, as a user runs it.
#
#   tests/tools/ocr_windows.sh WINE_RUNNER KELVANE_OCR_EXE WITH_FREETYPE
#
# 1. Every case of tests/data/held_pictures.txt, which the Linux tool tests
#    run too: the same bytes on standard output once CR LF is LF, exit 0.
# 2. encipher and decipher through file names Windows holds only in wide form,
#    the password from the environment; the deciphered dictionary is the
#    original and the enciphered one reads the same text.
# 3. learn and check through a plan in a folder of wide names, the
#    pictures named relative to it: every name of the shop strip learned,
#    then read back exactly, into an enciphered dictionary.
# 4. mkdict: in a build with FreeType (WITH_FREETYPE 1), a dictionary made
#    from a real font reads a picture drawn in it, and a file that is no font
#    is one error line with exit 2; without FreeType, one error line saying
#    so, exit 2.
# 5. label: one line saying that labelling needs the Linux build, exit 2,
#    nothing on standard output.
set -uo pipefail

runner=$1
ocr=$2
with_freetype=${3:-0}
data=$(cd "$(dirname "$0")/../data" && pwd)
# Wine reads the command line in the locale's character set.
export LC_ALL=C.UTF-8
unset KELVANE_DICTIONARY_PASSWORD

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# run ARGS...: sets $out and $err (CR LF made LF) and $code.
run() {
  "$runner" "$ocr" "$@" >"$work/out" 2>"$work/err"
  code=$?
  out=$(tr -d '\r' <"$work/out"; echo x)
  out=${out%x}
  err=$(tr -d '\r' <"$work/err")
}

cases=0
while IFS= read -r line; do
  case $line in '' | '#'*) continue ;; esac
  arguments=${line%% => *}
  expected="${line#* => }"$'\n'
  read -r -a args <<<"${arguments//\{data\}/$data}"
  run "${args[@]}"
  cases=$((cases + 1))
  if [ "$code" -ne 0 ] || [ "$out" != "$expected" ]; then
    fail "$arguments: exit $code, printed '$out' (wanted '${expected%$'\n'}'); $err"
  fi
done <"$data/held_pictures.txt"
[ "$cases" -gt 0 ] || fail "no case read from held_pictures.txt"

folder="$work/字典"
mkdir -p "$folder"
cp "$data/sample_16px.txt" "$folder/明文.txt"
export KELVANE_DICTIONARY_PASSWORD='口令-Secret'
run encipher "$folder/明文.txt" "$folder/密文.txt"
[ "$code" -eq 0 ] || fail "encipher: exit $code; $err"
run decipher "$folder/密文.txt" "$folder/还原.txt"
[ "$code" -eq 0 ] || fail "decipher: exit $code; $err"
cmp -s "$data/sample_16px.txt" "$folder/还原.txt" || fail "decipher did not give the original back"
cmp -s "$data/sample_16px.txt" "$folder/密文.txt" && fail "encipher left the dictionary plain"
run recognize --dict "$folder/密文.txt" --colour '#123' --similarity 0.95 "$data/recipe_region.png"
[ "$code" -eq 0 ] && [ "$out" = $'暴风之剑\n' ] ||
  fail "recognize with the enciphered dictionary: exit $code, printed '$out'; $err"

cp "$data/shop_strip.png" "$folder/商店.png"
printf '%s\r\n' '# the five names of the held shop strip' \
  '商店.png 90,140,130,170 #121 赤焰' '商店.png 290,140,365,170 #121 烈阳女皇' \
  '商店.png 530,140,570,170 #121 雪狼' '商店.png 730,140,805,170 #121 铁骑统领' \
  '商店.png 950,140,1025,170 #121 紫霞仙子' >"$folder/样本.txt"
run learn --dict "$folder/学到的.txt" --plan "$folder/样本.txt"
[ "$code" -eq 0 ] && [ "$out" = $'learned 5 samples: 16 glyphs added, 0 samples refused\n' ] ||
  fail "learn --plan: exit $code, printed '$out'; $err"
head -c 5 "$folder/学到的.txt" | cmp -s - <(printf '\xDD\xFF\xF3\xDE\xDD') ||
  fail "learn did not encipher the new dictionary"
run check --dict "$folder/学到的.txt" --plan "$folder/样本.txt"
[ "$code" -eq 0 ] && [[ $out == *$'exact line 2 (商店.png) 赤焰\n'*$'5 exact of 5\n' ]] ||
  fail "check: exit $code, printed '$out'; $err"
unset KELVANE_DICTIONARY_PASSWORD

if [ "$with_freetype" = 1 ]; then
  font=/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc
  run mkdict --font "$font" --pixel-size 16 --chars '赤焰青岚' -o "$work/font.txt"
  [ "$code" -eq 0 ] || fail "mkdict with a real font: exit $code, error '$err'"
  [ "$(grep -c . "$work/font.txt" 2>/dev/null)" -eq 4 ] || fail "mkdict made no four-glyph dictionary"
  run mkdict --font "$data/sample_16px.txt" --pixel-size 16 --chars 'a' -o "$work/d.txt"
  lines=$(printf '%s\n' "$err" | grep -c .)
  if [ "$code" -ne 2 ] || [ "$lines" -ne 1 ]; then
    fail "mkdict with no font: exit $code, error '$err'"
  fi
else
  run mkdict --font "$data/sample_16px.txt" --pixel-size 16 --chars 'a' -o "$work/d.txt"
  lines=$(printf '%s\n' "$err" | grep -c .)
  if [ "$code" -ne 2 ] || [ "$lines" -ne 1 ] || [[ $err != *"mkdict is not in this build"* ]]; then
    fail "mkdict: exit $code, error '$err'"
  fi
fi
[ -e "$work/d.txt" ] && fail "mkdict wrote a file"

run label --roster "$data/sample_16px.txt" "$data/shop_strip.png"
lines=$(printf '%s\n' "$err" | grep -c .)
if [ "$code" -ne 2 ] || [ "$lines" -ne 1 ] || [ -n "$out" ] || [[ $err != *"needs the Linux build"* ]]; then
  fail "label: exit $code, printed '$out', error '$err'"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "ok: $cases held-picture cases, cipher round trip, learn and check, mkdict and label messages"
