# Fails when a source of the program outside View/ includes a header of
# View/: the windows sit on top of the other folders, never below them.
# The tests and main.cpp, which start the windows, may include them.
# Run as: cmake -DPELVANE_DIR=<pelvane source folder> -P NoViewIncludeOutsideView.cmake
if(NOT PELVANE_DIR)
  message(FATAL_ERROR "PELVANE_DIR is not set")
endif()
file(GLOB_RECURSE sources RELATIVE ${PELVANE_DIR}
  ${PELVANE_DIR}/*.h ${PELVANE_DIR}/*.hpp ${PELVANE_DIR}/*.cpp ${PELVANE_DIR}/*.inl)
set(offenders "")
foreach(source IN LISTS sources)
  if(source MATCHES "^(View|tests)/" OR source STREQUAL "main.cpp")
    continue()
  endif()
  file(STRINGS ${PELVANE_DIR}/${source} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    # "View/..." or <View/...> from the source root, or a relative path
    # that climbs into View/ ("../View/...", "../../View/...").
    if(line MATCHES "include[ \t]*[\"<]((\\.\\./)*)View/")
      string(STRIP "${line}" line)
      list(APPEND offenders "${source}: ${line}")
    elseif(line MATCHES "include[ \t]*[\"<]([^\">]*)[\">]")
      # A relative include that resolves into View/.
      set(included ${CMAKE_MATCH_1})
      if(included MATCHES "^\\.\\./")
        get_filename_component(folder ${PELVANE_DIR}/${source} DIRECTORY)
        get_filename_component(target ${folder}/${included} ABSOLUTE)
        file(RELATIVE_PATH target ${PELVANE_DIR} ${target})
        if(target MATCHES "^View/")
          string(STRIP "${line}" line)
          list(APPEND offenders "${source}: ${line}")
        endif()
      endif()
    endif()
  endforeach()
endforeach()
list(LENGTH offenders count)
if(count GREATER 0)
  list(JOIN offenders "\n  " text)
  message(FATAL_ERROR "${count} include(s) of View/ outside View/:\n  ${text}")
endif()
list(LENGTH sources total)
message(STATUS "No View/ include outside View/ (${total} files read).")
