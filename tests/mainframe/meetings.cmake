# The Meetings page of the main window (GUI, under Xvfb): rows, sorting,
# context menu, information panel, and the meeting commands against a test
# site running the real scripts.
quorvex_test(mainframe_meetings_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/MainFrmMeetingsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MainFrmFixture.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/WxTestEnvironment.cpp
  DEPS qv_mainframe qv_room qv_meeting qv_features qv_options qv_net qv_xml qv_util qv_platform
  LABELS gui site
  TIMEOUT 600)
