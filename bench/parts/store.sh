#!/usr/bin/env bash
# Store load: N simulated machines at once against a local store of its own.
# Called by bench/run.sh with the Release build folder as $1; prints
# "figure NAME VALUE UNIT" lines.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(cd "${1:?usage: bench/parts/store.sh BUILD_DIR}" && pwd)
load=$build/bench/store/kelvane_store_load
if [ ! -x "$load" ]; then
  cmake --build "$build" --target kelvane_store_load >&2
fi

export KELVANE_STORE_DIR=$build/bench/store/server
unset KELVANE_STORE_PORT KELVANE_STORE_DATABASE
"$root/scripts/store.sh" up >&2
trap '"$root/scripts/store.sh" down >&2' EXIT

run() {
  "$load" --client "$KELVANE_STORE_DIR/client.ini" --admin "$KELVANE_STORE_DIR/admin.ini" "$@"
}

exact=1
largest_under_100=0
# The required runs print every figure and must end with exact rows; the
# others only find how far a refresh stays under 100 ms at p99.
for n in 1 10 20 50 100 200 300; do
  status=0
  out=$(run --machines "$n") || status=$?
  case $n in
    50 | 200)
      echo "$out"
      [ "$status" -eq 0 ] || exact=0
      ;;
    *) echo "$out" | grep -F "store_refresh_p99_ms_n$n " || true ;;
  esac
  p99=$(echo "$out" | awk -v name="store_refresh_p99_ms_n$n" '$2 == name { print $3 }')
  if [ -n "$p99" ] && awk -v v="$p99" 'BEGIN { exit !(v < 100) }'; then
    largest_under_100=$n
  fi
done
for n in 50 200; do
  run --machines "$n" --shared-empty || exact=0
done
echo "figure store_refresh_p99_under_100ms_largest_n $largest_under_100 machines"
echo "figure store_rows_exact $exact flag"
