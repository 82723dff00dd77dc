#!/usr/bin/env bash
# Installs the Debian packages Kelvane needs, in two sets:
#
#   scripts/install-deps.sh run    what ./run.sh needs: build the program and
#                                  its tools (with Tesseract and its Chinese
#                                  language and script data and ICU, which
#                                  labelling pictures for a dictionary
#                                  reads with), run the local
#                                  store, the practice round on a virtual
#                                  display
#   scripts/install-deps.sh test   that and what ./test.sh and bench/run.sh
#                                  add: test and benchmark libraries, clang for
#                                  the fuzzers, and the Windows cross build
#                                  with Wine and what
#                                  scripts/mingw-deps.sh builds its libraries
#                                  with
#
# With no argument, both; with --list after the set, its packages are
# printed one a line and nothing is installed. Idempotent: packages already present are left alone,
# and apt is only asked when something is missing.
set -euo pipefail

set_name=${1:-test}
list=${2:-}
case $set_name in
  run | test) ;;
  *) echo "usage: $0 [run|test] [--list]" >&2; exit 2 ;;
esac
case $list in
  "" | --list) ;;
  *) echo "usage: $0 [run|test] [--list]" >&2; exit 2 ;;
esac

packages=(
  # toolchain
  g++ cmake ninja-build pkg-config
  # engine and tools
  zlib1g-dev libpng-dev libfreetype-dev libssl-dev
  # labelling pictures with names (kelvane-ocr label, the glyph studio):
  # the recogniser with its Simplified Chinese language and Han script models
  # and its Traditional Chinese language model, whose reads ICU's
  # transliterator turns into simplified characters
  libtesseract-dev tesseract-ocr-chi-sim tesseract-ocr-script-hans tesseract-ocr-chi-tra
  libicu-dev
  # X11 platform layer
  libx11-dev libxext-dev libxtst-dev libxi-dev xvfb openbox x11-utils
  # store (the local one's certificates are made with openssl)
  libmariadb-dev mariadb-server mariadb-client openssl
  # overlay
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev libqt6svg6 libqt6opengl6-dev
  # the practice round answers the overlay's first-start message box and
  # takes screenshots of the virtual display (xwd, then netpbm to PNG)
  xdotool x11-apps netpbm
  # fonts the practice shop and the overlay draw with
  fonts-wqy-microhei fonts-wqy-zenhei
)
if [ "$set_name" = test ]; then
  packages+=(
    # fuzzers (clang's libFuzzer) and the format check
    clang libclang-rt-14-dev clang-format
    # tests and benchmarks; xmllint checks the forms
    libgtest-dev libgmock-dev libbenchmark-dev libxml2-utils
    # the Windows build: mingw-w64 cross compiler, zlib for it, GoogleTest's
    # sources to build for it, and Wine to run its programs and tests
    g++-mingw-w64-x86-64-posix libz-mingw-w64-dev googletest
    wine64 wine fonts-wine
    # the Windows package (scripts/package.sh) and its check
    zip unzip
    # the Windows build's Qt, MariaDB client and FreeType, which
    # scripts/mingw-deps.sh builds from Debian's source packages
    gcc-mingw-w64-x86-64-posix dpkg-dev xz-utils debian-archive-keyring
  )
fi

if [ "$list" = --list ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
