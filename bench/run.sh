#!/usr/bin/env bash
# Builds the benchmarks once in Release (build/bench) and runs every part in
# bench/parts/ in name order; each prints "figure NAME VALUE UNIT" lines.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/bench"

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKELVANE_BENCH=ON -DKELVANE_TESTS=OFF >&2
cmake --build "$build" --parallel 2 >&2

status=0
for part in "$root"/bench/parts/*.sh; do
  [ -x "$part" ] || continue
  if ! "$part" "$build"; then
    echo "bench: $(basename "$part") failed" >&2
    status=1
  fi
done
exit $status
