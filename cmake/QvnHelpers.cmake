# SPDX-License-Identifier: MIT
# Small functions that give every module the same shape:
#   qvn_add_module(name DEPS ... [PRIVATE_DEPS ...])   library qvn_<name> from <folder>/*.cpp,*.h
#   qvn_add_module_tests(name [LIBS ...])               one QtTest program per tests/tst_*.cpp
#   qvn_add_qtest(target SOURCES ... LIBS ... [ENV ...]) one QtTest program, registered with ctest
#   qvn_add_fuzz(target SOURCES ... LIBS ... CORPUS dir) libFuzzer target; its corpus runs as a test
#   qvn_add_bench(target SOURCES ... LIBS ...)          Google Benchmark program (QVN_BENCH only)

set(QVN_SOURCE_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)

# Library named qvn_<name> built from every .cpp/.h directly in the calling folder.
# Headers are included from the source root: #include "positioning/localframe.h".
function(qvn_add_module name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;EXTRA_SOURCES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(qvn_${name} STATIC ${sources} ${ARG_EXTRA_SOURCES})
  target_include_directories(qvn_${name} PUBLIC ${QVN_SOURCE_ROOT} ${CMAKE_BINARY_DIR})
  target_link_libraries(qvn_${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  set_target_properties(qvn_${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

# Environment every test runs in: no display, pinned locale and zone, a private home so
# QSettings and QStandardPaths never touch the user's files. LeakSanitizer is on: a leak fails
# the test, except those of the third-party libraries named in cmake/lsan.supp.
function(_qvn_test_environment test home)
  set(env
      QT_QPA_PLATFORM=offscreen
      LC_ALL=C.UTF-8 LANG=C.UTF-8 TZ=UTC
      HOME=${home} XDG_CONFIG_HOME=${home}/config XDG_DATA_HOME=${home}/data
      XDG_CACHE_HOME=${home}/cache XDG_RUNTIME_DIR=${home}/runtime
      QVN_BUILD_DIR=${CMAKE_BINARY_DIR}
      QVN_SOURCE_DIR=${QVN_SOURCE_ROOT}
      ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
      LSAN_OPTIONS=suppressions=${QVN_SOURCE_ROOT}/cmake/lsan.supp:print_suppressions=0
      UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1)
  set_tests_properties(${test} PROPERTIES ENVIRONMENT "${env}")
endfunction()

function(qvn_add_qtest target)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;ARGS;ENV" ${ARGN})
  find_package(Qt6 REQUIRED COMPONENTS Test)
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE Qt6::Test ${ARG_LIBS})
  target_include_directories(${target} PRIVATE ${QVN_SOURCE_ROOT} ${CMAKE_CURRENT_SOURCE_DIR})
  add_test(NAME ${target} COMMAND ${target} ${ARG_ARGS})
  set(home ${CMAKE_BINARY_DIR}/testhome/${target})
  file(MAKE_DIRECTORY ${home}/runtime)
  # Qt insists on a private runtime folder.
  file(CHMOD ${home}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  _qvn_test_environment(${target} ${home})
  if(ARG_ENV)
    set_property(TEST ${target} APPEND PROPERTY ENVIRONMENT ${ARG_ENV})
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${target} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
endfunction()

# One test program per tests/tst_<name>.cpp, linked against qvn_<module> and LIBS.
function(qvn_add_module_tests module)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  if(NOT BUILD_TESTING)
    return()
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/tst_*.cpp)
  foreach(test_source IN LISTS tests)
    get_filename_component(test_name ${test_source} NAME_WE)
    qvn_add_qtest(${module}_${test_name} SOURCES ${test_source} LIBS qvn_${module} ${ARG_LIBS})
  endforeach()
endfunction()

# A fuzz target defines LLVMFuzzerTestOneInput. Under QVN_FUZZ it is linked with libFuzzer;
# otherwise with a plain driver that feeds it every file of CORPUS, run as a ctest test.
function(qvn_add_fuzz target)
  cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS})
  target_include_directories(${target} PRIVATE ${QVN_SOURCE_ROOT})
  if(QVN_FUZZ)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    set_property(GLOBAL APPEND PROPERTY QVN_FUZZ_TARGETS "${target}|${ARG_CORPUS}")
  else()
    target_sources(${target} PRIVATE ${QVN_SOURCE_ROOT}/cmake/fuzzdriver.cpp)
    if(BUILD_TESTING)
      add_test(NAME ${target}_corpus COMMAND ${target} ${ARG_CORPUS})
      _qvn_test_environment(${target}_corpus ${CMAKE_BINARY_DIR}/testhome/${target})
    endif()
  endif()
endfunction()

function(qvn_add_bench target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT QVN_BENCH)
    return()
  endif()
  find_package(benchmark REQUIRED)
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE benchmark::benchmark ${ARG_LIBS})
  target_include_directories(${target} PRIVATE ${QVN_SOURCE_ROOT})
  set_property(GLOBAL APPEND PROPERTY QVN_BENCH_TARGETS ${target})
endfunction()
