#!/usr/bin/env bash
# kelvane.exe under Wine, started from a run directory as a Windows user
# starts it, against the store tests' own MariaDB server (Wine's sockets
# reach 127.0.0.1) on a throwaway X server:
#   - the first start: the greeting, the machine's row in the usage table,
#     the online label read off a screenshot, and its refresh;
#   - the overlay is see-through where nothing is drawn: the practice shop
#     below it shows in the screenshot as it does without the overlay;
#   - the top-bar buttons open and close their panels;
#   - the shop odds and an item's recipe panel appear over the practice
#     shop: the engine reads the shop through the Win32 backend, whose
#     screen copy sees the X windows below;
#   - F5, F6 and F7 switch their modes, seen by the buttons' captions;
#   - a missing glyph dictionary is named, and the program still starts;
#   - the exit button: exit code 0 and the machine marked offline.
# Under Wine a click on a colour-keyed pixel goes to the layered window
# itself, not through it, so buying through the overlay cannot be seen
# here; the engine's own click tests cover the input.
#
#   whole_program_windows.sh WINE_RUNNER KELVANE_EXE KELVANE_OCR_EXE STORE_DIR XVFB_STATE \
#                            KELVANE_SHOP DICTIONARY
#
# KELVANE_SHOP (the Linux practice shop) and DICTIONARY (one learned off its
# screen) come from the Linux build; without them the shop checks are
# skipped, with a line that says so.
set -euo pipefail
runner=$1
program=$2
ocr_exe=$3
store=$4
state=$5
shop=${6:-}
dictionary=${7:-}
root=$(cd "$(dirname "$0")/../.." && pwd)
DISPLAY=$(sed -n 's/^display=//p' "$state")
export DISPLAY KELVANE_XVFB_STATE=$state
# Wine reads the command line in the locale's character set.
export LC_ALL=C.UTF-8

work=$(mktemp -d)
cleanup() {
  stop_programs
  rm -rf "$work"
}
trap cleanup EXIT

# A Chinese user name in the path, as on a player's machine.
run=$work/用户/kelvane
launch=("$runner" "$run/kelvane.exe")
start_tries=400  # Wine starts slower: 80 s
# shellcheck source=../support/whole_program.sh
. "$root/tests/support/whole_program.sh"

mkdir -p "$run/lib"
cp "$program" "$run/kelvane.exe"
cp -r "$root/sample/hero" "$root/sample/equipment" "$run/"
# The store's CA beside the program, named relative to it. The server is
# named localhost, which its certificate names: Wine's check of a server's
# name ignores the certificate's IP addresses.
cp "$store/tls/ca.pem" "$run/ca.pem"
sed -e 's|^tls_ca=.*|tls_ca=ca.pem|' -e 's|^host=.*|host=localhost|' "$store/client.ini" \
  >"$run/kelvane.ini"
chmod 600 "$run/kelvane.ini"
with_shop=no
if [ -x "$shop" ] && [ -f "$dictionary" ]; then
  with_shop=yes
  cp "$dictionary" "$run/pzzk.txt"
else
  echo "skipped: the practice shop checks (no Linux practice shop or learned dictionary given)"
fi

ocr() { "$runner" "$ocr_exe" "$@" 2>&1 | tr -d '\r'; }
# The MD5 of a rectangle of a screenshot: a panel drawn or not.
area() {  # area FILE.png X Y W H
  pngtopnm "$1" | pnmcut "$2" "$3" "$4" "$5" | md5sum | cut -c1-32
}
area_now() {  # area_now X Y W H
  screenshot "$work/now.png"
  area "$work/now.png" "$@"
}
kept=${TMPDIR:-/tmp}/kelvane-whole-program-windows
keep() { mkdir -p "$kept" && cp "$work/now.png" "$kept/$1.png" && echo "screenshot kept: $kept/$1.png"; }

if [ "$with_shop" = yes ]; then
  start_shop
  printf 'shop 赤焰 青岚 - 墨鸦 石卫\nlevel 1\nitem\necho ready\n' >&3
  for _ in $(seq 100); do grep -qx ready "$work/shop.out" && break; sleep 0.1; done
  sleep 0.5
  screenshot "$work/shop_alone.png"
fi

# A first start: the greeting, the row, the overlay.
sql "DELETE FROM yonghu; UPDATE gengxing SET Edition='3.3' WHERE ID=3"
start && shown=yes || { shown=no; tr -d '\r' <"$work/log"; }
check "first start shows the overlay" yes "$shown"
check "first start greets the new user" 1 "$boxes"
check "one row in the user table" 1 "$(sql 'SELECT COUNT(*) FROM yonghu')"
check "the row names this machine" "$expected_mac" "$(sql 'SELECT MAC FROM yonghu')"
check "online" 1 "$(sql 'SELECT on1 FROM yonghu')"
sleep 2

# The online label (标签14), drawn by Qt through Wine's fonts: its glyphs are
# learned off this first screenshot, as a player learns a game's; after
# ten more machines come online, the next 12 s tick must show
# "当前在线：11人", read with those glyphs alone.
screenshot "$work/now.png"
label_rect=497,0,607,24
ocr learn --dict "$work/label.txt" --rect "$label_rect" --colour '#128' --text '当前在线：1人' \
  "$work/now.png" >/dev/null || keep first_start
check "the label reads one user online" "当前在线：1人" \
  "$(ocr recognize --dict "$work/label.txt" --colour '#128' --rect "$label_rect" "$work/now.png" | head -n 1)"
for i in $(seq 10); do
  sql "INSERT INTO yonghu (MAC, MD5, on1, sj) VALUES ('02-00-00-00-00-$(printf %02d "$i")', '', 1, '20260101')"
done
reading=""
for _ in $(seq 20); do
  screenshot "$work/now.png"
  reading=$(ocr recognize --dict "$work/label.txt" --colour '#128' --rect "$label_rect" "$work/now.png" | head -n 1)
  [ "$reading" = "当前在线：11人" ] && break
  sleep 1
done
[ "$reading" = "当前在线：11人" ] || keep online_label
check "the count refreshes to eleven users online" "当前在线：11人" "$reading"
sql "DELETE FROM yonghu WHERE MAC LIKE '02-00-00-00-00-%'"

# Where nothing is drawn, the screen shows what is below the overlay.
if [ "$with_shop" = yes ]; then
  # The shop's cards and its level, below the overlay's panels.
  check "the shop shows through the overlay" "$(area "$work/shop_alone.png" 400 900 1100 180)" \
    "$(area_now 400 900 1100 180)"
fi
pixel=$(pngtopnm "$work/now.png" | pnmcut 1000 600 1 1 | pnmnoraw | tail -n +4 | xargs)
[ "$pixel" != "255 0 255" ] && through=yes || through=no
check "no magenta where nothing is drawn" yes "$through"

# The top-bar buttons open and close their panels: the line-up panel
# (third button) and the gamble-mode panel (fourth).
for button in "174 图片框_阵容推荐 16 25 512 455" "246 图片框_赌狗 0 24 360 488"; do
  read -r x name px py pw ph <<<"$button"
  closed=$(area_now "$px" "$py" "$pw" "$ph")
  xdotool mousemove "$x" 12 click 1
  sleep 1
  opened=$(area_now "$px" "$py" "$pw" "$ph")
  [ "$opened" != "$closed" ] && changed=yes || changed=no
  check "its button opens $name" yes "$changed"
  xdotool mousemove "$x" 12 click 1
  sleep 1
  check "its button closes $name" "$closed" "$(area_now "$px" "$py" "$pw" "$ph")"
done

# F5, F6, F7 switch their modes; the gamble-mode panel shows their buttons,
# whose captions change and change back.
xdotool mousemove 246 12 click 1
sleep 1
for key in "F5 208 56" "F6 208 104" "F7 208 152"; do
  read -r name bx by <<<"$key"
  off=$(area_now "$bx" "$by" 128 40)
  xdotool keydown "$name"; sleep 0.15; xdotool keyup "$name"
  sleep 1
  on=$(area_now "$bx" "$by" 128 40)
  [ "$on" != "$off" ] && changed=yes || { changed=no; keep "$name"; }
  check "$name switches its mode on" yes "$changed"
  xdotool keydown "$name"; sleep 0.15; xdotool keyup "$name"
  sleep 1
  check "$name switches it off again" "$off" "$(area_now "$bx" "$by" 128 40)"
done
xdotool mousemove 246 12 click 1
sleep 1

# The shop odds at level 6 and the recipe panel of an item, read off the
# practice shop through the Win32 backend.
if [ "$with_shop" = yes ]; then
  strip_hidden=$(area_now 406 874 338 40)
  panel_hidden=$(area_now 658 720 582 152)
  printf 'level 6\nitem 女神之泪\n' >&3
  sleep 4
  [ "$(area_now 406 874 338 40)" != "$strip_hidden" ] && shown=yes || { shown=no; keep odds; }
  check "level 6 shows the odds strip" yes "$shown"
  [ "$(area_now 658 720 582 152)" != "$panel_hidden" ] && shown=yes || { shown=no; keep recipe; }
  check "the item shows its recipe panel" yes "$shown"
  printf 'level 1\nitem\n' >&3
  sleep 4
  check "level 1 hides the odds strip" "$strip_hidden" "$(area_now 406 874 338 40)"
fi

# The exit button: exit code 0, the machine offline.
xdotool mousemove 462 12 click 1
wait_end
check "exit code" 0 "$code"
check "offline after the exit button" 0 "$(sql 'SELECT on1 FROM yonghu')"

# Without a glyph dictionary the overlay shows and names the file.
rm -f "$run/pzzk.txt"
start && shown=yes || shown=no
check "without a dictionary the overlay shows" yes "$shown"
check "a missing dictionary is named" 1 "$(tr -d '\r' <"$work/log" | grep -c 'no glyph dictionary at .*pzzk.txt')"
kill "$pid"; wait "$pid" 2>/dev/null || true; pid=""

# A store that cannot be reached: its message, exit code 0, nothing else.
KELVANE_STORE_PORT=1 start && shown=yes || shown=no
check "unreachable store: no overlay" no "$shown"
check "unreachable store: one message" 1 "$boxes"
wait_end
check "unreachable store: exit code" 0 "$code"

[ "$failures" -eq 0 ] && echo "0 failed" || { echo "$failures failed"; exit 1; }
