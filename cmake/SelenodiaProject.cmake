# Helpers shared by the project's CMake files.

# selenodia_add_test(NAME SOURCES src... [LIBS lib...] [LABELS label...])
#
# A GoogleTest program registered with CTest, one CTest test per test case.
# Every test runs with its data directory (and so its default device) in
# the build tree, so that nothing touches the user's own device; tests that
# need a device of their own make one with selenodia::test::TempDevice.
#
# LABELS become the CTest labels of every test of the program (ctest -L),
# and the target selenodia-tests-LABEL builds every program with that
# label. The label "threads" marks programs whose tests run several
# threads or processes; they run once more under ThreadSanitizer in CI.
function(selenodia_add_test name)
  if(NOT SELENODIA_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} selenodia-testsupport GTest::gtest GTest::gtest_main GTest::gmock)
  set(scratch ${CMAKE_BINARY_DIR}/test-devices)
  set(properties ENVIRONMENT "XDG_DATA_HOME=${scratch}/home;SELENODIA_TEST_SCRATCH=${scratch};TZ=UTC;LANG=C;LC_ALL=C")
  if(T_LABELS)
    list(APPEND properties LABELS "${T_LABELS}")
    foreach(label IN LISTS T_LABELS)
      set_property(GLOBAL APPEND PROPERTY SELENODIA_TEST_LABELS ${label})
      set_property(GLOBAL APPEND PROPERTY SELENODIA_TESTS_LABELLED_${label} ${name})
    endforeach()
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ${properties}
    TEST_PREFIX "${name}.")
endfunction()

# Adds selenodia-tests-LABEL for every label given to selenodia_add_test;
# called once, after every folder has been added.
function(selenodia_add_label_targets)
  get_property(labels GLOBAL PROPERTY SELENODIA_TEST_LABELS)
  if(NOT labels)
    return()
  endif()
  list(REMOVE_DUPLICATES labels)
  foreach(label IN LISTS labels)
    get_property(programs GLOBAL PROPERTY SELENODIA_TESTS_LABELLED_${label})
    add_custom_target(selenodia-tests-${label})
    add_dependencies(selenodia-tests-${label} ${programs})
  endforeach()
endfunction()

# selenodia_add_benchmark(NAME SOURCES src... [LIBS lib...])
function(selenodia_add_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# selenodia_add_subfolders()
#
# Adds, in name order, every folder of the current source folder that has a
# CMakeLists.txt: a new program or benchmark needs only its own folder.
function(selenodia_add_subfolders)
  file(GLOB entries LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT entries)
  foreach(entry IN LISTS entries)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${entry}/CMakeLists.txt)
      add_subdirectory(${entry})
    endif()
  endforeach()
endfunction()
