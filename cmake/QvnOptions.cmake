# SPDX-License-Identifier: MIT
# Every build option of the project, in one place.

option(QVN_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(QVN_FUZZ "Build the fuzz targets with clang's libFuzzer (needs clang)" OFF)
option(QVN_BENCH "Build the Google Benchmark programs under bench/" OFF)
option(QVN_WERROR "Treat warnings as errors" OFF)
set(QVN_MODULES "" CACHE STRING
    "Semicolon list of top-level folders to build (empty: all). Handy while working on one module.")

option(QVN_PCH "Compile <QtTest> and the common Qt headers once per flavour and let every compile reuse them" ON)
# What the compiler names a precompiled header beside its header (and looks for there).
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(QVN_PCH_SUFFIX pch)
else()
  set(QVN_PCH_SUFFIX gch)
endif()

find_program(QVN_CCACHE ccache)
if(QVN_CCACHE)
  if(QVN_PCH)
    # ccache caches a compile that uses a precompiled header only when told that it need not
    # look for __TIME__ and friends or #defines hidden in the header (it cannot see into it);
    # it hashes the checksum file written beside the header instead of the header itself.
    set(_qvn_launcher env CCACHE_SLOPPINESS=pch_defines,time_macros CCACHE_PCH_EXTSUM=true ${QVN_CCACHE})
  else()
    set(_qvn_launcher ${QVN_CCACHE})
  endif()
  set(CMAKE_C_COMPILER_LAUNCHER ${_qvn_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_qvn_launcher})
endif()

# Linking the ASan test and tool programs is a large part of a clean build, and the system's
# bfd linker is the slowest there is: QVN_LINKER=auto links with mold where it is installed, lld
# otherwise, the compiler's default last. A named linker (mold, lld, gold, bfd) is used or
# configure fails, so a comparison never measures a silent fallback; "default" passes no
# -fuse-ld. Only link options change: every object stays the same whichever linker is chosen.
set(QVN_LINKER auto CACHE STRING "Linker: auto (mold, else lld, else default), mold, lld, gold, bfd or default")
set_property(CACHE QVN_LINKER PROPERTY STRINGS auto mold lld gold bfd default)
if(QVN_LINKER STREQUAL "")
  set_property(CACHE QVN_LINKER PROPERTY VALUE auto)  # the empty value older trees cached
endif()
include(CheckLinkerFlag)
# Sets <out> to whether the compiler links a program with -fuse-ld=<linker>. The program is
# looked for first, so a linker installed after a failed check is tried again.
function(_qvn_linker_works linker out)
  set(program ${linker})
  if(NOT linker STREQUAL "mold")
    set(program ld.${linker})
  endif()
  find_program(QVN_LINKER_PROGRAM_${linker} ${program})
  if(NOT QVN_LINKER_PROGRAM_${linker})
    set(${out} OFF PARENT_SCOPE)
    return()
  endif()
  check_linker_flag(CXX "-fuse-ld=${linker}" QVN_HAVE_LINKER_${linker})
  set(${out} ${QVN_HAVE_LINKER_${linker}} PARENT_SCOPE)
endfunction()
if(QVN_LINKER STREQUAL "auto")
  set(QVN_LINKER_USED default)
  foreach(candidate IN ITEMS mold lld)
    _qvn_linker_works(${candidate} works)
    if(works)
      set(QVN_LINKER_USED ${candidate})
      break()
    endif()
  endforeach()
elseif(QVN_LINKER MATCHES "^(mold|lld|gold|bfd)$")
  _qvn_linker_works(${QVN_LINKER} works)
  if(NOT works)
    message(FATAL_ERROR "QVN_LINKER=${QVN_LINKER}, but the compiler cannot link with it here")
  endif()
  set(QVN_LINKER_USED ${QVN_LINKER})
elseif(QVN_LINKER STREQUAL "default")
  set(QVN_LINKER_USED default)
else()
  message(FATAL_ERROR "QVN_LINKER=${QVN_LINKER}: use auto, mold, lld, gold, bfd or default")
endif()
if(NOT QVN_LINKER_USED STREQUAL "default")
  add_link_options(-fuse-ld=${QVN_LINKER_USED})
endif()
# Each test program carries the line tables of every library it links; compressed, they take
# a third of the room (gdb and the sanitizers' symbolizer read them as they are).
if(QVN_LINKER_USED MATCHES "^(mold|lld)$")
  add_link_options(-Wl,--compress-debug-sections=zlib)
endif()
message(STATUS "Linking with ${QVN_LINKER_USED} (QVN_LINKER=${QVN_LINKER})")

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

# Libraries and programs compile their sources in batches of 32 (CMake's unity build): a file's
# compile is mostly the Qt and standard headers it shares with its neighbours, and the code of
# the Qt containers and templates they all use, both done once per batch instead of once per
# file (the navigate library's 59 files: 120 s of CPU in batches of eight, 76 s in two batches,
# at 1.1 GB at most; a batch waits for its last file, so one file's edit recompiles more than
# it did). A batch is one translation unit, so names local to a file
# (anonymous namespace, static) must differ from those of the other files of its library. Two
# definitions of one name fail to compile ("redefinition of ..."), and so does a call two files'
# overloads make ambiguous; other overloads pass unseen, so a file-local helper gets a name of
# its own rather than another file's name.
# The tests of a shared test program are batched the same way, by their own generated files
# (qvn_add_qtest GROUP); a test with a program of its own keeps one file per compile.
option(QVN_UNITY_BUILD "Compile library, program and test sources in batches" ON)
set(QVN_TEST_BATCH_SIZE 1)
if(QVN_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 32)
  set(QVN_TEST_BATCH_SIZE 32)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # In a batch every file but the first is an included one, where GCC takes a type local to
    # the file inside a coroutine frame or a lambda for a header's linkage fault.
    add_compile_options(-Wno-subobject-linkage)
  endif()
endif()

# Debug info and __FILE__ (Q_ASSERT's messages, the test registry) name paths relative to the
# source root, so that a compile reads the same in every clone and ccache (base_dir is the
# clone, see the Makefile) serves one clone's objects to another or to CI's fresh checkout.
# A batch of CMake's unity build includes its files by absolute path: with __FILE__ still
# absolute, its preprocessed text differed from one folder to the next and every batch missed.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}=.)
endif()

if(QVN_SANITIZE)
  # vptr and function checks misfire across the uninstrumented Qt libraries.
  # The alignment, null and pointer-overflow checks are left out for size: each check site
  # carries a static record that AddressSanitizer then pads as a global, which made more than
  # half of every test program (a 380 MB shell, 17 GB of programs in a test build, more than a
  # CI machine's disk holds). A null dereference still stops the program as ASan's SEGV report,
  # with its stack; x86 does not fault on misalignment.
  set(_qvn_san -fsanitize=address,undefined -fno-sanitize=vptr,alignment,null,pointer-overflow
      -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  # The test tree (the asan preset) compiles with clang: unoptimised and instrumented, it
  # compiled the same sources in about 40 % less CPU than GCC 12 and half the memory. Its
  # undefined-behaviour set also checks float-to-integer casts that overflow, which GCC's leaves
  # out. Its function check misfires across Qt like vptr.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    list(APPEND _qvn_san -fno-sanitize=function)
  endif()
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
