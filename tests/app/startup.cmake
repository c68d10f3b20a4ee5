# The command line and its link form, in-process: the parser needs no display.
quorvex_test(app_command_line_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/CommandLineTest.cpp
    ${CMAKE_SOURCE_DIR}/src/app/CommandLine.cpp
  DEPS wx::base)
target_include_directories(app_command_line_tests PRIVATE ${CMAKE_SOURCE_DIR}/src)

# The real program under its own Xvfb and window manager. Serial: a running copy
# of the program started by another test would count as this one's first copy.
quorvex_test(app_startup_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/StartupTest.cpp
  LABELS gui
  TIMEOUT 600)
foreach(_needed quorvex quorvex_catalogs)
  if(TARGET ${_needed})
    add_dependencies(app_startup_tests ${_needed})
  endif()
endforeach()
set_tests_properties(app_startup_tests PROPERTIES RUN_SERIAL TRUE)
