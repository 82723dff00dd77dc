#!/usr/bin/env bash
# The Windows package as a player gets it: scripts/package.sh writes the zip,
# which holds the three programs, the sample folders, a kelvane.ini template
# without passwords and the README; unpacked into the Wine prefix's C: drive,
# in a folder with a Chinese name, kelvane.exe starts from there with the
# store given by environment and greets the new user.
#
#   package_windows.sh WINE_RUNNER BUILD_DIR STORE_DIR XVFB_STATE
set -euo pipefail
runner=$1
build=$2
store=$3
state=$4
root=$(cd "$(dirname "$0")/../.." && pwd)
DISPLAY=$(sed -n 's/^display=//p' "$state")
export DISPLAY KELVANE_XVFB_STATE=$state
export LC_ALL=C.UTF-8

work=$(mktemp -d)
prefix=${KELVANE_WINEPREFIX:-$root/var/wine}
unpacked=$prefix/drive_c/游戏工具
cleanup() {
  stop_programs
  rm -rf "$work" "$unpacked"
}
trap cleanup EXIT
# shellcheck source=../support/whole_program.sh
. "$root/tests/support/whole_program.sh"

zip_file=$("$root/scripts/package.sh" windows "$build")
version=$(sed -n 's/^project(Kelvane VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
check "the zip's name" "kelvane-$version-windows-x64.zip" "$(basename "$zip_file")"
listing=$(unzip -Z1 "$zip_file")
for entry in kelvane.exe kelvane-ocr.exe kelvane-glyphs.exe kelvane.ini README.txt hero/ equipment/ lib/; do
  check "the zip holds $entry" 1 "$(grep -cxF "kelvane-$version/$entry" <<<"$listing")"
done
check "the zip holds the sample pictures" yes \
  "$(grep -q "kelvane-$version/hero/赤焰.png" <<<"$listing" && echo yes || echo no)"
template=$(unzip -p "$zip_file" "kelvane-$version/kelvane.ini" | tr -d '\r')
check "the template sets no password" "password= password=" \
  "$(grep '^password' <<<"$template" | paste -sd' ' -)"

rm -rf "$unpacked"
mkdir -p "$unpacked"
unzip -q "$zip_file" -d "$unpacked"
folder=$unpacked/kelvane-$version
# The player's settings: the store by environment, its CA beside the program.
cp "$store/tls/ca.pem" "$folder/ca.pem"
setting() { sed -n "s/^$1=//p" "$store/client.ini" | head -n 1; }
# (localhost, as its certificate names it: Wine's check of a server's name
# ignores the certificate's IP addresses)
export KELVANE_STORE_HOST=localhost KELVANE_STORE_PORT=$(setting port) \
  KELVANE_STORE_USER=$(setting user) KELVANE_STORE_PASSWORD=$(setting password) \
  KELVANE_STORE_TLS_CA=ca.pem
launch=("$runner" "$folder/kelvane.exe")
start_tries=400

sql "DELETE FROM yonghu; UPDATE gengxing SET Edition='3.3' WHERE ID=3"
start && shown=yes || shown=no
check "the unpacked program shows its overlay" yes "$shown"
check "it greets the new user" 1 "$boxes"
check "its machine is registered" 1 "$(sql 'SELECT COUNT(*) FROM yonghu')"
kill "$pid"; wait "$pid" 2>/dev/null || true; pid=""

[ "$failures" -eq 0 ] && echo "0 failed" || { echo "$failures failed"; exit 1; }
