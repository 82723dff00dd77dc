#!/usr/bin/env bash
# Lays out a run directory for kelvane: the program itself (its folder is the
# run directory), the sample pictures and line-ups, a glyph dictionary made
# from the practice shop's font and size, and a kelvane.ini, readable by its
# owner alone, that points at the local store.
#
#   scripts/run-dir.sh BUILD_DIR RUN_DIR
#
# KELVANE_STORE_DIR   the local store whose client.ini is used (default var/store)
# KELVANE_FONT, KELVANE_PIXEL_SIZE   font and size of the dictionary
#                     (default: the practice shop's, wqy-microhei at 16 px)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:?usage: $0 BUILD_DIR RUN_DIR}
run=${2:?usage: $0 BUILD_DIR RUN_DIR}
store=${KELVANE_STORE_DIR:-$root/var/store}
font=${KELVANE_FONT:-/usr/share/fonts/truetype/wqy/wqy-microhei.ttc}
size=${KELVANE_PIXEL_SIZE:-16}

mkdir -p "$run/lib"
install -m 0755 "$build/src/app/kelvane" "$run/kelvane"
rm -rf "$run/hero" "$run/equipment"
cp -r "$root/sample/hero" "$root/sample/equipment" "$run/"
# Line-ups the player saved stay; the samples are put back when missing.
cp -n "$root/sample/lib/"*.ini "$run/lib/"

"$build/tools/ocr/kelvane-ocr" mkdict --font "$font" --pixel-size "$size" \
  --chars-file "$root/sample/glyphs.txt" -o "$run/pzzk.txt"

[ -f "$store/client.ini" ] || { echo "run-dir: no local store in $store (scripts/store.sh up)" >&2; exit 1; }
(
  umask 077
  {
    cat "$store/client.ini"
    printf '[dictionary]\n'
    printf '# the sample dictionary is not enciphered\n'
    printf 'password=\n'
  } >"$run/kelvane.ini.new"
  mv "$run/kelvane.ini.new" "$run/kelvane.ini"
)
