#!/usr/bin/env bash
# Engine figures: recognition of the shop strip with the roster and the
# GB2312 level-1 dictionaries, the item-name region, and Tesseract on the
# same strip (one thread, as ours runs). $1 is the Release build folder.
set -euo pipefail
build=${1:?build folder}
OMP_THREAD_LIMIT=1 "$build/bench/engine/engine_bench" --font /usr/share/fonts/truetype/wqy/wqy-microhei.ttc
