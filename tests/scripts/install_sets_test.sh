#!/usr/bin/env bash
# The two package sets of scripts/install-deps.sh: running the program pulls
# in nothing that only tests, benchmarks or the Windows build use, and the
# test set holds all of the run set. Labelling (Tesseract, its Chinese
# language and script data, and ICU) is part of making a dictionary, so running installs it.
set -uo pipefail
script=$(dirname "$0")/../../scripts/install-deps.sh
run=$("$script" run --list) || { echo "FAIL: run --list"; exit 1; }
test=$("$script" test --list) || { echo "FAIL: test --list"; exit 1; }
failures=0
for only_tests in clang libclang-rt-14-dev clang-format libgtest-dev libgmock-dev googletest \
  libbenchmark-dev g++-mingw-w64-x86-64-posix \
  libz-mingw-w64-dev wine wine64 fonts-wine libxml2-utils; do
  if grep -qxF -- "$only_tests" <<<"$run"; then
    echo "FAIL: the run set installs $only_tests"
    failures=$((failures + 1))
  fi
  grep -qxF -- "$only_tests" <<<"$test" || { echo "FAIL: the test set lacks $only_tests"; failures=$((failures + 1)); }
done
for to_run in libtesseract-dev tesseract-ocr-chi-sim tesseract-ocr-script-hans tesseract-ocr-chi-tra libicu-dev; do
  grep -qxF -- "$to_run" <<<"$run" || { echo "FAIL: the run set lacks $to_run"; failures=$((failures + 1)); }
done
while read -r package; do
  grep -qxF -- "$package" <<<"$test" || { echo "FAIL: the test set lacks $package of the run set"; failures=$((failures + 1)); }
done <<<"$run"
"$script" everything --list >/dev/null 2>&1 && { echo "FAIL: an unknown set was taken"; failures=$((failures + 1)); }
[ "$failures" -eq 0 ] || exit 1
echo "ok: $(wc -l <<<"$run") packages to run, $(wc -l <<<"$test") to test"
