#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and
# UBSan, and runs every test through CTest; then cross-builds the Windows
# programs and tests with mingw-w64 and runs those under Wine, the overlay
# itself and its zip package included. The tests start
# and stop the servers they need (Xvfb, MariaDB) themselves as CTest fixtures.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh test

jobs=$(nproc)

# libFuzzer targets need clang; they are built apart and run from the main
# test tree for a bounded time each.
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DKELVANE_FUZZERS=ON -DKELVANE_TESTS=OFF -DKELVANE_APP=OFF >/dev/null
cmake --build build/fuzz --parallel "$jobs" --target kelvane_fuzzers

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DKELVANE_SANITIZE=ON -DKELVANE_TESTS=ON \
  -DKELVANE_FUZZ_DIR="$PWD/build/fuzz/tests/fuzz" >/dev/null
cmake --build build/test --parallel "$jobs"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build/test --output-on-failure --parallel "$jobs" --timeout 600

# The Windows build (preset windows-cross): kelvane.exe, kelvane-ocr.exe,
# kelvane-glyphs.exe and the tests. The Windows libraries (static Qt, the
# MariaDB client, FreeType) are built once by scripts/mingw-deps.sh into a
# cache outside the clone (about 40 minutes on two cores the first time;
# nothing afterwards). The tests run under Wine in the prefix var/wine,
# made on first use; the window tests bring their own Xvfb and the
# whole-program check its own store, as the Linux tests do. Wine's
# background processes of the prefix end with the tests.
KELVANE_MINGW_PREFIX=$(scripts/mingw-deps.sh)
export KELVANE_MINGW_PREFIX
trap 'scripts/wine-run.sh --stop' EXIT
cmake --preset windows-cross >/dev/null
cmake --build --preset windows-cross --parallel "$jobs"
ctest --preset windows-cross --parallel "$jobs" --timeout 600
