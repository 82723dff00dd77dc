# Warnings and sanitizers shared by every target of the project.
add_library(kelvane_options INTERFACE)
target_compile_options(kelvane_options INTERFACE -Wall -Wextra -Werror)
# GCC 12 at -O3 takes some inlined std::string copies for overlapping ones
# (-Wrestrict) where they are not; the warning stays visible, not fatal.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(kelvane_options INTERFACE -Wno-error=restrict)
endif()

if(KELVANE_SANITIZE)
  target_compile_options(kelvane_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(kelvane_options INTERFACE -fsanitize=address,undefined)
endif()

# kelvane_library(NAME SOURCES... [LINK libs...]) : a static module library
# with its folder's parent on the include path, so headers read "text/gbk.h".
function(kelvane_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC kelvane_options ${ARG_LINK})
endfunction()

# In the fuzzing tree every module is instrumented for coverage, so that the
# fuzzers can steer into the parsers they call.
if(KELVANE_FUZZERS)
  target_compile_options(kelvane_options INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  target_link_options(kelvane_options INTERFACE -fsanitize=address,undefined)
endif()
