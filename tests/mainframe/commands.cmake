# External commands as records against the real main window (GUI, under
# Xvfb): each command answered once into its own file, and commands that
# came as links asking first.
quorvex_test(mainframe_command_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/MainFrmCommandRecordTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MainFrmFixture.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/WxTestEnvironment.cpp
  DEPS qv_mainframe qv_options qv_net qv_util qv_platform
  LABELS gui)
