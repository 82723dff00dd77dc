#!/usr/bin/env bash
# Labelling shops with the sample run directory's names: lines found, named
# right, wrong and refused, names missing from the roster refused, and the
# time per shop, on practice-shop and Qt-painted shops. $1 is the Release
# build folder.
set -euo pipefail
build=${1:?build folder}
OMP_THREAD_LIMIT=1 "$build/bench/label/label_bench"
