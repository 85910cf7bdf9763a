# Helpers that give every library and test program of the workstation the same shape.

# A test program's own code only drives the libraries it tests, yet compiling it is a third of a build and its tests
# run as fast unoptimised: it is compiled without optimisation beside the libraries' -O2. Empty: as the libraries
# (under the sanitizers, which compile everything unoptimised).
if(CMAKE_BUILD_TYPE MATCHES "^(RelWithDebInfo|Release)$")
  set(zelto_test_optimize_default -O0)
else()
  set(zelto_test_optimize_default "")
endif()
set(ZELTO_TEST_OPTIMIZE "${zelto_test_optimize_default}" CACHE STRING "Optimisation of the test programs' own code")

# Precompiled headers are built once per kind and reused by every target of that kind. The compiler takes a header
# only with the optimisation it was made with, so the test programs have their own.
function(zelto_pch name header qt_library)
  add_library(${name} STATIC ${PROJECT_SOURCE_DIR}/cmake/pch_dummy.cpp)
  target_link_libraries(${name} PUBLIC ${qt_library})
  target_precompile_headers(${name} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/${header})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  target_compile_options(${name} PRIVATE ${ARGN})
endfunction()
zelto_pch(zelto_pch_core pch_core.h Qt6::Core)
zelto_pch(zelto_pch_widgets pch_widgets.h Qt6::Widgets)
if(ZELTO_TEST_OPTIMIZE)
  zelto_pch(zelto_pch_core_tests pch_core.h Qt6::Core ${ZELTO_TEST_OPTIMIZE})
  zelto_pch(zelto_pch_widgets_tests pch_widgets.h Qt6::Widgets ${ZELTO_TEST_OPTIMIZE})
  set(zelto_test_pch _tests)
endif()

# Unity build: the sources of a library or program are compiled in batches, each batch one translation unit, which
# parses the shared headers once per batch instead of once per file. Names local to a file (anonymous namespaces,
# static functions) must therefore differ between the files of one target. -DZELTO_UNITY_BATCH=0 compiles file by
# file, which rebuilds less after editing one file.
set(ZELTO_UNITY_BATCH 8 CACHE STRING "Sources per unity batch (0 compiles each source on its own)")
function(zelto_unity target)
  if(ZELTO_UNITY_BATCH GREATER 0)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ZELTO_UNITY_BATCH})
  endif()
endfunction()

# zelto_library(NAME KIND core|widgets SOURCES ... LIBS ...)
# A library of one folder of src/; includes are written from src/ ("platform/dbf/table.h").
function(zelto_library name)
  cmake_parse_arguments(A "" "KIND" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  zelto_unity(${name})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${A_LIBS})
  if(A_KIND STREQUAL "widgets")
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(${name} PUBLIC Qt6::Widgets)
    target_precompile_headers(${name} REUSE_FROM zelto_pch_widgets)
  else()
    target_link_libraries(${name} PUBLIC Qt6::Core)
    target_precompile_headers(${name} REUSE_FROM zelto_pch_core)
  endif()
endfunction()

# zelto_test(NAME KIND core|widgets SOURCES ... LIBS ... [SHARDS N] [APART PART FILTER M])
# One GoogleTest program for one folder of tests/; widget tests run offscreen. A test program declares no QObject
# classes of its own (it is built without the meta-object compiler). CTest runs it as N tests (NAME/0 ...,
# or NAME alone for one), each a process running every N-th of the program's tests (GoogleTest's sharding): the
# shards spread over the cores, while each process starts Qt and makes what its tests share (a demo folder) once for
# many tests. A long program takes more shards, so that no shard is left to run alone at the end.
# APART runs the tests that GoogleTest's FILTER picks in processes of their own, M shards named NAME/PART/0 ...,
# and the rest in the N: tests that fork the process at every step are several times slower in a process that
# windows have grown first, as each fork copies the whole process's page tables.
function(zelto_test name)
  cmake_parse_arguments(A "" "KIND;SHARDS" "SOURCES;LIBS;APART" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  zelto_unity(${name})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${ZELTO_TEST_OPTIMIZE})
  if(A_KIND STREQUAL "widgets")
    target_link_libraries(${name} PRIVATE ${A_LIBS} zelto_testsupport_gui GTest::gtest GTest::gmock)
    target_precompile_headers(${name} REUSE_FROM zelto_pch_widgets${zelto_test_pch})
  else()
    target_link_libraries(${name} PRIVATE ${A_LIBS} zelto_testsupport GTest::gtest GTest::gmock)
    target_precompile_headers(${name} REUSE_FROM zelto_pch_core${zelto_test_pch})
  endif()
  if(NOT A_SHARDS)
    set(A_SHARDS 1)
  endif()
  if(A_APART)
    list(GET A_APART 0 part)
    list(GET A_APART 1 filter)
    list(GET A_APART 2 shards)
    zelto_test_shards(${name} ${name}/${part} ${shards} --gtest_filter=${filter})
    zelto_test_shards(${name} ${name} ${A_SHARDS} --gtest_filter=-${filter})
  else()
    zelto_test_shards(${name} ${name} ${A_SHARDS})
  endif()
endfunction()

# CTest's tests for the test program NAME: SHARDS processes named PREFIX/0 ... (PREFIX alone for one), each running
# every SHARDS-th of the program's tests that the further arguments leave.
function(zelto_test_shards name prefix shards)
  math(EXPR last "${shards} - 1")
  foreach(shard RANGE ${last})
    if(shards EQUAL 1)
      set(test ${prefix})
    else()
      set(test ${prefix}/${shard})
    endif()
    add_test(NAME ${test} COMMAND ${name} --gtest_brief=1 ${ARGN} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${test} PROPERTIES ENVIRONMENT
      "QT_QPA_PLATFORM=offscreen;ZELTO_SOURCE_DIR=${PROJECT_SOURCE_DIR};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${shard}")
  endforeach()
endfunction()

# zelto_checkout_paths(SOURCES ... [DEFINES NAME=VALUE ...])
# Test sources that compile in a path of the checkout or of its build: ZELTO_SOURCE_DIR_DEFAULT (the checkout, where
# a test finds tests/ when ZELTO_SOURCE_DIR is not set) and DEFINES are given to these sources alone, each compiled on
# its own. The rest of the test program then compiles alike in every checkout, and the compiler cache serves it to
# all of them (a precompiled header puts every definition of the command line into the cache's key).
function(zelto_checkout_paths)
  cmake_parse_arguments(A "" "" "SOURCES;DEFINES" ${ARGN})
  set_source_files_properties(${A_SOURCES} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON
    COMPILE_DEFINITIONS "ZELTO_SOURCE_DIR_DEFAULT=\"${PROJECT_SOURCE_DIR}\";${A_DEFINES}")
endfunction()

# Adds every immediate subfolder of the current folder that has a CMakeLists.txt.
function(zelto_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
