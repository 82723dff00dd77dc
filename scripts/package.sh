#!/usr/bin/env bash
# Packs what a player installs.
#
#   scripts/package.sh windows [BUILD_DIR]
#
# writes dist/kelvane-VERSION-windows-x64.zip from the cross build
# (BUILD_DIR, default build/windows): one folder, kelvane-VERSION, with
# kelvane.exe, kelvane-ocr.exe and kelvane-glyphs.exe, the sample pictures
# (hero\, equipment\) and line-ups (lib\), a kelvane.ini template with
# comments and no passwords, and a short README in English and Chinese.
# Text files get Windows line ends. The zip is made anew; its path is the one
# line printed.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
usage() { echo "usage: $0 windows [BUILD_DIR]" >&2; exit 2; }
[ "${1:-}" = windows ] || usage
build=${2:-$root/build/windows}
[ $# -le 2 ] || usage

version=$(sed -n 's/^project(Kelvane VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
[ -n "$version" ] || { echo "package: no version in CMakeLists.txt" >&2; exit 1; }
programs=(src/app/kelvane.exe tools/ocr/kelvane-ocr.exe tools/glyphs/kelvane-glyphs.exe)
for program in "${programs[@]}"; do
  [ -f "$build/$program" ] || {
    echo "package: $build/$program is missing (cmake --build --preset windows-cross)" >&2
    exit 1
  }
done

name=kelvane-$version
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
folder=$work/$name
mkdir -p "$folder"
# Without their symbol tables, the programs are half the size.
for program in "${programs[@]}"; do
  x86_64-w64-mingw32-strip -o "$folder/$(basename "$program")" "$build/$program"
done
cp -r "$root/sample/hero" "$root/sample/equipment" "$root/sample/lib" "$folder/"
# Windows line ends for what a player opens in Notepad.
for text in kelvane.ini README.txt; do
  sed 's/$/\r/' "$root/packaging/windows/$text" >"$folder/$text"
done

mkdir -p "$root/dist"
zip_file=$root/dist/$name-windows-x64.zip
rm -f "$zip_file"
# Names in the zip are UTF-8 (zip marks them so); times are the files'.
(cd "$work" && zip -q -r -X "$zip_file" "$name")
echo "$zip_file"
