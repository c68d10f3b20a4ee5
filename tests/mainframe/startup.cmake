# The start-up of the main window against a test site running the real
# scripts (GUI, under Xvfb): the first room and meeting, the last room, and
# the user id kept while a meeting runs.
quorvex_test(mainframe_startup_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/MainFrmStartupTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MainFrmFixture.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/WxTestEnvironment.cpp
  DEPS qv_mainframe qv_room qv_meeting qv_options qv_net qv_xml qv_util qv_platform
  LABELS gui site
  TIMEOUT 600)
