# The command line and its link form, in-process: the parser needs no display.
quorvex_test(app_command_line_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/CommandLineTest.cpp
    ${CMAKE_SOURCE_DIR}/src/app/CommandLine.cpp
  DEPS wx::base)
target_include_directories(app_command_line_tests PRIVATE ${CMAKE_SOURCE_DIR}/src)

# The real program under its own Xvfb and window manager. Each copy it starts
# has run-time folders of its own, so other copies of the program on the
# machine do not matter.
quorvex_test(app_startup_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/StartupTest.cpp
  LABELS gui
  TIMEOUT 900)
foreach(_needed quorvex quorvex_catalogs)
  if(TARGET ${_needed})
    add_dependencies(app_startup_tests ${_needed})
  endif()
endforeach()
