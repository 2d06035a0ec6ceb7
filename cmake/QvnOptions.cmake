# SPDX-License-Identifier: MIT
# Every build option of the project, in one place.

option(QVN_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(QVN_FUZZ "Build the fuzz targets with clang's libFuzzer (needs clang)" OFF)
option(QVN_BENCH "Build the Google Benchmark programs under bench/" OFF)
option(QVN_WERROR "Treat warnings as errors" OFF)
set(QVN_MODULES "" CACHE STRING
    "Semicolon list of top-level folders to build (empty: all). Handy while working on one module.")

find_program(QVN_CCACHE ccache)
if(QVN_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${QVN_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${QVN_CCACHE})
endif()

# Linking some 330 test and tool programs is a large part of a clean build: use mold where it
# is installed, lld otherwise, the system linker last. QVN_LINKER overrides the choice
# ("mold", "lld", "bfd", or "default" for the compiler's own).
set(QVN_LINKER "" CACHE STRING "Linker for -fuse-ld (empty: mold, else lld, else the default)")
if(QVN_LINKER STREQUAL "")
  find_program(QVN_MOLD mold)
  find_program(QVN_LLD ld.lld)
  if(QVN_MOLD)
    set(_qvn_linker mold)
  elseif(QVN_LLD)
    set(_qvn_linker lld)
  else()
    set(_qvn_linker default)
  endif()
else()
  set(_qvn_linker ${QVN_LINKER})
endif()
if(NOT _qvn_linker STREQUAL "default")
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=${_qvn_linker}" QVN_HAVE_LINKER_${_qvn_linker})
  if(QVN_HAVE_LINKER_${_qvn_linker})
    add_link_options(-fuse-ld=${_qvn_linker})
    message(STATUS "Linking with ${_qvn_linker}")
  else()
    message(STATUS "Linker ${_qvn_linker} does not work here; using the default")
  endif()
endif()

add_compile_options(-Wall -Wextra -Wno-unused-parameter)
if(QVN_WERROR)
  add_compile_options(-Werror)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC 12 takes the empty branch of a std::optional<QString> moved or copied through
    # inlined Qt header code for a read of uninitialised memory (GCC bug 80635, optimised
    # builds only); the warning stays, it just does not stop the build.
    add_compile_options(-Wno-error=maybe-uninitialized)
  endif()
endif()
add_compile_definitions(QT_NO_FOREACH)

# Debug info names paths relative to the source root, so that ccache (with base_dir set to a
# folder above the clones) shares objects between clones and CI's fresh checkouts.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options(-fdebug-prefix-map=${CMAKE_SOURCE_DIR}=.)
endif()

if(QVN_SANITIZE)
  # vptr and function checks misfire across the uninstrumented Qt libraries.
  set(_qvn_san -fsanitize=address,undefined -fno-sanitize=vptr -fno-sanitize-recover=undefined
      -fno-omit-frame-pointer)
  add_compile_options(${_qvn_san})
  add_link_options(${_qvn_san})
endif()

if(QVN_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QVN_FUZZ needs clang (use the 'fuzz' preset)")
  endif()
  # vptr and function checks misfire across the uninstrumented Qt libraries; clang 14 also
  # cannot emit the function check's prologue data for coroutines under sanitizer coverage
  # ("Cannot represent a difference across sections", e.g. core/realtimehooks.cpp).
  set(_qvn_fuzz_san -fsanitize=address,undefined -fno-sanitize=vptr,function)
  add_compile_options(-fsanitize=fuzzer-no-link ${_qvn_fuzz_san})
  add_link_options(${_qvn_fuzz_san})
  # `cmake --build --preset fuzz` builds this target: the fuzz targets and what they link.
  add_custom_target(fuzzers)
endif()
