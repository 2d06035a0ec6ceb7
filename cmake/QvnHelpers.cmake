# SPDX-License-Identifier: MIT
# Small functions that give every module the same shape:
#   qvn_add_module(name [ENGINE] DEPS ... [PRIVATE_DEPS ...])  library qvn_<name> from <folder>/*.cpp,*.h
#   qvn_find_components(package component ...)          (macro) find_package for what is not found yet
#   qvn_mark_engine(target)                             hold a target to the engine rule (below)
#   qvn_check_engines()                                 fail configure when an engine breaks the rule
#   qvn_require_targets(TARGETS ...)                    (macro) leave this folder when a module is not built
#   qvn_add_module_tests(name [LIBS ...])               a ctest entry per tests/tst_*.cpp, all in one program
#   qvn_add_qtest(target [GL] [GROUP program] SOURCES ... LIBS ... [ENV ...]) one QtTest class,
#                                                       registered with ctest as <target>; GL runs it
#                                                       under Xvfb with Mesa's OpenGL; GROUP shares
#                                                       one program among the tests that name it
#   qvn_add_fuzz(target SOURCES ... LIBS ... CORPUS dir) libFuzzer target; its corpus runs as a test
#   qvn_add_bench(target SOURCES ... LIBS ...)          Google Benchmark program (QVN_BENCH only)
#   qvn_finish_tests()                                  at the end of configure: the shared test
#                                                       programs' batches, and <QtTest> compiled
#                                                       once per flavour for every test (QVN_PCH)
#   qvn_precompile_library_headers()                    at the end of configure: the common Qt and
#                                                       standard headers compiled once per flavour
#                                                       for every library and program (QVN_PCH)

set(QVN_SOURCE_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)

# qvn_find_components(<package> <component>...): what find_package(<package> REQUIRED
# COMPONENTS ...) does, for the components whose <package>::<component> targets this folder does
# not see yet. The top folder finds the Qt and QCoro components of the whole tree once, and every
# folder below sees their targets; a folder still names what it uses. find_package(Qt6 ...)
# reads about fifty of Qt's CMake files again even when the targets exist: from some 180
# folders that was a third of configure's time. A macro, so that what find_package sets lands in
# the caller's scope, as it would.
macro(qvn_find_components package)
  set(_qvn_missing_components "")
  foreach(_qvn_component IN ITEMS ${ARGN})
    if(NOT TARGET ${package}::${_qvn_component})
      list(APPEND _qvn_missing_components ${_qvn_component})
    endif()
  endforeach()
  if(_qvn_missing_components)
    find_package(${package} REQUIRED COMPONENTS ${_qvn_missing_components})
  endif()
  unset(_qvn_missing_components)
endmacro()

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
  qvn_stable_qml_compiler(qvn_${name})
  if(ARG_ENGINE)
    qvn_mark_engine(qvn_${name})
  endif()
endfunction()

# Has <target>'s QML compiled by cmake/qmlcachegen-stable (set up in the top CMakeLists.txt),
# whose output reads the same in every clone. qt_add_qml_module reads the setting, so this comes
# between the library's creation and that call (qvn_add_module does it for its libraries).
function(qvn_stable_qml_compiler target)
  if(QVN_QMLCACHEGEN)
    set_target_properties(${target} PROPERTIES QT_QMLCACHEGEN_EXECUTABLE ${QVN_QMLCACHEGEN})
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
# nothing of ours to check: under the sanitizers it is built plain and unoptimised, and the
# compiled QML is compiled in batches (_qvn_batch_compiled_qml), which keeps the test build fast
# as screens add QML files. Type registrations include our headers and stay instrumented.
# Called once, at the end of the top-level CMakeLists, once every module is known.
function(_qvn_targets_in dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _qvn_targets_in(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(qvn_finish_generated_qml_code)
  _qvn_targets_in(${CMAKE_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    if(QVN_UNITY_BUILD)
      _qvn_batch_compiled_qml(${target} "${sources}" sources)
    endif()
    list(FILTER sources INCLUDE REGEX "/\\.rcc/.*\\.cpp$|plugin_init\\.cpp$|Plugin\\.cpp$")
    if(sources AND QVN_SANITIZE)
      set_source_files_properties(${sources} TARGET_DIRECTORY ${target}
                                  PROPERTIES COMPILE_OPTIONS "-fno-sanitize=all;-O0")
    endif()
  endforeach()
endfunction()

# Keeps <targets> at -O1 under the sanitizers (see qvn_unoptimise_outside_engines): for code
# outside the engines whose own work is long enough to weigh on the tests. What they link is not
# kept with them (the engines among it are anyway).
function(qvn_keep_optimised)
  set_property(GLOBAL APPEND PROPERTY QVN_OPTIMISED_TARGETS ${ARGN})
endfunction()

# Marks <target> and the targets of this tree it links, directly or not, as kept optimised.
function(_qvn_mark_optimised target)
  get_property(marked GLOBAL PROPERTY _QVN_OPTIMISED_${target} SET)
  if(marked)
    return()
  endif()
  set_property(GLOBAL PROPERTY _QVN_OPTIMISED_${target} ON)
  _qvn_link_items(${target} items)
  foreach(item IN LISTS items)
    if(NOT TARGET ${item})
      continue()
    endif()
    get_target_property(imported ${item} IMPORTED)
    if(NOT imported)
      _qvn_mark_optimised(${item})
    endif()
  endforeach()
endfunction()

# Under the sanitizers only the engines, what they link and what qvn_keep_optimised names compile
# at -O1; the rest compiles unoptimised, as the tests do. The optimiser took a third to a half of
# the compile of the large libraries (the dev server's 55 s to 26 s), while their time at run is
# mostly waiting, or Qt's own (layout, the scene graph, the QML engine), which is optimised
# either way: the tests' CPU moved within the runs' noise (about 5 %). The engines keep -O1,
# which the replays and the positioning and routing tests need. The debug and release builds
# do not change. Called once, at the end of the top-level CMakeLists, once every target is known.
function(qvn_unoptimise_outside_engines)
  if(NOT QVN_SANITIZE)
    return()
  endif()
  get_property(engines GLOBAL PROPERTY QVN_ENGINE_TARGETS)
  get_property(kept GLOBAL PROPERTY QVN_OPTIMISED_TARGETS)
  foreach(target IN LISTS engines)
    _qvn_mark_optimised(${target})
  endforeach()
  foreach(target IN LISTS kept)
    set_property(GLOBAL PROPERTY _QVN_OPTIMISED_${target} ON)
  endforeach()
  _qvn_targets_in(${CMAKE_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_property(optimised GLOBAL PROPERTY _QVN_OPTIMISED_${target} SET)
    get_target_property(options ${target} COMPILE_OPTIONS)
    if(NOT optimised AND NOT "-O0" IN_LIST options)
      target_compile_options(${target} PRIVATE -O0)
    endif()
  endforeach()
endfunction()

# AUTOMOC runs moc through a wrapper that leaves the compiler's own include folders out of moc's
# include path (cmake/moc-skipping-system-headers.in says why): a clean build ran moc about 1,500
# times, and each took a third of the time. Called once, at the end of the top-level CMakeLists,
# once every target is known.
function(qvn_use_moc_skipping_system_headers)
  if(NOT TARGET Qt6::moc OR NOT CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
    return()
  endif()
  set(dropped ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES})
  list(TRANSFORM dropped PREPEND "-I")
  list(JOIN dropped "|" QVN_MOC_DROPPED_INCLUDES)
  get_target_property(QVN_REAL_MOC Qt6::moc LOCATION)
  set(wrapper ${CMAKE_BINARY_DIR}/moc-skipping-system-headers)
  configure_file(${QVN_SOURCE_ROOT}/cmake/moc-skipping-system-headers.in ${wrapper} @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE)
  _qvn_targets_in(${CMAKE_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(automoc ${target} AUTOMOC)
    if(automoc)
      set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${wrapper})
    endif()
  endforeach()
endfunction()

# Writes <prefix>0.cpp, <prefix>1.cpp, ...: each <header>, then the #include of up to <size> of
# <files> in turn, by their path relative to <base>. A file is written only when its text
# changes, so a new configure recompiles nothing. Sets <out> to the files, in order.
function(_qvn_write_include_batches files size base header prefix out)
  set(batches "")
  list(LENGTH files count)
  set(start 0)
  while(start LESS count)
    list(SUBLIST files ${start} ${size} members)
    set(content "${header}")
    foreach(member IN LISTS members)
      file(RELATIVE_PATH relative ${base} ${member})
      string(APPEND content "#include \"${relative}\"\n")
    endforeach()
    list(LENGTH batches index)
    file(CONFIGURE OUTPUT ${prefix}${index}.cpp CONTENT "${content}" @ONLY)
    list(APPEND batches ${prefix}${index}.cpp)
    math(EXPR start "${start} + ${size}")
  endwhile()
  set(${out} ${batches} PARENT_SCOPE)
endfunction()

# qmlcachegen writes a C++ file per QML file: a byte array, and the functions it compiled ahead
# of time, in a namespace of the file's own. Its compile is mostly the QtQml headers it includes,
# three seconds each time, so a library's compiled QML is compiled in batches of
# CMAKE_UNITY_BUILD_BATCH_SIZE instead: files generated beside them that include them by their
# relative path (so a batch reads the same in every tree). The per-file sources stay in the
# target, as headers, so qmlcachegen still writes them first. Sets <out> to the target's sources
# with the batches in place of their members.
function(_qvn_batch_compiled_qml target sources out)
  set(compiled ${sources})
  list(FILTER compiled INCLUDE REGEX "/\\.rcc/qmlcache/.*_(qml|js|mjs)\\.cpp$")
  if(NOT compiled)
    set(${out} "${sources}" PARENT_SCOPE)
    return()
  endif()
  list(REMOVE_ITEM sources ${compiled})
  list(GET compiled 0 first)
  string(REGEX REPLACE "/\\.rcc/qmlcache/.*$" "/.rcc/qmlcache" dir "${first}")
  _qvn_write_include_batches("${compiled}" ${CMAKE_UNITY_BUILD_BATCH_SIZE} ${dir}
    "// Generated by CMake (_qvn_batch_compiled_qml): compiled QML of ${target}.\n"
    ${dir}/${target}_batch_ batches)
  set(start 0)
  foreach(batch IN LISTS batches)
    list(SUBLIST compiled ${start} ${CMAKE_UNITY_BUILD_BATCH_SIZE} members)
    set_source_files_properties(${batch} TARGET_DIRECTORY ${target} PROPERTIES
                                SKIP_AUTOGEN ON SKIP_UNITY_BUILD_INCLUSION ON
                                OBJECT_DEPENDS "${members}")
    math(EXPR start "${start} + ${CMAKE_UNITY_BUILD_BATCH_SIZE}")
  endforeach()
  target_sources(${target} PRIVATE ${batches})
  list(APPEND sources ${batches})
  set_source_files_properties(${compiled} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
  set(${out} "${sources}" PARENT_SCOPE)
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

# AddressSanitizer's options for every test (a test adds its own after them): leaks reported,
# and a report ends the test with its status rather than an abort. Besides: the allocator keeps
# what a test frees for reuse instead of handing it back to the kernel every five seconds, and it
# clears the shadow of a large block by writing zeros rather than remapping it. Both only spare
# page faults and the TLB flushes they cost every CPU the test's threads ran on, expensive in a
# virtual machine running a dozen tests at once: about a tenth of the tests' CPU. What ASan
# checks stays the same; a test's peak memory grows by about a tenth. Every allocation and free
# keeps the 10 innermost frames of its stack, not 30: storing the stacks of Qt's and QML's many
# small allocations took about 5 % of the tests' CPU. A report still shows the whole stack of
# the bad access, and the last 10 calls that made and freed the memory (a leak's, too).
set(QVN_TEST_ASAN_OPTIONS
    detect_leaks=1:abort_on_error=0:allocator_release_to_os_interval_ms=-1:clear_shadow_mmap_threshold=1073741824:malloc_context_size=10)

# Environment every test runs in: no display, pinned locale and zone, a private home so
# QSettings and QStandardPaths never touch the user's files. LeakSanitizer is on: a leak fails
# the test, except those of the third-party libraries named in cmake/lsan.supp. The home's
# runtime folder is made here, private as Qt insists, so every test that runs in a home has one.
# Mesa keeps the shaders it compiled for the tests that draw with OpenGL in one cache of the
# build tree's, outside the homes that are emptied before each test: with none, llvmpipe
# compiles every shader anew for each window, and a drawing test takes about 40 % more CPU; a
# cache shared by all of them is warm after the first few, and from one run of the tests to
# the next. The cache holds only compiled code; what is drawn stays the same.
function(_qvn_test_environment test home)
  file(MAKE_DIRECTORY ${home}/runtime)
  file(CHMOD ${home}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  set(env
      QT_QPA_PLATFORM=offscreen
      LC_ALL=C.UTF-8 LANG=C.UTF-8 TZ=UTC
      HOME=${home} XDG_CONFIG_HOME=${home}/config XDG_DATA_HOME=${home}/data
      XDG_CACHE_HOME=${home}/cache XDG_RUNTIME_DIR=${home}/runtime
      QVN_BUILD_DIR=${CMAKE_BINARY_DIR}
      QVN_SOURCE_DIR=${QVN_SOURCE_ROOT}
      MESA_SHADER_CACHE_DIR=${CMAKE_BINARY_DIR}/mesa-shader-cache
      ASAN_OPTIONS=${QVN_TEST_ASAN_OPTIONS}:strict_string_checks=1
      LSAN_OPTIONS=suppressions=${QVN_SOURCE_ROOT}/cmake/lsan.supp:print_suppressions=0
      UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1)
  set_tests_properties(${test} PROPERTIES ENVIRONMENT "${env}")
endfunction()

# Settings every test program gets, whether it holds one test or a group of them.
# Kept in this order: it is the order of the compiler's flags, and ccache's key.
function(_qvn_test_program program)
  qvn_find_components(Qt6 Test)
  target_link_libraries(${program} PRIVATE Qt6::Test ${ARGN})
  target_include_directories(${program} PRIVATE ${QVN_SOURCE_ROOT} ${CMAKE_CURRENT_SOURCE_DIR})
  if(QVN_SANITIZE)
    # Test programs are mostly tables and QCOMPARE expansions: unoptimised they compile in
    # half the time, and the code under test still runs at the libraries' -O1.
    target_compile_options(${program} PRIVATE -O0)
  endif()
  # One file, one compile: a test's source is the unit that carries the precompiled <QtTest>.
  set_target_properties(${program} PROPERTIES UNITY_BUILD OFF)
  # moc needs nothing QtTest declares, but <QtTest> pulls in all of QtCore, which moc reads
  # through on every test source: told the header is read already, moc writes the same file
  # in about a third of the time. moc is not cached, so every build pays for it.
  set_property(TARGET ${program} APPEND PROPERTY AUTOMOC_MOC_OPTIONS -DQT_QTTEST_MODULE_H)
endfunction()

# The program that holds a group of tests: cmake/testrunner.cpp, which runs the test its command
# line names, and the objects of the group's units (_qvn_test_unit). The runner is plain C++,
# the same in every such program, so it is compiled once (qvn_testrunner) for all of them; and
# the program itself holds nothing for moc (its tests' classes are moc'd in their units).
function(_qvn_shared_test_program program)
  if(NOT TARGET qvn_testrunner)
    add_library(qvn_testrunner OBJECT ${QVN_SOURCE_ROOT}/cmake/testrunner.cpp)
    target_include_directories(qvn_testrunner PRIVATE ${QVN_SOURCE_ROOT})
    set_target_properties(qvn_testrunner PROPERTIES AUTOMOC OFF)
  endif()
  add_executable(${program} $<TARGET_OBJECTS:qvn_testrunner>)
  set_target_properties(${program} PROPERTIES AUTOMOC OFF)
  _qvn_test_program(${program})
endfunction()

# The object library that compiles the tests of <program> sharing one folder and one LIBS list
# (so one set of compile flags, the ones each would get alone), created on first use; sets
# <out> to its name. At the end of configure _qvn_write_test_units gives it its sources: the
# tests' files included a batch at a time.
function(_qvn_test_unit program libs out)
  # Named from the folder's path in the tree, so the same in every clone.
  get_filename_component(root ${QVN_SOURCE_ROOT} ABSOLUTE)
  file(RELATIVE_PATH folder ${root} ${CMAKE_CURRENT_SOURCE_DIR})
  string(MD5 key "${folder};${libs}")
  string(SUBSTRING ${key} 0 8 key)
  set(unit ${program}_unit_${key})
  if(NOT TARGET ${unit})
    add_library(${unit} OBJECT)
    _qvn_test_program(${unit} ${libs})
    set_property(GLOBAL APPEND PROPERTY QVN_PCH_TESTS ${unit})
    set_property(GLOBAL APPEND PROPERTY QVN_TEST_UNITS ${unit})
    target_sources(${program} PRIVATE $<TARGET_OBJECTS:${unit}>)
    target_link_libraries(${program} PRIVATE ${libs})
    add_dependencies(${program} ${unit})
  endif()
  set(${out} ${unit} PARENT_SCOPE)
endfunction()

# Whether a test can join a shared program: its one source file ends in QTEST_MAIN,
# QTEST_GUILESS_MAIN or QTEST_APPLESS_MAIN (no main() of its own, no Qt Quick Test main, whose
# static QML plugins would register twice), and
# neither its base name nor a class or struct it defines outside an anonymous namespace is
# already taken in the program (two definitions of one class would silently merge). Sets <out>
# to the file, or to "" when the test keeps a program of its own.
function(_qvn_shared_test_source program sources out)
  set(${out} "" PARENT_SCOPE)
  set(cpp_files ${sources})
  list(FILTER cpp_files INCLUDE REGEX "\\.cpp$")
  list(LENGTH cpp_files count)
  if(NOT count EQUAL 1)
    return()
  endif()
  get_filename_component(file ${cpp_files} ABSOLUTE)
  file(STRINGS ${file} lines REGEX
       "QTEST_(GUILESS_|APPLESS_)?MAIN *\\(|QUICK_TEST_|[ *]main *\\(|^namespace *{|^} *// *(anonymous )?namespace|^(class|struct) [A-Za-z_0-9]+[^;]*$")
  set(names "")
  set(has_macro OFF)
  set(anonymous 0)
  foreach(line IN LISTS lines)
    if(line MATCHES "QUICK_TEST_|[ *]main *\\(")
      return()
    elseif(line MATCHES "QTEST_(GUILESS_|APPLESS_)?MAIN *\\(")
      set(has_macro ON)
    elseif(line MATCHES "^namespace *{")
      math(EXPR anonymous "${anonymous} + 1")
    elseif(line MATCHES "^} *// *(anonymous )?namespace" AND anonymous GREATER 0)
      math(EXPR anonymous "${anonymous} - 1")
    elseif(anonymous EQUAL 0 AND line MATCHES "^(class|struct) ([A-Za-z_0-9]+)")
      list(APPEND names ${CMAKE_MATCH_2})
    endif()
  endforeach()
  if(NOT has_macro)
    return()
  endif()
  get_filename_component(key ${file} NAME_WE)
  get_target_property(taken ${program} QVN_TEST_NAMES)
  if(NOT taken)
    set(taken "")
  endif()
  foreach(name IN ITEMS ${key} ${names})
    if(name IN_LIST taken)
      message(STATUS "Test ${file} keeps a program of its own: ${program} already holds a ${name}")
      return()
    endif()
  endforeach()
  set_property(TARGET ${program} APPEND PROPERTY QVN_TEST_NAMES ${key} ${names})
  set(${out} ${file} PARENT_SCOPE)
endfunction()

# GL: the test draws scene-graph geometry, which only a real OpenGL renders (Qt's offscreen
# platform falls back to the software renderer and draws none): it runs under its own Xvfb
# display (cmake/run-gl-test) on the xcb platform, with llvmpipe rasterising on the drawing
# thread.
# GROUP: the test is linked into the program <GROUP> (created on first use) with the other tests
# naming it; linking one program instead of one per test saves most of a clean build's link
# time and disk. Tests of the group from one folder with the same LIBS compile together, up to
# QVN_TEST_BATCH_SIZE files as one unit, which parses the headers they share once: their flags
# are the ones each would get alone. Each file's QTEST_MAIN registers its test under the file's
# base name (cmake/testmainregistry.h) and cmake/testrunner.cpp runs the one named. So names
# local to a file must differ from those of the other tests of its group, as in a library. The
# ctest entry keeps the name <target> and runs only this test, in a process of its own. <target>
# is a target that only orders: what it is made to depend on (add_dependencies) is built
# before the program. Build the program (<GROUP>) to run the test.
# A test that cannot share (see above) quietly gets a program of its own instead.
# PROGRAM: the test runs the program <PROGRAM>, made by an earlier qvn_add_qtest of the same
# folder, with its own ARGS (and no SOURCES or LIBS): Qt Quick test mains that differ only in
# the folder of QML tests they are given are linked once.
function(qvn_add_qtest target)
  cmake_parse_arguments(ARG "GL" "TIMEOUT;GROUP;PROGRAM" "SOURCES;LIBS;ARGS;ENV" ${ARGN})
  set(shared_source "")
  if(ARG_PROGRAM)
    set(program ${ARG_PROGRAM})
    set(run $<TARGET_FILE:${program}> ${ARG_ARGS})
  elseif(ARG_GROUP)
    if(NOT TARGET ${ARG_GROUP})
      _qvn_shared_test_program(${ARG_GROUP})
    endif()
    _qvn_shared_test_source(${ARG_GROUP} "${ARG_SOURCES}" shared_source)
  endif()
  if(ARG_PROGRAM)
  elseif(shared_source)
    set(program ${ARG_GROUP})
    _qvn_test_unit(${program} "${ARG_LIBS}" unit)
    # The unit compiles the file through its batch; listed here, it is still moc's input.
    target_sources(${unit} PRIVATE ${ARG_SOURCES})
    set_source_files_properties(${shared_source} TARGET_DIRECTORY ${unit} PROPERTIES HEADER_FILE_ONLY ON)
    set_property(TARGET ${unit} APPEND PROPERTY QVN_TEST_FILES ${shared_source})
    add_custom_target(${target})
    add_dependencies(${program} ${target})
    get_filename_component(key ${shared_source} NAME_WE)
    set(run $<TARGET_FILE:${program}> ${key} ${target} ${ARG_ARGS})
  else()
    set(program ${target})
    add_executable(${program} ${ARG_SOURCES})
    _qvn_test_program(${program} ${ARG_LIBS})
    set_property(GLOBAL APPEND PROPERTY QVN_PCH_TESTS ${program})
    set(run $<TARGET_FILE:${program}> ${ARG_ARGS})
  endif()
  if(ARG_GL)
    get_target_property(pinned ${program} QVN_GL_DRIVER_PINNED)
    if(NOT pinned)
      target_sources(${program} PRIVATE ${QVN_SOURCE_ROOT}/cmake/gltestdriver.cpp)
      set_target_properties(${program} PROPERTIES QVN_GL_DRIVER_PINNED ON)
    endif()
    add_test(NAME ${target} COMMAND ${QVN_SOURCE_ROOT}/cmake/run-in-fresh-home
                                    ${QVN_SOURCE_ROOT}/cmake/run-gl-test ${run})
  else()
    add_test(NAME ${target} COMMAND ${QVN_SOURCE_ROOT}/cmake/run-in-fresh-home ${run})
  endif()
  _qvn_test_environment(${target} ${CMAKE_BINARY_DIR}/testhome/${target})
  if(ARG_GL)
    # Strict string checks are off here: the X keyboard library reads a counted, unterminated
    # name with strndup, which the strict mode reports as an overflow although strndup stops
    # at the count. Mesa rasterises on the thread that draws (LP_NUM_THREADS=0): its helper
    # threads cost more CPU than they save here, where several such tests run at once. Two of
    # ctest's slots all the same (the window draws on a thread of its own, and Xvfb runs
    # beside): counted as one, so many ran at once that their waits for the screen timed out.
    set_property(TEST ${target} APPEND PROPERTY ENVIRONMENT QT_QPA_PLATFORM=xcb LP_NUM_THREADS=0
                 ASAN_OPTIONS=${QVN_TEST_ASAN_OPTIONS}:strict_string_checks=0)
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

# A ctest entry <module>_tst_<name> per tests/tst_<name>.cpp, linked against qvn_<module> and
# LIBS; the tests of one module share the program <module>_tests.
function(qvn_add_module_tests module)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  if(NOT BUILD_TESTING)
    return()
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/tst_*.cpp)
  foreach(test_source IN LISTS tests)
    get_filename_component(test_name ${test_source} NAME_WE)
    qvn_add_qtest(${module}_${test_name} GROUP ${module}_tests SOURCES ${test_source}
                  LIBS qvn_${module} ${ARG_LIBS})
  endforeach()
endfunction()

# A fuzz target defines LLVMFuzzerTestOneInput. Under QVN_FUZZ it is a program linked with
# libFuzzer. Otherwise its seed corpus CORPUS runs as the ctest test <target>_corpus: the target
# compiles, as the object library <target>, with its entry point renamed to
# qvn_fuzz_entry_<target> (a macro, so the source stays a plain fuzz target), and all such
# targets share one program, fuzz_corpora (cmake/fuzzcorpora.cpp), which feeds the corpus to the
# entry the test names. One link instead of one per target.
function(qvn_add_fuzz target)
  cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  if(QVN_FUZZ)
    add_executable(${target} ${ARG_SOURCES})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS})
    target_include_directories(${target} PRIVATE ${QVN_SOURCE_ROOT})
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    add_dependencies(fuzzers ${target})
    set_property(GLOBAL APPEND PROPERTY QVN_FUZZ_TARGETS "${target}|${ARG_CORPUS}")
    return()
  endif()
  if(NOT BUILD_TESTING)
    return()
  endif()
  add_library(${target} OBJECT ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS})
  target_include_directories(${target} PRIVATE ${QVN_SOURCE_ROOT})
  target_compile_definitions(${target} PRIVATE LLVMFuzzerTestOneInput=qvn_fuzz_entry_${target})
  if(NOT TARGET fuzz_corpora)
    _qvn_fuzz_corpora_program()
  endif()
  target_link_libraries(fuzz_corpora PRIVATE ${target} ${ARG_LIBS})
  set_property(TARGET fuzz_corpora APPEND PROPERTY QVN_FUZZ_ENTRIES ${target})
  add_test(NAME ${target}_corpus COMMAND $<TARGET_FILE:fuzz_corpora> ${target} ${ARG_CORPUS})
  _qvn_test_environment(${target}_corpus ${CMAKE_BINARY_DIR}/testhome/${target})
endfunction()

# The program that runs every fuzz target's seed corpus: cmake/fuzzcorpora.cpp and the list of
# entry points, written at generate time from what the qvn_add_fuzz calls collected.
function(_qvn_fuzz_corpora_program)
  set(list_dir ${CMAKE_BINARY_DIR}/fuzz_corpora_list)
  set(entries "$<TARGET_PROPERTY:fuzz_corpora,QVN_FUZZ_ENTRIES>")
  file(GENERATE OUTPUT ${list_dir}/fuzzlist.inc
       CONTENT "QVN_FUZZ_ENTRY($<JOIN:${entries},)\nQVN_FUZZ_ENTRY(>)\n")
  add_executable(fuzz_corpora ${QVN_SOURCE_ROOT}/cmake/fuzzcorpora.cpp)
  target_include_directories(fuzz_corpora PRIVATE ${list_dir})
endfunction()

function(qvn_add_bench target)
  cmake_parse_arguments(ARG "GUI_MAIN;CORE_MAIN;BUNDLED_FONTS" "" "SOURCES;LIBS" ${ARGN})
  if(NOT QVN_BENCH)
    return()
  endif()
  find_package(benchmark REQUIRED)
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE benchmark::benchmark ${ARG_LIBS})
  # GUI_MAIN: the program's main is the shared one of bench/benchguimain.cpp (an offscreen
  # QGuiApplication, then the benchmarks); BUNDLED_FONTS: it registers the app's fonts first.
  if(ARG_GUI_MAIN)
    qvn_find_components(Qt6 Gui)
    target_sources(${target} PRIVATE ${QVN_SOURCE_ROOT}/bench/benchguimain.cpp)
    target_link_libraries(${target} PRIVATE Qt6::Gui)
    target_compile_definitions(${target} PRIVATE QVN_BENCH_BUNDLED_FONTS=$<BOOL:${ARG_BUNDLED_FONTS}>)
  endif()
  # CORE_MAIN: the shared main of bench/benchcoremain.cpp (a QCoreApplication, then the benchmarks).
  if(ARG_CORE_MAIN)
    qvn_find_components(Qt6 Core)
    target_sources(${target} PRIVATE ${QVN_SOURCE_ROOT}/bench/benchcoremain.cpp)
    target_link_libraries(${target} PRIVATE Qt6::Core)
  endif()
  target_include_directories(${target} PRIVATE ${QVN_SOURCE_ROOT})
  set_property(GLOBAL APPEND PROPERTY QVN_BENCH_TARGETS ${target})
endfunction()

# ---- precompiled <QtTest> for the tests ----
# Every test includes <QtTest>, which brings the whole of QtCore: parsing it is about 4 s of CPU
# of every test's compile (a small test: 10.7 s without the precompiled header, 6.5 s with it). With QVN_PCH it is compiled once per
# flavour and every test reuses it. A precompiled header serves only a compile with the same
# options and the same definitions of the macros it reads; of those the test flags differ only
# in QT_GUI_LIB, QT_NETWORK_LIB and QT_WIDGETS_LIB (which make <QtTest> add the test helpers of
# those modules), so a test reuses the header of the flavour its link closure gives it. Should a
# test's options ever differ, GCC says "not using" (-Winvalid-pch, never an error here) and
# compiles the headers itself: slower, never wrong.

# Direct items of one target that a compile of its users sees: its INTERFACE_LINK_LIBRARIES
# without $<LINK_ONLY:...> (private dependencies give their users no definitions); for the
# target itself (all) its own LINK_LIBRARIES too. Other generator expressions are unwrapped.
function(_qvn_usage_items target all out)
  set(items "")
  get_target_property(type ${target} TYPE)
  if(all AND NOT type STREQUAL "INTERFACE_LIBRARY")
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
    if(item MATCHES "^\\$<LINK_ONLY:")
      continue()
    endif()
    string(REGEX REPLACE "^\\$<\\$<[^>]*>:(.*)>$" "\\1" item "${item}")
    # Qt's imported targets are seen only in the folders that looked for them.
    if(NOT TARGET ${item} AND item MATCHES "^Qt6?::(.+)$")
      find_package(Qt6 QUIET COMPONENTS ${CMAKE_MATCH_1})
    endif()
    if(item MATCHES "^\\$<" OR item STREQUAL "" OR NOT TARGET ${item})
      continue()
    endif()
    get_target_property(aliased ${item} ALIASED_TARGET)
    if(aliased)
      set(item ${aliased})
    endif()
    list(APPEND clean ${item})
  endforeach()
  list(REMOVE_DUPLICATES clean)
  set(${out} ${clean} PARENT_SCOPE)
endfunction()

# Sets <out> to what <target> passes on to its users' compiles, directly or not: its usage items
# and, in turn, what those pass on. Kept per target: the closures below (hundreds, over a few
# hundred targets, all at the end of configure, when every target's link libraries are final)
# meet the same libraries again and again. Static libraries may link each other in a cycle: a
# target met again while its own walk is under way adds nothing there (that walk goes on through
# its items), and a walk that met such a target is not kept, since it may have come up short.
function(_qvn_passed_on target out)
  get_property(known GLOBAL PROPERTY _QVN_PASSED_ON_${target} SET)
  if(known)
    get_property(passed GLOBAL PROPERTY _QVN_PASSED_ON_${target})
    set(${out} "${passed}" PARENT_SCOPE)
    return()
  endif()
  get_property(walking GLOBAL PROPERTY _QVN_WALKING)
  get_property(cuts GLOBAL PROPERTY _QVN_WALK_CUTS)
  if(NOT cuts)
    set(cuts 0)
  endif()
  if(target IN_LIST walking)
    math(EXPR cuts "${cuts} + 1")
    set_property(GLOBAL PROPERTY _QVN_WALK_CUTS ${cuts})
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  set(cuts_before ${cuts})
  set_property(GLOBAL APPEND PROPERTY _QVN_WALKING ${target})
  _qvn_usage_items(${target} OFF items)
  _qvn_with_passed_on(passed ${items})
  get_property(walking GLOBAL PROPERTY _QVN_WALKING)
  list(REMOVE_ITEM walking ${target})
  set_property(GLOBAL PROPERTY _QVN_WALKING "${walking}")
  get_property(cuts GLOBAL PROPERTY _QVN_WALK_CUTS)
  if(NOT cuts OR cuts EQUAL cuts_before)
    set_property(GLOBAL PROPERTY _QVN_PASSED_ON_${target} "${passed}")
  endif()
  set(${out} "${passed}" PARENT_SCOPE)
endfunction()

# Sets <out> to the items whose usage requirements reach <target>'s compiles: what it links,
# and what those items pass on to their users, directly or not.
function(_qvn_usage_closure target out)
  _qvn_usage_items(${target} ON items)
  _qvn_with_passed_on(seen ${items})
  set(${out} "${seen}" PARENT_SCOPE)
endfunction()

# Sets <out> to the items given and what each of them passes on (_qvn_passed_on), once each.
function(_qvn_with_passed_on out)
  set(all ${ARGN})
  foreach(item IN LISTS ARGN)
    _qvn_passed_on(${item} more)
    list(APPEND all ${more})
  endforeach()
  list(REMOVE_DUPLICATES all)
  set(${out} "${all}" PARENT_SCOPE)
endfunction()

# Sets <out> to the flavour of a test: "" or any of _Gui, _Network, _Widgets, in that order,
# for the Qt modules whose definitions reach its compile.
function(_qvn_test_flavour target out)
  _qvn_usage_closure(${target} seen)
  set(flavour "")
  foreach(module IN ITEMS Gui Network Widgets)
    if(Qt6::${module} IN_LIST seen)
      string(APPEND flavour _${module})
    endif()
  endforeach()
  set(${out} "${flavour}" PARENT_SCOPE)
endfunction()

# The sources of every test unit (_qvn_test_unit), once all tests are known: each a generated
# file that includes up to QVN_TEST_BATCH_SIZE of the unit's test files, by their path from the
# source root (so the file is the same in every clone, and ccache serves it in any of them).
function(_qvn_write_test_units)
  get_property(units GLOBAL PROPERTY QVN_TEST_UNITS)
  get_filename_component(root ${QVN_SOURCE_ROOT} ABSOLUTE)
  foreach(unit IN LISTS units)
    get_target_property(files ${unit} QVN_TEST_FILES)
    get_target_property(dir ${unit} BINARY_DIR)
    string(CONCAT header "// Generated by CMake (_qvn_write_test_units): tests of ${unit}.\n"
                         "#include <QtTest>\n#include \"cmake/testmainregistry.h\"\n")
    _qvn_write_include_batches("${files}" ${QVN_TEST_BATCH_SIZE} ${root} "${header}"
                               ${dir}/${unit}_batches/batch_ batch_files)
    target_sources(${unit} PRIVATE ${batch_files})
  endforeach()
endfunction()

# Called once, at the end of the top-level CMakeLists.txt. Its work waits for the end of that
# folder's processing, after the calls folders deferred there (tests that need a folder read
# later, such as the dev server's), so that every test is known.
function(qvn_finish_tests)
  if(BUILD_TESTING)
    cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _qvn_finish_tests_deferred)
  endif()
endfunction()

function(_qvn_finish_tests_deferred)
  _qvn_write_test_units()
  _qvn_precompile_test_headers()
endfunction()

# Creates <donor>, an object library whose only job is to precompile <headers> (the header
# names as target_precompile_headers takes them), and <donor>_sum, the checksum ccache reads
# for it: ccache hashes a precompiled header at every compile that uses it, 0.2 GB, seconds even
# for a hit; it reads this checksum instead (pch_external_checksum), one of what the header is
# made from, the same in every clone (cmake/pchsum.cmake). The caller gives the donor the
# libraries and options of the compiles that are to reuse its header.
function(_qvn_pch_donor donor)
  add_library(${donor} OBJECT ${QVN_SOURCE_ROOT}/cmake/testpch.cpp)
  set_target_properties(${donor} PROPERTIES AUTOMOC OFF UNITY_BUILD OFF)
  target_precompile_headers(${donor} PRIVATE ${ARGN})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # clang stamps the modification times of the headers it read into the .pch and refuses it
    # once one differs, which ccache's copy of it would in any other clone.
    target_compile_options(${donor} PRIVATE -Xclang -fno-pch-timestamp)
  endif()
  set(dir ${CMAKE_BINARY_DIR}/CMakeFiles/${donor}.dir)
  set(gch ${dir}/cmake_pch.hxx.${QVN_PCH_SUFFIX})
  string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
  set(defines "$<TARGET_PROPERTY:${donor},COMPILE_DEFINITIONS>")
  set(includes "$<TARGET_PROPERTY:${donor},INCLUDE_DIRECTORIES>")
  set(options "$<TARGET_PROPERTY:${donor},COMPILE_OPTIONS>")
  add_custom_command(
    OUTPUT ${gch}.sum
    COMMAND ${CMAKE_COMMAND} -DCOMPILER=${CMAKE_CXX_COMPILER} -DSTD=${CMAKE_CXX_STANDARD}
            "-DFLAGS=${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${config}}" "-DDEFINES=$<JOIN:${defines},|>"
            "-DINCLUDES=$<JOIN:${includes},|>" "-DOPTIONS=$<JOIN:${options},|>"
            -DHEADER=${dir}/cmake_pch.hxx -DROOT=${CMAKE_SOURCE_DIR} -DOUT=${gch}.sum
            -P ${QVN_SOURCE_ROOT}/cmake/pchsum.cmake
    DEPENDS ${gch} ${QVN_SOURCE_ROOT}/cmake/pchsum.cmake VERBATIM)
  add_custom_target(${donor}_sum DEPENDS ${gch}.sum)
  add_dependencies(${donor}_sum ${donor})
endfunction()

# Puts the header of <donor> in front of <sources> of <target>, as REUSE_FROM would, which
# CMake before 3.26 cannot across folders: found beside it (GCC's .gch, clang's .pch), each
# compile waiting for (and redone after) the header. With GCC a mismatch falls back to parsing
# the headers (-Winvalid-pch says "not using"); clang stops with an error, so a donor's options
# must be its users' (the flavours below).
function(_qvn_use_pch target donor)
  set(header ${CMAKE_BINARY_DIR}/CMakeFiles/${donor}.dir/cmake_pch.hxx)
  add_dependencies(${target} ${donor}_sum)
  set_property(SOURCE ${ARGN} TARGET_DIRECTORY ${target} APPEND PROPERTY OBJECT_DEPENDS ${header}.${QVN_PCH_SUFFIX}.sum)
  set_property(SOURCE ${ARGN} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_OPTIONS
               -Winvalid-pch -Wno-error=invalid-pch -include ${header})
endfunction()

function(_qvn_precompile_test_headers)
  if(NOT QVN_PCH)
    return()
  endif()
  get_property(tests GLOBAL PROPERTY QVN_PCH_TESTS)
  foreach(test IN LISTS tests)
    _qvn_test_flavour(${test} flavour)
    set(donor qvn_test_pch${flavour})
    if(NOT TARGET ${donor})
      string(REPLACE "_" ";" modules "${flavour}")
      list(REMOVE_ITEM modules "")
      qvn_find_components(Qt6 Test ${modules})
      set(libs "")
      foreach(module IN LISTS modules)
        list(APPEND libs Qt6::${module})
      endforeach()
      _qvn_pch_donor(${donor} <QtTest>)
      _qvn_test_program(${donor} ${libs})
    endif()
    # The donor's header goes in front of each of the test's sources that include <QtTest> or
    # <QTest>. Not in front of the others (the moc file CMake adds is mostly empty, the GL
    # driver small), where loading the 230 MB header would cost seconds for nothing.
    get_target_property(sources ${test} SOURCES)
    get_target_property(dir ${test} SOURCE_DIR)
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    list(TRANSFORM sources PREPEND ${dir}/ REGEX "^[^/]")
    set(users "")
    foreach(source IN LISTS sources)
      set(includes "")
      # A test file compiled through a unit's batch is not compiled itself.
      get_source_file_property(batched ${source} TARGET_DIRECTORY ${test} HEADER_FILE_ONLY)
      if(batched)
        continue()
      endif()
      if(EXISTS ${source})
        file(STRINGS ${source} includes REGEX "^#include <Qt?Test>")
      endif()
      if(includes)
        list(APPEND users ${source})
      endif()
    endforeach()
    if(NOT users)
      continue()
    endif()
    _qvn_use_pch(${test} ${donor} ${users})
  endforeach()
endfunction()

# ---- precompiled Qt and standard headers for the libraries and programs ----
# A batch of a library parses the standard and QtCore headers its files include before any of
# its own code: in the map library's first batch 6.5 s of 31.5. With QVN_PCH the headers most
# files include (cmake/librarypch.h) are compiled once per flavour of compile options, and every
# batch of a library or program, and its QML type registrations, reuse them. Those
# headers read no macro that differs between our compiles but the options' own (__OPTIMIZE__,
# the sanitizers, -fPIC), so a flavour is a set of options. Left out: the tests' own sources
# (they have <QtTest>'s), the code qmlcachegen and rcc write (built with other options), and the
# targets that do not see QtCore. Called once, at the end of the top-level CMakeLists, once every
# target and its options are known (after qvn_unoptimise_outside_engines and qvn_finish_tests,
# whose deferred work this waits for).
function(qvn_precompile_library_headers)
  if(QVN_PCH)
    cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _qvn_precompile_library_headers_deferred)
  endif()
endfunction()

function(_qvn_precompile_library_headers_deferred)
  get_property(tests GLOBAL PROPERTY QVN_PCH_TESTS)
  _qvn_targets_in(${CMAKE_SOURCE_DIR} targets)
  set(flavours "")
  foreach(target IN LISTS targets)
    if(target MATCHES "^qvn_(test_)?pch" OR target STREQUAL "qvn_testrunner")
      continue()
    endif()
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    _qvn_library_pch_sources(${target} "${tests}" sources)
    if(NOT sources)
      continue()
    endif()
    _qvn_usage_closure(${target} seen)
    if(NOT Qt6::Core IN_LIST seen)
      continue()
    endif()
    _qvn_pch_options(${target} options key)
    list(FIND flavours "${key}" index)
    if(index EQUAL -1)
      list(LENGTH flavours index)
      list(APPEND flavours "${key}")
      set(donor qvn_pch${index})
      _qvn_pch_donor(${donor} ${QVN_SOURCE_ROOT}/cmake/librarypch.h)
      qvn_find_components(Qt6 Core)
      target_link_libraries(${donor} PRIVATE Qt6::Core)
      set_target_properties(${donor} PROPERTIES COMPILE_OPTIONS "${options}")
    endif()
    _qvn_use_pch(${target} qvn_pch${index} ${sources})
  endforeach()
endfunction()

# Sets <options> to <target>'s own compile options, and <key> to those of them that decide
# whether a precompiled header serves its compiles: not the warnings, nor the path map, nor the
# options a Qt plugin takes over from its backing library (ours, with options of the same kind).
# -fPIC is not among them: everything that sees QtCore compiles with it.
function(_qvn_pch_options target options key)
  get_target_property(own ${target} COMPILE_OPTIONS)
  if(NOT own)
    set(own "")
  endif()
  list(FILTER own EXCLUDE REGEX "^\\$<TARGET_PROPERTY:[^,]*,COMPILE_OPTIONS>$")
  set(deciding ${own})
  list(FILTER deciding EXCLUDE REGEX "^-W|^-ffile-prefix-map=")
  set(${options} "${own}" PARENT_SCOPE)
  string(MD5 digest "${deciding}")
  set(${key} ${digest} PARENT_SCOPE)
endfunction()

# Sets <out> to the sources of <target> that get the libraries' header: the batches CMake's
# unity build will write (named ahead: a name no batch takes is never compiled) and its other
# C++ sources compiled on their own; none of a test (in <tests>). Not the moc file: a tenth of
# a second to compile, where loading the header takes half a second.
function(_qvn_library_pch_sources target tests out)
  get_target_property(sources ${target} SOURCES)
  if(target IN_LIST tests OR NOT sources)
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  get_target_property(dir ${target} BINARY_DIR)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(unity ${target} UNITY_BUILD)
  set(result "")
  set(batched 0)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.(cpp|cxx|cc)$" OR source MATCHES "^\\$<"
       OR source MATCHES "/\\.rcc/|/\\.qt/|plugin_init\\.cpp$|Plugin\\.cpp$")
      continue()
    endif()
    if(NOT IS_ABSOLUTE ${source})
      set(source ${source_dir}/${source})
    endif()
    get_source_file_property(header_only ${source} TARGET_DIRECTORY ${target} HEADER_FILE_ONLY)
    get_source_file_property(alone ${source} TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
    if(header_only)
      continue()
    elseif(unity AND NOT alone)
      math(EXPR batched "${batched} + 1")
    else()
      list(APPEND result ${source})
    endif()
  endforeach()
  if(batched GREATER 0)
    get_target_property(size ${target} UNITY_BUILD_BATCH_SIZE)
    if(NOT size OR size EQUAL 0)
      set(size ${batched})
    endif()
    math(EXPR last "(${batched} - 1) / ${size}")
    foreach(index RANGE ${last})
      list(APPEND result ${dir}/CMakeFiles/${target}.dir/Unity/unity_${index}_cxx.cxx)
    endforeach()
  endif()
  set(${out} ${result} PARENT_SCOPE)
endfunction()
