# Helpers shared by the subsystem folders.

# quorvex_library(<name> SOURCES ... [DEPS ...])
# A static library for one subsystem folder, its headers reachable as "<folder>/Header.h".
function(quorvex_library name)
  cmake_parse_arguments(Q "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${Q_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${Q_DEPS})
endfunction()

# quorvex_test(<name> SOURCES ... [DEPS ...] [LABELS ...] [TIMEOUT s])
# One GoogleTest program registered with CTest. Tests find the source tree, the
# build tree and the run-time folder through the environment.
function(quorvex_test name)
  cmake_parse_arguments(Q "" "TIMEOUT" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${Q_SOURCES})
  target_link_libraries(${name} PRIVATE quorvex_test_support ${Q_DEPS} GTest::gtest GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  if(NOT Q_TIMEOUT)
    set(Q_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${Q_TIMEOUT}
    LABELS "${Q_LABELS}"
    ENVIRONMENT "QUORVEX_SOURCE_DIR=${CMAKE_SOURCE_DIR};QUORVEX_BINARY_DIR=${CMAKE_BINARY_DIR};QUORVEX_RUNTIME_DIR=${QUORVEX_RUNTIME_DIR}")
endfunction()
