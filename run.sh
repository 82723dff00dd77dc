#!/usr/bin/env bash
# Builds Kelvane (Release), brings up the local store, lays out a run
# directory in var/run from sample/ and starts the overlay.
#
#   ./run.sh              the overlay on $DISPLAY; with no display, a short
#                         round on a virtual display with the practice shop
#                         below the overlay, a screenshot in var/ and exit
#   ./run.sh --practice   the practice shop under the overlay on $DISPLAY
#
# Everything it needs is installed by scripts/install-deps.sh; a second run
# reuses the build and the store and starts in seconds.
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD

practice=0
case "${1:-}" in
  "") ;;
  --practice) practice=1 ;;
  *) echo "usage: $0 [--practice]" >&2; exit 2 ;;
esac

say() { printf 'run: %s\n' "$*"; }

./scripts/install-deps.sh run
mkdir -p var
build() {
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVANE_TESTS=OFF &&
    cmake --build build/release --parallel "$(nproc)" --target kelvane kelvane-ocr kelvane-shop
}
if ! build >var/build.log 2>&1; then
  tail -n 40 var/build.log >&2
  echo "run: the build failed; the whole log is var/build.log" >&2
  exit 1
fi
say "built build/release"
./scripts/store.sh up >/dev/null
say "local store up ($(sed -n 's/^port=//p' var/store/client.ini | head -n 1) on 127.0.0.1)"
./scripts/run-dir.sh build/release var/run
say "run directory var/run"

shop=build/release/tools/shop/kelvane-shop

if [ -n "${DISPLAY:-}" ]; then
  if [ "$practice" = 1 ]; then
    "$shop" --roster sample/roster.txt --scenario scripts/practice/opening.txt &
    shop_pid=$!
    trap 'kill "$shop_pid" 2>/dev/null || true' EXIT
    sleep 1
  fi
  say "starting the overlay on $DISPLAY"
  var/run/kelvane
  exit $?
fi

# No display: a virtual one with the practice shop below the overlay.
exec ./scripts/practice-round.sh build/release var/run
