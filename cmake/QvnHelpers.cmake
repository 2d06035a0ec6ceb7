# SPDX-License-Identifier: MIT
# Small functions that give every module the same shape:
#   qvn_add_module(name [ENGINE] DEPS ... [PRIVATE_DEPS ...])  library qvn_<name> from <folder>/*.cpp,*.h
#   qvn_mark_engine(target)                             hold a target to the engine rule (below)
#   qvn_check_engines()                                 fail configure when an engine breaks the rule
#   qvn_require_targets(TARGETS ...)                    (macro) leave this folder when a module is not built
#   qvn_add_module_tests(name [LIBS ...])               one QtTest program per tests/tst_*.cpp
#   qvn_add_qtest(target [GL] SOURCES ... LIBS ... [ENV ...]) one QtTest program, registered with ctest;
#                                                       GL runs it under Xvfb with Mesa's OpenGL
#   qvn_add_fuzz(target SOURCES ... LIBS ... CORPUS dir) libFuzzer target; its corpus runs as a test
#   qvn_add_bench(target SOURCES ... LIBS ...)          Google Benchmark program (QVN_BENCH only)

set(QVN_SOURCE_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)

# Library named qvn_<name> built from every .cpp/.h directly in the calling folder.
# Headers are included from the source root: #include "positioning/localframe.h".
# ENGINE marks a library as an engine: plain C++ over value types on QtCore, checked by
# qvn_check_engines().
function(qvn_add_module name)
  cmake_parse_arguments(ARG "ENGINE" "" "DEPS;PRIVATE_DEPS;EXTRA_SOURCES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(qvn_${name} STATIC ${sources} ${ARG_EXTRA_SOURCES})
  target_include_directories(qvn_${name} PUBLIC ${QVN_SOURCE_ROOT} ${CMAKE_BINARY_DIR})
  target_link_libraries(qvn_${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  set_target_properties(qvn_${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  if(ARG_ENGINE)
    qvn_mark_engine(qvn_${name})
  endif()
endfunction()

# Engines stay light: nothing they link, directly or through other libraries, may bring in the
# network, the screen or a store of secrets. The check runs once the whole tree is configured.
set(QVN_ENGINE_FORBIDDEN
    Qt6::Network Qt6::WebSockets Qt6::Quick Qt6::Qml Qt6::Gui Qt6::Bluetooth Qt6::Sensors
    Qt6::Positioning QCoro6::Network protobuf::libprotobuf protobuf::libprotobuf-lite qt6keychain)

function(qvn_mark_engine target)
  set_property(GLOBAL APPEND PROPERTY QVN_ENGINE_TARGETS ${target})
endfunction()

# Direct link items of one target, generator expressions that only qualify an item unwrapped.
function(_qvn_link_items target out)
  get_target_property(type ${target} TYPE)
  set(items "")
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(direct ${target} LINK_LIBRARIES)
    if(direct)
      list(APPEND items ${direct})
    endif()
  endif()
  get_target_property(iface ${target} INTERFACE_LINK_LIBRARIES)
  if(iface)
    list(APPEND items ${iface})
  endif()
  set(clean "")
  foreach(item IN LISTS items)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
    string(REGEX REPLACE "^\\$<\\$<[^>]*>:(.*)>$" "\\1" item "${item}")
    if(item MATCHES "^\\$<" OR item STREQUAL "")
      continue()
    endif()
    get_filename_component(base "${item}" NAME_WE)
    if(NOT TARGET ${item} AND base MATCHES "^lib(.*)$")
      set(item ${CMAKE_MATCH_1})
    endif()
    list(APPEND clean ${item})
  endforeach()
  list(REMOVE_DUPLICATES clean)
  set(${out} ${clean} PARENT_SCOPE)
endfunction()

# Depth-first walk of the link closure; sets <out> to the first path that reaches a forbidden item.
function(_qvn_forbidden_path target path out)
  get_property(seen GLOBAL PROPERTY _QVN_ENGINE_SEEN)
  if(target IN_LIST seen)
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY _QVN_ENGINE_SEEN ${target})
  _qvn_link_items(${target} items)
  foreach(item IN LISTS items)
    set(name ${item})
    if(TARGET ${item})
      get_target_property(aliased ${item} ALIASED_TARGET)
      if(aliased)
        set(name ${aliased})
      endif()
    endif()
    if(item IN_LIST QVN_ENGINE_FORBIDDEN OR name IN_LIST QVN_ENGINE_FORBIDDEN)
      set(${out} "${path} -> ${item}" PARENT_SCOPE)
      return()
    endif()
    if(TARGET ${item})
      _qvn_forbidden_path(${item} "${path} -> ${item}" found)
      if(found)
        set(${out} "${found}" PARENT_SCOPE)
        return()
      endif()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

function(qvn_check_engines)
  get_property(engines GLOBAL PROPERTY QVN_ENGINE_TARGETS)
  foreach(engine IN LISTS engines)
    set_property(GLOBAL PROPERTY _QVN_ENGINE_SEEN "")
    _qvn_forbidden_path(${engine} ${engine} found)
    if(found)
      message(FATAL_ERROR "Engine library ${engine} must stay on QtCore, but it links ${found}")
    endif()
  endforeach()
endfunction()

# Code that qmlcachegen and rcc generate (compiled QML, resource blobs, plugin stubs) holds
# nothing of ours to check: under the sanitizers it is built plain and unoptimised, which keeps
# the test build fast as screens add QML files. Type registrations include our headers and stay
# instrumented. Called once, at the end of the top-level CMakeLists, after Qt's deferred steps.
function(_qvn_targets_in dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _qvn_targets_in(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(qvn_plain_generated_qml_code)
  if(NOT QVN_SANITIZE)
    return()
  endif()
  _qvn_targets_in(${CMAKE_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "/\\.rcc/.*\\.cpp$|plugin_init\\.cpp$|Plugin\\.cpp$")
    if(sources)
      set_source_files_properties(${sources} TARGET_DIRECTORY ${target}
                                  PROPERTIES COMPILE_OPTIONS "-fno-sanitize=all;-O0")
    endif()
  endforeach()
endfunction()

# Leaves the calling folder when one of TARGETS is missing because QVN_MODULES left its module
# out. In a full build a missing target is a mistake, and configure fails instead of dropping
# the folder's programs and tests without a word.
macro(qvn_require_targets)
  cmake_parse_arguments(_QVN_REQ "" "" "TARGETS" ${ARGN})
  set(_qvn_req_missing "")
  foreach(_qvn_req_target IN LISTS _QVN_REQ_TARGETS)
    if(NOT TARGET ${_qvn_req_target})
      list(APPEND _qvn_req_missing ${_qvn_req_target})
    endif()
  endforeach()
  if(_qvn_req_missing)
    file(RELATIVE_PATH _qvn_req_dir ${QVN_SOURCE_ROOT} ${CMAKE_CURRENT_SOURCE_DIR})
    if(NOT QVN_MODULES)
      message(FATAL_ERROR "${_qvn_req_dir} needs ${_qvn_req_missing}, which this build does not define")
    endif()
    message(STATUS "Leaving out ${_qvn_req_dir}: QVN_MODULES does not build ${_qvn_req_missing}")
    return()
  endif()
endmacro()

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

# GL: the test draws scene-graph geometry, which only a real OpenGL renders (Qt's offscreen
# platform falls back to the software renderer and draws none): it runs under its own Xvfb
# display (cmake/run-gl-test) on the xcb platform, and counts for two processors in ctest -j,
# since llvmpipe renders on two threads.
function(qvn_add_qtest target)
  cmake_parse_arguments(ARG "GL" "TIMEOUT" "SOURCES;LIBS;ARGS;ENV" ${ARGN})
  find_package(Qt6 REQUIRED COMPONENTS Test)
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE Qt6::Test ${ARG_LIBS})
  target_include_directories(${target} PRIVATE ${QVN_SOURCE_ROOT} ${CMAKE_CURRENT_SOURCE_DIR})
  if(QVN_SANITIZE)
    # Test programs are mostly tables and QCOMPARE expansions: unoptimised they compile in
    # half the time, and the code under test still runs at the libraries' -O1.
    target_compile_options(${target} PRIVATE -O0)
  endif()
  # Qt::Test defines these as absolute paths for QFINDTESTDATA, which we do not use; left in,
  # they make every test's main a ccache miss in another clone.
  target_compile_options(${target} PRIVATE -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)
  if(ARG_GL)
    target_sources(${target} PRIVATE ${QVN_SOURCE_ROOT}/cmake/gltestdriver.cpp)
    add_test(NAME ${target} COMMAND ${QVN_SOURCE_ROOT}/cmake/run-gl-test $<TARGET_FILE:${target}> ${ARG_ARGS})
  else()
    add_test(NAME ${target} COMMAND ${target} ${ARG_ARGS})
  endif()
  set(home ${CMAKE_BINARY_DIR}/testhome/${target})
  file(MAKE_DIRECTORY ${home}/runtime)
  # Qt insists on a private runtime folder.
  file(CHMOD ${home}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  _qvn_test_environment(${target} ${home})
  if(ARG_GL)
    # Strict string checks are off here: the X keyboard library reads a counted, unterminated
    # name with strndup, which the strict mode reports as an overflow although strndup stops
    # at the count.
    set_property(TEST ${target} APPEND PROPERTY ENVIRONMENT QT_QPA_PLATFORM=xcb LP_NUM_THREADS=2
                 ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=0)
    set_tests_properties(${target} PROPERTIES PROCESSORS 2)
  endif()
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
    add_dependencies(fuzzers ${target})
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
