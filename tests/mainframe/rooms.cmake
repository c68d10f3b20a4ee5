# The room list of the main window against a test site running the real
# scripts (GUI, under Xvfb): loading, entering, failures, removal, editing
# and room files.
quorvex_test(mainframe_rooms_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/MainFrmRoomsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MainFrmRoomEditTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MainFrmFixture.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/WxTestEnvironment.cpp
  DEPS qv_mainframe qv_room qv_meeting qv_options qv_net qv_xml qv_util qv_platform
  LABELS gui site
  TIMEOUT 600)
