# Cross-compiles the Windows build on Linux with mingw-w64 (posix threads),
# linked fully static so that the .exe files need no DLLs of the toolchain.
# Programs are run through scripts/wine-run.sh, so CTest and test discovery
# work in the cross tree as they do in a native one.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_prefix x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_prefix}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_prefix}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_prefix}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${mingw_prefix})

# The Windows libraries that scripts/mingw-deps.sh builds (Qt, the MariaDB
# client, FreeType) live in a prefix outside the clone, which the script
# prints; it comes in as KELVANE_MINGW_PREFIX (a cache variable, or the
# environment's on the first run). Debian's moc, rcc and uic serve as Qt's
# host tools.
if(NOT KELVANE_MINGW_PREFIX AND DEFINED ENV{KELVANE_MINGW_PREFIX})
  set(KELVANE_MINGW_PREFIX "$ENV{KELVANE_MINGW_PREFIX}" CACHE PATH
      "Prefix of the Windows libraries built by scripts/mingw-deps.sh")
endif()
if(KELVANE_MINGW_PREFIX)
  list(PREPEND CMAKE_FIND_ROOT_PATH ${KELVANE_MINGW_PREFIX})
  set(QT_HOST_PATH /usr CACHE PATH "Qt's host tools")
  set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "Qt's host tools' packages")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KELVANE_MINGW_PREFIX)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static zlib rather than the import library of zlib1.dll.
set(ZLIB_USE_STATIC_LIBS ON)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh)
