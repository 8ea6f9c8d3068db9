# Shared helpers for the project's targets.

# jov_add_test(<name> SOURCES ... LIBS ... [ENV k=v ...] [LABELS ...] [PREFIX p] [EXPORTS])
# Builds one GoogleTest executable into the application folder and registers
# its tests with CTest, run from that folder, named "<PREFIX><Suite>.<Test>"
# (PREFIX defaults to "<name>."). EXPORTS exports the test
# program's own symbols (to stand in for the host program's version symbol);
# leave it off in tests that dlopen a library whose core they also link.
function(jov_add_test name)
  cmake_parse_arguments(ARG "EXPORTS" "PREFIX" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
  if(NOT DEFINED ARG_PREFIX)
    set(ARG_PREFIX "${name}.")
  endif()
  if(NOT JOV_BUILD_TESTS)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  if(ARG_EXPORTS)
    set_target_properties(${name} PROPERTIES ENABLE_EXPORTS ON)
  endif()
  include(GoogleTest)
  gtest_discover_tests(${name}
    TEST_PREFIX "${ARG_PREFIX}"
    WORKING_DIRECTORY ${JOV_BIN_DIR}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "${ARG_ENV}" LABELS "${ARG_LABELS}")
endfunction()

# jov_add_export_test(<library target> <file listing the exports>)
# Checks with nm -D that the shared library exports exactly the listed names.
function(jov_add_export_test target listfile)
  if(NOT JOV_BUILD_TESTS)
    return()
  endif()
  add_test(NAME ${target}.ExportList
    COMMAND ${CMAKE_SOURCE_DIR}/tools/check-exports $<TARGET_FILE:${target}> ${listfile})
endfunction()

# jov_add_benchmark(<name> SOURCES ... LIBS ...)
function(jov_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT JOV_BUILD_BENCH)
    return()
  endif()
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
