# The command line and its link form, in-process: the parser needs no display.
quorvex_test(app_command_line_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/CommandLineTest.cpp
    ${CMAKE_SOURCE_DIR}/src/app/CommandLine.cpp
  DEPS wx::base)
target_include_directories(app_command_line_tests PRIVATE ${CMAKE_SOURCE_DIR}/src)
