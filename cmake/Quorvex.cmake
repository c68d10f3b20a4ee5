# Helpers shared by the subsystem folders.

# quorvex_library(<name> SOURCES ... [DEPS ...])
# A static library for one subsystem folder, its headers reachable as "<folder>/Header.h".
# Our own libraries in DEPS (names without "::") that do not exist yet are skipped,
# so a folder can name the subsystems it will use before they are built.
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
    endif()
  endforeach()
endfunction()

# quorvex_folder_library(<name> DEPS ...): a library of every .cpp in the calling
# folder, defined only once the folder has sources.
function(quorvex_folder_library name)
  cmake_parse_arguments(Q "" "" "DEPS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(_sources)
    quorvex_library(${name} SOURCES ${_sources} DEPS ${Q_DEPS})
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
  cmake_parse_arguments(Q "" "TIMEOUT" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${Q_SOURCES})
  target_link_libraries(${name} PRIVATE quorvex_test_support GTest::gtest GTest::gtest_main)
  quorvex_link(${name} ${Q_DEPS})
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
