#!/usr/bin/env bash
# kelvane started as a user starts it, against its own store on a throwaway
# X server: the usage registry, the online count the overlay shows (read off
# a screenshot with kelvane-ocr) and its refresh, buying in the practice
# shop below through the program's own hotkeys (a line-up chosen in its
# panel, then F7; F6; F5), the exit button's offline mark and exit code, a
# newer edition in the database, and a store that cannot be reached (each
# ends the program with its message and exit code 0).
#
#   whole_program_test.sh KELVANE STORE_DIR XVFB_STATE KELVANE_OCR KELVANE_SHOP DICTIONARY
#
# DICTIONARY is one learned off the practice shop's screen.
set -euo pipefail
program=$1
store=$2
state=$3
ocr=$4
shop=$5
dictionary=$6
root=$(cd "$(dirname "$0")/../.." && pwd)
DISPLAY=$(sed -n 's/^display=//p' "$state")
export DISPLAY

work=$(mktemp -d)
cleanup() {
  stop_programs
  rm -rf "$work"
}
trap cleanup EXIT
launch=("$work/run/kelvane")
# shellcheck source=../support/whole_program.sh
. "$root/tests/support/whole_program.sh"


run=$work/run
mkdir -p "$run"
cp "$program" "$run/kelvane"
# No local line-ups: 组合框1 holds the store's one line-up alone.
cp -r "$root/sample/hero" "$root/sample/equipment" "$run/"
mkdir "$run/lib"
cp "$dictionary" "$run/pzzk.txt"
install -m 600 "$store/client.ini" "$run/kelvane.ini"

# The practice shop, drawn as a game draws, below the overlay all along.
start_shop
printf 'shop - - - - -\nlevel 1\n' >&3

# The overlay's labels are drawn in the desktop's sans-serif font. For the
# screenshot to be read with a dictionary made by mkdict, the program sees a
# font configuration that makes that font WenQuanYi Zen Hei, drawn without
# anti-aliasing and with full hinting, as mkdict renders glyphs. The label
# font is 9 pt, 12 px on the virtual display.
cat >"$work/fonts.conf" <<'FONTS'
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <alias binding="strong">
    <family>sans-serif</family>
    <prefer><family>WenQuanYi Zen Hei</family></prefer>
  </alias>
  <match target="font">
    <edit name="antialias" mode="assign"><bool>false</bool></edit>
    <edit name="hinting" mode="assign"><bool>true</bool></edit>
    <edit name="hintstyle" mode="assign"><const>hintfull</const></edit>
    <edit name="autohint" mode="assign"><bool>false</bool></edit>
    <edit name="embeddedbitmap" mode="assign"><bool>true</bool></edit>
  </match>
</fontconfig>
FONTS
export FONTCONFIG_FILE=$work/fonts.conf
"$ocr" mkdict --font /usr/share/fonts/truetype/wqy/wqy-zenhei.ttc --pixel-size 12 \
  --chars "当前在线：人0123456789" -o "$work/label.txt"

# What the online label (标签14, x 497..607 of the top bar) shows on the
# screen: a screenshot read with exact matching. Waits up to SECONDS (10)
# for EXPECTED; the last reading otherwise, and the screenshot is kept.
# When it shows EXPECTED, the time (ms) its screenshot was taken goes to
# $work/label_seen_ms.
now_ms() { date +%s%3N; }
read_online_label() {  # read_online_label EXPECTED [SECONDS]
  local reading="" taken
  for _ in $(seq $((${2:-10} * 2))); do
    taken=$(now_ms)
    screenshot "$work/screen.png"
    reading=$("$ocr" recognize --dict "$work/label.txt" --colour '#128' \
      --rect 497,0,607,24 "$work/screen.png" 2>&1 | head -n 1 || true)
    [ "$reading" = "$1" ] && echo "$taken" >"$work/label_seen_ms" && break
    sleep 0.5
  done
  if [ "$reading" != "$1" ]; then
    mkdir -p "$kept" && cp "$work/screen.png" "$kept/online_label.png"
    echo "screenshot kept: $kept/online_label.png" >&2
  fi
  printf '%s' "$reading"
}
kept=${TMPDIR:-/tmp}/kelvane-whole-program

# A first start: the machine is registered and counted online. The store
# shares one line-up.
sql "DELETE FROM yonghu; UPDATE gengxing SET Edition='3.3' WHERE ID=3"
sql "DELETE FROM lineup; INSERT INTO lineup VALUES
     (1, '试炼阵容', '石卫', '赤焰', '', '', '', '', '', '', '紫电', '', '', '', '', '', '1', '')"
start && shown=yes || shown=no
check "first start shows the overlay" yes "$shown"
check "first start greets the new user" 1 "$boxes"
check "one row in the user table" 1 "$(sql 'SELECT COUNT(*) FROM yonghu')"
check "the row names this machine" "$expected_mac" "$(sql 'SELECT MAC FROM yonghu')"
check "its digest" "$(printf '%s' "$expected_mac" | md5sum | cut -c1-32)" "$(sql 'SELECT MD5 FROM yonghu')"
check "online" 1 "$(sql 'SELECT on1 FROM yonghu')"
check "today's date" "$(date +%Y%m%d)" "$(sql 'SELECT sj FROM yonghu')"
check "the overlay shows one user online" "当前在线：1人" "$(read_online_label "当前在线：1人")"

# Another machine comes online: the count follows at the next 12 s tick.
# A third one just after that tick is counted at the tick after it, about
# 12 s later, not sooner: the two readings lie a period apart, give or take
# one reading's time (well under 1.5 s).
sql "INSERT INTO yonghu (MAC, MD5, on1, sj) VALUES ('02-00-00-00-00-01', '', 1, '20260101')"
check "the count refreshes to two users online" "当前在线：2人" \
  "$(read_online_label "当前在线：2人" 16)"
second_seen=$(cat "$work/label_seen_ms" 2>/dev/null || now_ms)
sql "INSERT INTO yonghu (MAC, MD5, on1, sj) VALUES ('02-00-00-00-00-02', '', 1, '20260101')"
check "the count refreshes to three users online" "当前在线：3人" \
  "$(read_online_label "当前在线：3人" 16)"
refresh_ms=$(($(cat "$work/label_seen_ms" 2>/dev/null || echo 0) - second_seen))
check "the next refresh comes no sooner than about 12 s (${refresh_ms} ms)" yes \
  "$([ "$refresh_ms" -ge 10500 ] && echo yes || echo no)"
sql "DELETE FROM yonghu WHERE MAC IN ('02-00-00-00-00-01', '02-00-00-00-00-02')"

# Buying in the practice shop through the program's own hotkeys.
shop_says() { printf '%s\n' "$*" >&3; }
hotkey() {  # held long enough for the 10 ms poll to see it, also past a
  # shop tick's read, which holds up the poll (slow under the sanitizers)
  xdotool keydown "$1"
  sleep 0.6
  xdotool keyup "$1"
}
mark_shop() { shop_seen=$(wc -l <"$work/shop.out"); }
bought_since_mark() {  # the purchases since mark_shop, after SECONDS of quiet
  sleep "$1"
  tail -n +$((shop_seen + 1)) "$work/shop.out" | grep -E '^(bought|reroll)' | paste -sd' ' -
}

# The line-up panel (third top-bar button), its 组合框1, the one line-up.
xdotool mousemove 174 12 click 1
sleep 0.5
xdotool mousemove 180 50 click 1
sleep 0.5
xdotool key Down Return
sleep 0.5
xdotool mousemove 174 12 click 1
sleep 0.5
# F7 ticks the line-up's champions (石卫, 赤焰, 紫电) and buys them alone.
mark_shop
shop_says "shop 墨鸦 - 石卫 - -"
sleep 0.3
hotkey F7
check "F7 buys the chosen line-up's champion" "bought 石卫" "$(bought_since_mark 3)"
hotkey F7
# F6 buys what is ticked: the line-up's champions stay ticked.
mark_shop
shop_says "shop - 赤焰 - 白狐 -"
sleep 0.3
hotkey F6
check "F6 buys a ticked champion" "bought 赤焰" "$(bought_since_mark 3)"
hotkey F6
# F5 buys, then rerolls; rerolls bring nothing wanted.
mark_shop
shop_says "roster 青岚"
shop_says "shop - - 石卫 - -"
sleep 0.3
hotkey F5
check "F5 buys, then rerolls once" "bought 石卫 reroll" "$(bought_since_mark 3)"
hotkey F5
# A tick that began before the key may still end with its buy.
sleep 1
mark_shop
shop_says "shop - - 石卫 - -"
check "off again, F5 buys nothing" "" "$(bought_since_mark 2)"

# The exit button marks the machine offline and ends with 0 after ~4.5 s.
clicked=$(date +%s%3N)
xdotool mousemove 462 12 click 1
wait_end
elapsed=$(($(date +%s%3N) - clicked))
check "exit code" 0 "$code"
check "offline after the exit button" 0 "$(sql 'SELECT on1 FROM yonghu')"
[ "$elapsed" -ge 4500 ] && waited=yes || waited=no
check "the exit waits 4.5 s (took ${elapsed} ms)" yes "$waited"

# A known machine starts without a greeting. Without its glyph dictionary
# the overlay shows and says what is missing.
mv "$run/pzzk.txt" "$work/pzzk.txt"
start && shown=yes || shown=no
check "second start shows the overlay" yes "$shown"
check "no greeting for a known machine" 0 "$boxes"
check "still one row" 1 "$(sql 'SELECT COUNT(*) FROM yonghu')"
check "a missing dictionary is named" 1 "$(grep -c "no glyph dictionary at $run/pzzk.txt" "$work/log")"
kill "$pid"; wait "$pid" 2>/dev/null || true; pid=""
mv "$work/pzzk.txt" "$run/pzzk.txt"

# A newer edition: the message, and the program ends without its overlay.
sql "UPDATE gengxing SET Edition='3.4' WHERE ID=3"
start && shown=yes || shown=no
check "edition 3.4: no overlay" no "$shown"
check "edition 3.4: one message" 1 "$boxes"
wait_end
check "edition 3.4: exit code" 0 "$code"
sql "UPDATE gengxing SET Edition='3.3' WHERE ID=3"

# A store that cannot be reached: the message, and the program ends.
free_port=1  # nothing listens on port 1: the connection is refused at once
KELVANE_STORE_PORT=$free_port start && shown=yes || shown=no
check "unreachable store: no overlay" no "$shown"
check "unreachable store: one message" 1 "$boxes"
wait_end
check "unreachable store: exit code" 0 "$code"

[ "$failures" -eq 0 ] && echo "0 failed" || { echo "$failures failed"; exit 1; }
