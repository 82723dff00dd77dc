#!/usr/bin/env bash
# Lays out a run directory for kelvane: the program itself (its folder is the
# run directory), the sample pictures and line-ups, a glyph dictionary
# learned from the practice shop's screen (scripts/learn-dictionary.sh), and
# a kelvane.ini, readable by its owner alone, that points at the local store.
#
#   scripts/run-dir.sh BUILD_DIR RUN_DIR
#
# KELVANE_STORE_DIR   the local store whose client.ini is used (default var/store)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:?usage: $0 BUILD_DIR RUN_DIR}
run=${2:?usage: $0 BUILD_DIR RUN_DIR}
store=${KELVANE_STORE_DIR:-$root/var/store}

mkdir -p "$run/lib"
install -m 0755 "$build/src/app/kelvane" "$run/kelvane"
rm -rf "$run/hero" "$run/equipment"
cp -r "$root/sample/hero" "$root/sample/equipment" "$run/"
# Line-ups the player saved stay; the samples are put back when missing.
cp -n "$root/sample/lib/"*.ini "$run/lib/"

"$root/scripts/learn-dictionary.sh" "$build" "$run/pzzk.txt" >/dev/null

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
