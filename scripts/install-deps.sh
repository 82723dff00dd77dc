#!/usr/bin/env bash
# Installs the Debian packages Kelvane needs to build, test and run.
# Idempotent: packages already present are left alone, and apt is only asked
# when something is missing.
set -euo pipefail

packages=(
  # toolchain
  g++ cmake ninja-build pkg-config clang libclang-rt-14-dev clang-format
  # engine and tools
  zlib1g-dev libpng-dev libfreetype-dev libssl-dev
  # X11 platform layer
  libx11-dev libxext-dev libxtst-dev xvfb openbox x11-utils
  # store
  libmariadb-dev mariadb-server mariadb-client
  # overlay
  qt6-base-dev qt6-tools-dev qt6-multimedia-dev libqt6svg6 libxml2-utils
  libqt6opengl6-dev
  # benchmarks of the overlay answer its first-start message box
  xdotool
  # screenshots of the virtual display (xwd, then netpbm to PNG)
  x11-apps netpbm
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  libtesseract-dev tesseract-ocr-chi-sim
  # fonts the practice shop and the sample dictionary are drawn with
  fonts-wqy-microhei fonts-wqy-zenhei
  # the Windows build: mingw-w64 cross compiler, zlib for it, GoogleTest's
  # sources to build for it, and Wine to run its programs and tests
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev googletest
  wine64 wine fonts-wine
)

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
