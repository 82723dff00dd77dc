#!/usr/bin/env bash
# Learned dictionaries on the practice shop's game-style strip: exact reads
# of 20 unseen shops against the number of shops learned from, a font-made
# dictionary on the same shops, and the speed of learning and of reading
# with every variant. $1 is the Release build folder.
set -euo pipefail
build=${1:?build folder}
"$build/bench/learning/learning_bench"
"$build/bench/learning/subpixel_bench"
