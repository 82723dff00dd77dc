#!/usr/bin/env bash
# Builds, once, the Windows (x86_64-w64-mingw32) libraries that the cross
# build of the overlay and the store client link, from Debian's own source
# packages of the versions the Linux build uses, and keeps them in a prefix
# outside the clone:
#
#   ${XDG_CACHE_HOME:-$HOME/.cache}/kelvane/mingw-qt<V>-mariadb<M.m>-freetype<V>-<hash>
#
# where <hash> is the start of the SHA-256 of this script: a change to it
# builds a new prefix, and older ones are left alone.
#
#   scripts/mingw-deps.sh      build what is missing (nothing when the prefix
#                              is complete); the one line on standard output
#                              is the prefix: prefix=$(scripts/mingw-deps.sh)
#
# Progress goes to standard error, a line for each stage with its time; the
# stages' own output goes to <prefix>.log beside the prefix. Scratch folders
# (<prefix>.scratch) are removed at the end, also on failure. The prefix is
# complete once its stamp file .complete exists, written last: a failed run
# leaves none and the next run starts again.
#
# KELVANE_MINGW_JOBS   parallel compile jobs (default: nproc)
#
# The prefix holds:
#   Qt 6 qtbase, static: Core, Gui, Widgets and the windows platform plugin,
#     no OpenGL; lib/cmake/Qt6 (Debian's moc, rcc and uic in /usr serve as
#     the host tools: QT_HOST_PATH=/usr). Programs link with -static.
#   MariaDB Connector/C, static (lib/mariadb/libmariadbclient.a,
#     include/mariadb), TLS through Schannel, the authentication plugins
#     built in; lib/cmake/KelvaneMariaDB gives the target
#     Kelvane::MariaDBClient with the system libraries it needs, and
#     lib/pkgconfig/libmariadb.pc says the same to pkg-config.
#   FreeType, static (lib/libfreetype.a, include/freetype2), for the tools
#     that render glyphs; Qt keeps its own copy inside.
#   share/kelvane/toolchain.cmake: the cross toolchain the libraries were
#     built with; it finds packages in the prefix as well as in mingw-w64's
#     own folder.
#
# A cross build finds all of it through Qt's toolchain file, which loads the
# toolchain named to it and adds the prefix to the places packages are
# searched in:
#   cmake ... -DCMAKE_TOOLCHAIN_FILE=<prefix>/lib/cmake/Qt6/qt.toolchain.cmake \
#     -DQT_CHAINLOAD_TOOLCHAIN_FILE=<checkout>/cmake/toolchain-mingw64.cmake
# and pkg-config finds the client with PKG_CONFIG_LIBDIR=<prefix>/lib/pkgconfig.
# The last stage builds a Widgets program that way.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
self=$root/scripts/$(basename "${BASH_SOURCE[0]}")
target=x86_64-w64-mingw32
jobs=${KELVANE_MINGW_JOBS:-$(nproc)}

say() { echo "mingw-deps: $*" >&2; }
die() { say "$*"; exit 1; }

if [ $# -gt 0 ]; then
  echo "usage: $0   (prints the prefix; see the comment at the top)" >&2
  exit 2
fi

# The versions of the Linux build: the installed development packages tell
# them. Missing packages are installed the project's way first.
source_version() { dpkg-query -W -f='${source:Version}' "$1" 2>/dev/null || true; }
need_packages() {
  local p
  for p in qt6-base-dev libmariadb-dev libfreetype-dev dpkg-dev g++-mingw-w64-x86-64-posix \
    libz-mingw-w64-dev cmake ninja-build; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || return 0
  done
  return 1
}
if need_packages; then
  "$root/scripts/install-deps.sh" test >&2
fi
qt_version=$(source_version qt6-base-dev)
mariadb_version=$(source_version libmariadb-dev)
freetype_version=$(source_version libfreetype-dev)
[ -n "$qt_version" ] && [ -n "$mariadb_version" ] && [ -n "$freetype_version" ] ||
  die "qt6-base-dev, libmariadb-dev and libfreetype-dev must be installed"

# Debian version -> upstream version: no epoch, no revision, no +dfsg.
upstream() {
  local v=${1#*:}
  v=${v%-*}
  echo "${v%%[+~]*}"
}
qt_upstream=$(upstream "$qt_version")
mariadb_series=$(upstream "$mariadb_version" | cut -d. -f1,2)
freetype_upstream=$(upstream "$freetype_version")
script_hash=$(sha256sum "$self" | cut -c1-8)

cache=${XDG_CACHE_HOME:-$HOME/.cache}/kelvane
key=mingw-qt$qt_upstream-mariadb$mariadb_series-freetype$freetype_upstream-$script_hash
prefix=$cache/$key
stamp=$prefix/.complete

if [ -f "$stamp" ]; then
  echo "$prefix"
  exit 0
fi

mkdir -p "$cache"
# One build of a prefix at a time; a second caller waits and then finds it.
exec 8>"$prefix.lock"
flock 8
if [ -f "$stamp" ]; then
  echo "$prefix"
  exit 0
fi

log=$prefix.log
scratch=$prefix.scratch
rm -rf "$prefix" "$scratch"
mkdir -p "$prefix" "$scratch"
: >"$log"
# Scratch goes in any case; a prefix without its stamp is of no use.
cleanup() {
  rm -rf "$scratch"
  [ -f "$stamp" ] || rm -rf "$prefix"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

started=$SECONDS
stage_start=$SECONDS
stage_name=
# Runs the rest of the arguments as a stage, output into the log; on failure
# the end of the log goes to standard error. The stage runs in a subshell
# outside any condition, so that its first failing command ends it (bash
# ignores set -e in functions called from a condition).
stage() {
  stage_name=$1
  shift
  stage_start=$SECONDS
  echo "=== $stage_name: $*" >>"$log"
  local status
  set +e
  (
    set -e
    "$@"
  ) >>"$log" 2>&1
  status=$?
  set -e
  if [ "$status" -ne 0 ]; then
    tail -n 40 "$log" >&2
    die "$stage_name failed after $((SECONDS - stage_start)) s (the whole log: $log)"
  fi
}
done_line() { say "$1 in $((SECONDS - stage_start)) s"; }

# Sources -------------------------------------------------------------------
# apt-get runs with a configuration of its own: its own sources list of
# deb-src lines and its own lists and cache under the cache folder; the
# system's apt settings and state are not touched.
apt_dir=$cache/sources/apt
download_dir=$cache/sources/files
mkdir -p "$apt_dir/lists/partial" "$apt_dir/archives/partial" "$download_dir"
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
cat >"$apt_dir/sources.list" <<EOF
deb-src [signed-by=$keyring] http://deb.debian.org/debian bookworm main
deb-src [signed-by=$keyring] http://deb.debian.org/debian bookworm-updates main
deb-src [signed-by=$keyring] http://deb.debian.org/debian-security bookworm-security main
EOF
apt_options=(
  -o "Dir::Etc::SourceList=$apt_dir/sources.list" -o Dir::Etc::SourceParts=/dev/null
  -o "Dir::State=$apt_dir" -o "Dir::State::Lists=$apt_dir/lists"
  -o "Dir::Cache=$apt_dir" -o "Dir::Cache::archives=$apt_dir/archives"
  -o Dir::State::status=/var/lib/dpkg/status
  -o APT::Sandbox::User=root
)

# Downloads source package $1 at version $2 into the download folder; when
# that version is not to be had (a mirror may lack a security update's
# sources), the newest one whose upstream version starts with $3. Prints the
# version it took.
fetch_source() {
  local package=$1 wanted=$2 series=$3 candidates v
  candidates=$( {
    echo "$wanted"
    apt-cache "${apt_options[@]}" showsrc "$package" 2>/dev/null |
      sed -n 's/^Version: //p' | sort -u -r -V |
      while read -r v; do
        case "$(upstream "$v")" in "$series" | "$series".*) echo "$v" ;; esac
      done
  } | awk '!seen[$0]++')
  for v in $candidates; do
    if (cd "$download_dir" && apt-get "${apt_options[@]}" source --download-only "$package=$v") \
      >>"$log" 2>&1; then
      echo "$v"
      return 0
    fi
    echo "(source $package $v cannot be downloaded)" >>"$log"
  done
  echo "no source of $package $series could be downloaded" >>"$log"
  return 1
}

dsc_of() { echo "$download_dir/${1}_${2#*:}.dsc"; }

stage_name="sources fetched"
stage_start=$SECONDS
apt-get "${apt_options[@]}" update >>"$log" 2>&1 || die "apt-get update failed (see $log)"
qt_taken=$(fetch_source qt6-base "$qt_version" "$qt_upstream") ||
  die "no source of qt6-base $qt_upstream (see $log)"
mariadb_taken=$(fetch_source mariadb "$mariadb_version" "$mariadb_series") ||
  die "no source of mariadb $mariadb_series (see $log)"
freetype_taken=$(fetch_source freetype "$freetype_version" "$freetype_upstream") ||
  die "no source of freetype $freetype_upstream (see $log)"
done_line "sources fetched (qt6-base $qt_taken, mariadb $mariadb_taken, freetype $freetype_taken)"

unpack() {
  dpkg-source -x "$(dsc_of qt6-base "$qt_taken")" "$scratch/qtbase"
  dpkg-source -x "$(dsc_of mariadb "$mariadb_taken")" "$scratch/mariadb"
  dpkg-source -x "$(dsc_of freetype "$freetype_taken")" "$scratch/freetype"
}
stage "sources unpacked" unpack
done_line "sources unpacked"

# Toolchain -------------------------------------------------------------------
mkdir -p "$prefix/share/kelvane"
toolchain=$prefix/share/kelvane/toolchain.cmake
cat >"$toolchain" <<EOF
# The cross toolchain the libraries of this prefix were built with.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $target-gcc-posix)
set(CMAKE_CXX_COMPILER $target-g++-posix)
set(CMAKE_RC_COMPILER $target-windres)
get_filename_component(kelvane_mingw_prefix "\${CMAKE_CURRENT_LIST_DIR}/../.." ABSOLUTE)
set(CMAKE_FIND_ROOT_PATH "\${kelvane_mingw_prefix}" /usr/$target)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ZLIB_USE_STATIC_LIBS ON)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
EOF
cross=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF)

# FreeType ------------------------------------------------------------------
# Only what glyph rendering of TrueType and OpenType fonts needs: no PNG,
# HarfBuzz, bzip2 or Brotli, and no gzip-packed fonts: without a zlib to use,
# FreeType builds its own copy in, and some of that copy's functions clash
# with mingw-w64's libz.a in programs that link both.
build_freetype() {
  sed -i 's|^#define FT_CONFIG_OPTION_USE_ZLIB$|/* no FT_CONFIG_OPTION_USE_ZLIB */|' \
    "$scratch/freetype/include/freetype/config/ftoption.h"
  grep -q '^/\* no FT_CONFIG_OPTION_USE_ZLIB' "$scratch/freetype/include/freetype/config/ftoption.h"
  cmake -S "$scratch/freetype" -B "$scratch/freetype-build" "${cross[@]}" \
    -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
  cmake --build "$scratch/freetype-build" --parallel "$jobs"
  cmake --install "$scratch/freetype-build"
}
stage "freetype built" build_freetype
done_line "freetype built"

# MariaDB Connector/C -----------------------------------------------------------
# Only the static client library and its headers. The plugins that other
# builds load from DLLs at run time are built in (authentication: native
# password, caching_sha2 and sha256 password, ed25519; the socket, named pipe
# and shared memory transports) or left out (dialog, cleartext, old password,
# GSSAPI, replication, remote I/O). Compression takes mingw-w64's zlib.
# Windows 7 is the oldest target: with mingw-w64's default of Windows 10 the
# certificate chain engine gets the larger CERT_CHAIN_ENGINE_CONFIG of
# Windows 8, which Wine refuses, so no server certificate could be checked
# against a CA file under Wine.
build_mariadb() {
  local src=$scratch/mariadb/libmariadb build=$scratch/mariadb-build
  cmake -S "$src" -B "$build" "${cross[@]}" -DCMAKE_C_FLAGS=-D_WIN32_WINNT=0x0601 \
    -DWITH_SSL=SCHANNEL -DWITH_EXTERNAL_ZLIB=ON -DWITH_UNIT_TESTS=OFF -DWITH_CURL=OFF \
    -DWITH_DOCS=OFF -DWITH_ICONV=OFF -DWITH_MYSQLCOMPAT=OFF \
    -DCLIENT_PLUGIN_MYSQL_NATIVE_PASSWORD=STATIC \
    -DCLIENT_PLUGIN_CACHING_SHA2_PASSWORD=STATIC \
    -DCLIENT_PLUGIN_SHA256_PASSWORD=STATIC \
    -DCLIENT_PLUGIN_CLIENT_ED25519=STATIC \
    -DCLIENT_PLUGIN_PVIO_SOCKET=STATIC -DCLIENT_PLUGIN_PVIO_NPIPE=STATIC \
    -DCLIENT_PLUGIN_PVIO_SHMEM=STATIC \
    -DCLIENT_PLUGIN_DIALOG=OFF -DCLIENT_PLUGIN_MYSQL_CLEAR_PASSWORD=OFF \
    -DCLIENT_PLUGIN_MYSQL_OLD_PASSWORD=OFF -DCLIENT_PLUGIN_AUTH_GSSAPI_CLIENT=OFF \
    -DCLIENT_PLUGIN_REPLICATION=OFF -DCLIENT_PLUGIN_REMOTE_IO=OFF
  cmake --build "$build" --parallel "$jobs" --target mariadbclient
  cmake --install "$build" --component Development

  local libs="ws2_32 advapi32 shlwapi crypt32 secur32 bcrypt"
  mkdir -p "$prefix/lib/cmake/KelvaneMariaDB" "$prefix/lib/pkgconfig"
  cat >"$prefix/lib/cmake/KelvaneMariaDB/KelvaneMariaDBConfig.cmake" <<EOF
# MariaDB Connector/C $mariadb_taken for Windows, static, TLS through
# Schannel: the target Kelvane::MariaDBClient (#include <mysql.h>).
include(CMakeFindDependencyMacro)
set(ZLIB_USE_STATIC_LIBS ON)
find_dependency(ZLIB)
get_filename_component(_kelvane_mariadb_prefix "\${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
if(NOT TARGET Kelvane::MariaDBClient)
  add_library(Kelvane::MariaDBClient STATIC IMPORTED)
  set_target_properties(Kelvane::MariaDBClient PROPERTIES
    IMPORTED_LOCATION "\${_kelvane_mariadb_prefix}/lib/mariadb/libmariadbclient.a"
    INTERFACE_INCLUDE_DIRECTORIES "\${_kelvane_mariadb_prefix}/include/mariadb"
    INTERFACE_LINK_LIBRARIES "ZLIB::ZLIB;${libs// /;}")
endif()
unset(_kelvane_mariadb_prefix)
EOF
  # zlib by its file name: CMake's pkg-config module would turn -lz into the
  # import library of zlib1.dll.
  cat >"$prefix/lib/pkgconfig/libmariadb.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib/mariadb
includedir=\${prefix}/include/mariadb

Name: libmariadb
Description: MariaDB Connector/C for Windows, static, TLS through Schannel
Version: $(upstream "$mariadb_taken")
Cflags: -I\${includedir}
Libs: -L\${libdir} -lmariadbclient -l:libz.a $(printf -- '-l%s ' $libs)
EOF
}
stage "mariadb-connector built" build_mariadb
done_line "mariadb-connector built"

# Whether the program $1 imports only DLLs that Windows brings: none of the
# toolchain's runtime (libgcc_s, libstdc++, libwinpthread), zlib1, Qt,
# FreeType or the MariaDB client.
imports_only_system_dlls() {
  local foreign
  foreign=$($target-objdump -p "$1" | sed -n 's/.*DLL Name: //p' |
    grep -i -E '^(lib.*|qt6.*|zlib.*|.*freetype.*|.*mariadb.*)\.dll$' || true)
  if [ -n "$foreign" ]; then
    echo "$1 imports" $foreign
    return 1
  fi
}

# Programs that call the client and FreeType link the way the project's
# build finds them: the client through the target and through pkg-config,
# FreeType through CMake's FindFreetype, beside mingw-w64's zlib as the
# project's programs have it. Each is one .exe without DLLs of its own.
check_libraries() {
  local dir=$scratch/library-check
  mkdir -p "$dir"
  cat >"$dir/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.16)
project(library_check C)
find_package(KelvaneMariaDB CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_search_module(MARIADB REQUIRED IMPORTED_TARGET libmariadb)
find_package(Freetype REQUIRED)
find_package(ZLIB REQUIRED)
add_executable(mariadb-target mariadb.c)
target_link_libraries(mariadb-target PRIVATE Kelvane::MariaDBClient)
add_executable(mariadb-pkgconfig mariadb.c)
target_link_libraries(mariadb-pkgconfig PRIVATE PkgConfig::MARIADB)
add_executable(freetype freetype.c)
target_link_libraries(freetype PRIVATE Freetype::Freetype ZLIB::ZLIB)
EOF
  cat >"$dir/mariadb.c" <<'EOF'
#include <mysql.h>
#include <stdio.h>
int main(void) {
  MYSQL *connection = mysql_init(NULL);
  if (!connection) return 2;
  if (mysql_real_connect(connection, "127.0.0.1", "nobody", "", NULL, 1, NULL, 0)) return 3;
  printf("%u %s\n", mysql_errno(connection), mysql_error(connection));
  mysql_close(connection);
  return 0;
}
EOF
  cat >"$dir/freetype.c" <<'EOF'
#include <ft2build.h>
#include FT_FREETYPE_H
#include <zlib.h>
int main(int argc, char **argv) {
  FT_Library library;
  FT_Face face;
  if (crc32_combine(crc32(0, NULL, 0), 0, 0) != 0) return 4;
  if (FT_Init_FreeType(&library)) return 2;
  if (argc > 1 && FT_New_Face(library, argv[1], 0, &face) == 0) {
    FT_Set_Pixel_Sizes(face, 0, 16);
    return FT_Load_Char(face, 0x5728, FT_LOAD_RENDER) ? 3 : 0;
  }
  return FT_Done_FreeType(library);
}
EOF
  PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig cmake -S "$dir" -B "$dir/build" "${cross[@]}"
  cmake --build "$dir/build"
  local program
  for program in mariadb-target mariadb-pkgconfig freetype; do
    imports_only_system_dlls "$dir/build/$program.exe" || return 1
  done
}
stage "libraries checked" check_libraries
done_line "libraries checked"

# Qt ------------------------------------------------------------------------
# qtbase with Core, Gui, Widgets and the windows platform plugin. OpenGL goes
# through INPUT_opengl (the FEATURE_opengl switches fail); tablet events go
# because Debian's source drops wintab and mingw-w64 has no wintab.h;
# Direct2D stays (without it the windows plugin does not link). zlib, libpng,
# FreeType, HarfBuzz and PCRE2 are Qt's own copies.
configure_qt() {
  cmake -S "$scratch/qtbase" -B "$scratch/qtbase-build" "${cross[@]}" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_QMAKE_TARGET_MKSPEC=win32-g++ \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DQT_BUILD_MANUAL_TESTS=OFF -DQT_BUILD_TOOLS_WHEN_CROSSCOMPILING=OFF \
    -DINPUT_opengl=no -DFEATURE_vulkan=OFF -DFEATURE_tabletevent=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_freetype=OFF \
    -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF \
    -DFEATURE_system_doubleconversion=OFF -DFEATURE_system_libb2=OFF \
    -DFEATURE_zstd=OFF -DFEATURE_icu=OFF \
    -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF \
    -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_testlib=OFF \
    -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF
}
stage "qtbase configured" configure_qt
done_line "qtbase configured"
stage "qtbase built" cmake --build "$scratch/qtbase-build" --parallel "$jobs"
done_line "qtbase built"
stage "qtbase installed" cmake --install "$scratch/qtbase-build"
done_line "qtbase installed"

# A Widgets program builds the way the project's cross build is to find Qt:
# Qt's toolchain file, which loads the toolchain given to it and adds the
# prefix; the windows platform plugin and the default style come in by
# themselves.
check_qt() {
  local dir=$scratch/qt-check
  mkdir -p "$dir"
  cat >"$dir/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.21)
project(qt_check CXX)
find_package(Qt6 REQUIRED COMPONENTS Widgets)
add_executable(qt-check WIN32 main.cpp)
target_link_libraries(qt-check PRIVATE Qt6::Widgets)
EOF
  cat >"$dir/main.cpp" <<'EOF'
#include <QApplication>
#include <QLabel>
#include <QTimer>
int main(int argc, char **argv) {
  QApplication application(argc, argv);
  QLabel label(QStringLiteral("Qt"));
  label.show();
  QTimer::singleShot(100, &application, &QApplication::quit);
  return application.exec();
}
EOF
  cmake -S "$dir" -B "$dir/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$prefix/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$toolchain"
  cmake --build "$dir/build"
  # (grep reads to the end: with -q, nm would end on a broken pipe.)
  if ! $target-nm "$dir/build/qt-check.exe" | grep qt_static_plugin_QWindowsIntegrationPlugin \
    >/dev/null; then
    echo "qt-check.exe has no windows platform plugin"
    return 1
  fi
  imports_only_system_dlls "$dir/build/qt-check.exe"
}
stage "qtbase checked" check_qt
done_line "qtbase checked"

cat >"$stamp" <<EOF
qt6-base $qt_taken
mariadb $mariadb_taken
freetype $freetype_taken
EOF
say "done in $((SECONDS - started)) s: $prefix ($(du -sh "$prefix" | cut -f1))"
echo "$prefix"
