#!/usr/bin/env bash
# Builds the benchmarks once in Release (build/bench) and runs every part in
# bench/parts/ in name order; each prints "figure NAME VALUE UNIT" lines.
# The parts' own comparisons come from the same run (XGetImage over MIT-SHM
# in capture, Tesseract over ours in engine); at the end, each figure with a
# goal in bench/goals.txt gets "figure NAME_vs_goal RATIO x", 1 or more when
# the goal is reached. Exit 1 when a part failed or a goal's figure is missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/bench"

"$root/scripts/install-deps.sh" test
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKELVANE_BENCH=ON -DKELVANE_TESTS=OFF >&2
cmake --build "$build" --parallel 2 >&2

figures=$(mktemp)
trap 'rm -f "$figures"' EXIT
status=0
for part in "$root"/bench/parts/*.sh; do
  [ -x "$part" ] || continue
  # Lines are shown as they come and kept for the goals.
  if ! "$part" "$build" | tee -a "$figures"; then
    echo "bench: $(basename "$part") failed" >&2
    status=1
  fi
done

while read -r name kind goal; do
  case $name in '' | '#'*) continue ;; esac
  value=$(awk -v n="$name" '$1 == "figure" && $2 == n { v = $3 } END { print v }' "$figures")
  if [ -z "$value" ]; then
    echo "bench: no figure $name for its goal" >&2
    status=1
    continue
  fi
  awk -v n="$name" -v k="$kind" -v g="$goal" -v v="$value" 'BEGIN {
    r = k == "at-most" ? (v > 0 ? g / v : 1e9) : v / g
    printf "figure %s_vs_goal %.2f x\n", n, r
  }'
done <"$root/bench/goals.txt"
exit $status
