# Shared helpers for the project's targets.

# jov_add_test(<name> SOURCES ... LIBS ... [ENV k=v ...] [LABELS ...] [PREFIX p] [EXPORTS]
#               [TIMEOUT seconds])
# Builds one GoogleTest executable into the application folder and registers
# its tests with CTest, run from that folder, named "<PREFIX><Suite>.<Test>"
# (PREFIX defaults to "<name>."). EXPORTS exports the test
# program's own symbols (to stand in for the host program's version symbol);
# leave it off in tests that dlopen a library whose core they also link.
# TIMEOUT gives each test its own time-out in place of CTest's.
function(jov_add_test name)
  cmake_parse_arguments(ARG "EXPORTS" "PREFIX;TIMEOUT" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
  if(NOT DEFINED ARG_PREFIX)
    set(ARG_PREFIX "${name}.")
  endif()
  if(NOT JOV_BUILD_TESTS)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} jovprocessstart GTest::gtest GTest::gtest_main)
  # The time scale and bounded waits of testing/ are header only: every
  # test has them.
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/testing/include)
  if(ARG_EXPORTS)
    set_target_properties(${name} PROPERTIES ENABLE_EXPORTS ON)
  endif()
  set(timeout "")
  if(ARG_TIMEOUT)
    set(timeout TIMEOUT ${ARG_TIMEOUT})
  endif()
  include(GoogleTest)
  gtest_discover_tests(${name}
    TEST_PREFIX "${ARG_PREFIX}"
    WORKING_DIRECTORY ${JOV_BIN_DIR}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${timeout} ENVIRONMENT "${ARG_ENV}" LABELS "${ARG_LABELS}")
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

# jov_add_library(<name> [CORE <sources>...] API <sources>...
#                 [WHOLE_ARCHIVE] [EXCLUDE_LIBS])
# One library of the application folder: the static core <name>_core (made
# from CORE, or made before, for example from a glob; tested directly) and
# the shared library <name> of the API sources over it. Its exports are
# exactly the names of the folder's exports.txt: the version script is
# generated from the list and <name>.ExportList checks the built library
# against it. Undefined symbols fail the link. The shared library shows the
# folder's include/ (and the platform's headers, which the public headers
# use) to its users and compiles with src/ too. Like every shared library
# here it carries its SONAME (lib<name>.so), which callers that link it at
# load time need.
#   WHOLE_ARCHIVE  every object of the core goes in (exported classes)
#   EXCLUDE_LIBS   the symbols of the static libraries linked stay local
function(jov_add_library name)
  cmake_parse_arguments(ARG "WHOLE_ARCHIVE;EXCLUDE_LIBS" "" "CORE;API" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARG_CORE)
    add_library(${name}_core STATIC ${ARG_CORE})
  endif()
  add_library(${name} SHARED ${ARG_API})
  target_include_directories(${name}
    PUBLIC ${dir}/include $<TARGET_PROPERTY:jovplatform,INTERFACE_INCLUDE_DIRECTORIES>
    PRIVATE ${dir}/src)
  if(TARGET ${name}_core)
    if(ARG_WHOLE_ARCHIVE)
      target_link_libraries(${name} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}_core>")
    else()
      target_link_libraries(${name} PRIVATE ${name}_core)
    endif()
  endif()
  target_link_options(${name} PRIVATE "LINKER:--no-undefined")
  if(ARG_EXCLUDE_LIBS)
    target_link_options(${name} PRIVATE "LINKER:--exclude-libs,ALL")
  endif()
  jov_add_version_script(${name} ${dir}/exports.txt)
  jov_add_export_test(${name} ${dir}/exports.txt)
endfunction()

# jov_add_benchmark(<name> SOURCES ... LIBS ...)
function(jov_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT JOV_BUILD_BENCH)
    return()
  endif()
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} jovprocessstart benchmark::benchmark
    benchmark::benchmark_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# jov_add_version_script(<library target> <file listing the exports>)
# Links the shared library with a version script generated from the export
# list that jov_add_export_test checks: each plain line is a C name; a line
# "class Name" exports every member, the vtable and the type information of
# Name. Nothing else leaves the library. Editing the list reconfigures.
function(jov_add_version_script target listfile)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${listfile})
  file(STRINGS ${listfile} lines)
  set(names "")
  set(classes "")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    if(line MATCHES "^class[ \t]+(.+)$")
      string(STRIP "${CMAKE_MATCH_1}" class)
      string(APPEND classes "      ${class}::*;\n      \"vtable for ${class}\";\n"
        "      \"typeinfo for ${class}\";\n      \"typeinfo name for ${class}\";\n")
    else()
      string(APPEND names "    ${line};\n")
    endif()
  endforeach()
  set(script "/* Generated from ${listfile}. */\n{\n  global:\n${names}")
  if(classes)
    string(APPEND script "    extern \"C++\" {\n${classes}    };\n")
  endif()
  string(APPEND script "  local:\n    *;\n};\n")
  set(map ${CMAKE_CURRENT_BINARY_DIR}/${target}.map)
  file(CONFIGURE OUTPUT ${map} CONTENT "${script}" @ONLY)
  target_link_options(${target} PRIVATE "LINKER:--version-script=${map}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${map})
endfunction()
