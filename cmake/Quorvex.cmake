# Helpers shared by the subsystem folders.

# quorvex_library(<name> SOURCES ... [DEPS ...])
# A static library for one subsystem folder, its headers reachable as "<folder>/Header.h".
# Our own libraries in DEPS (names "qv_...") are linked once they exist. A folder
# library whose folder has no code yet is skipped, so a folder can name the
# subsystems it will use before they are built; any other name fails the
# configure (quorvex_check_dependencies).
function(quorvex_library name)
  cmake_parse_arguments(Q "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${Q_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  quorvex_link(${name} ${Q_DEPS})
endfunction()

# Links target with deps; our own libraries are linked only once they exist.
function(quorvex_link target)
  foreach(dep IN LISTS ARGN)
    if(dep MATCHES "::" OR NOT dep MATCHES "^qv_")
      target_link_libraries(${target} PUBLIC ${dep})
    else()
      target_link_libraries(${target} PUBLIC $<TARGET_NAME_IF_EXISTS:${dep}>)
      set_property(GLOBAL APPEND PROPERTY QUORVEX_OWN_DEPENDENCIES "${target}>${dep}")
    endif()
  endforeach()
endfunction()

# Runs once every folder was read: each of our own libraries named as a
# dependency exists or belongs to a folder without code yet. A misspelt name
# would otherwise be skipped in silence and surface as link errors elsewhere.
function(quorvex_check_dependencies)
  get_property(_pairs GLOBAL PROPERTY QUORVEX_OWN_DEPENDENCIES)
  get_property(_empty GLOBAL PROPERTY QUORVEX_EMPTY_LIBRARIES)
  foreach(_pair IN LISTS _pairs)
    string(REPLACE ">" ";" _parts "${_pair}")
    list(GET _parts 0 _target)
    list(GET _parts 1 _dep)
    if(NOT TARGET ${_dep} AND NOT _dep IN_LIST _empty)
      message(FATAL_ERROR "${_target} depends on ${_dep}, which no folder defines")
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL quorvex_check_dependencies)

# quorvex_part_library(<name> SOURCES ... [DEPS ...]): a small library of some
# of the calling folder's sources that needs less than the folder does (a
# format parser without the GUI, which fuzzers and benchmarks link alone).
# Call it before quorvex_folder_library, which leaves those sources out and
# links the part.
function(quorvex_part_library name)
  cmake_parse_arguments(Q "" "" "SOURCES;DEPS" ${ARGN})
  list(TRANSFORM Q_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  quorvex_library(${name} SOURCES ${Q_SOURCES} DEPS ${Q_DEPS})
  set_property(DIRECTORY APPEND PROPERTY QUORVEX_PART_SOURCES ${Q_SOURCES})
  set_property(DIRECTORY APPEND PROPERTY QUORVEX_PART_LIBRARIES ${name})
endfunction()

# quorvex_folder_library(<name> DEPS ...): a library of every .cpp in the calling
# folder but its parts' sources, defined only once the folder has sources.
function(quorvex_folder_library name)
  cmake_parse_arguments(Q "" "" "DEPS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  get_property(_part_sources DIRECTORY PROPERTY QUORVEX_PART_SOURCES)
  get_property(_parts DIRECTORY PROPERTY QUORVEX_PART_LIBRARIES)
  if(_part_sources)
    list(REMOVE_ITEM _sources ${_part_sources})
  endif()
  if(_sources)
    quorvex_library(${name} SOURCES ${_sources} DEPS ${_parts} ${Q_DEPS})
  else()
    set_property(GLOBAL APPEND PROPERTY QUORVEX_EMPTY_LIBRARIES ${name})
  endif()
endfunction()

# Includes every *.cmake file of the calling folder: test folders shared by
# several areas keep one file per area.
macro(quorvex_include_parts)
  file(GLOB _parts CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cmake)
  foreach(_part IN LISTS _parts)
    include(${_part})
  endforeach()
endmacro()

# quorvex_test(<name> SOURCES ... [DEPS ...] [LABELS ...] [TIMEOUT s])
# One GoogleTest program registered with CTest. Tests find the source tree, the
# build tree and the run-time folder through the environment.
function(quorvex_test name)
  cmake_parse_arguments(Q "" "TIMEOUT;SHARDS" "SOURCES;DEPS;LABELS" ${ARGN})
  # Every test program fails on a failed toolkit assertion.
  add_executable(${name} ${Q_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/ToolkitAssertions.cpp)
  target_link_libraries(${name} PRIVATE quorvex_test_support GTest::gtest GTest::gtest_main wx::base)
  quorvex_link(${name} ${Q_DEPS})
  # The program's shipped files are read where the build puts them.
  if(TARGET qv_platform)
    target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/ShippedFiles.cpp)
    target_link_libraries(${name} PRIVATE qv_platform)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(NOT Q_TIMEOUT)
    set(Q_TIMEOUT 300)
  endif()
  set(_environment "QUORVEX_SOURCE_DIR=${CMAKE_SOURCE_DIR};QUORVEX_BINARY_DIR=${CMAKE_BINARY_DIR};QUORVEX_RUNTIME_DIR=${QUORVEX_RUNTIME_DIR}")
  if(NOT Q_SHARDS OR Q_SHARDS LESS 2)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT ${Q_TIMEOUT} LABELS "${Q_LABELS}" ENVIRONMENT "${_environment}")
    return()
  endif()
  # A long program runs as several tests side by side, each a share of its
  # cases (GoogleTest's sharding).
  math(EXPR _last "${Q_SHARDS} - 1")
  foreach(_index RANGE ${_last})
    if(_index EQUAL 0)
      set(_test ${name})
    else()
      math(EXPR _number "${_index} + 1")
      set(_test ${name}_${_number})
    endif()
    quorvex_test_run(${_test} ${name} ${Q_TIMEOUT} "${Q_LABELS}"
      "${_environment};GTEST_TOTAL_SHARDS=${Q_SHARDS};GTEST_SHARD_INDEX=${_index}")
  endforeach()
endfunction()

# quorvex_test_run(test program timeout labels environment): one more run of
# a test program, as a test of its own. Runs of one program at once would
# write one results file over another: each run's results go to a file named
# after its test.
function(quorvex_test_run test program timeout labels environment)
  add_test(NAME ${test} COMMAND /bin/sh -c
    "case \"\$GTEST_OUTPUT\" in xml:*/) GTEST_OUTPUT=\"\$GTEST_OUTPUT\$1.xml\"; export GTEST_OUTPUT ;; esac; exec \"\$0\""
    $<TARGET_FILE:${program}> ${test})
  set_tests_properties(${test} PROPERTIES TIMEOUT ${timeout} LABELS "${labels}" ENVIRONMENT "${environment}")
endfunction()
