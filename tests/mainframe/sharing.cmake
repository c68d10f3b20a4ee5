# The host's screen sharing from the main window in a live meeting (GUI, under
# Xvfb with a window manager): Tessrel and x11vnc capture the test display
# into the test site's meeting; remote control from the chooser to the grant,
# with a viewer the server connects out to. It takes its turn with the other
# sharing programs (see tests/sharing/capture.cmake).
quorvex_test(mainframe_sharing_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/MainFrmSharingTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MainFrmFixture.cpp
    ${CMAKE_SOURCE_DIR}/tests/sharing/RfbViewer.cpp
    ${CMAKE_SOURCE_DIR}/tests/sharing/SharingDesk.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/WxTestEnvironment.cpp
  DEPS qv_mainframe qv_sharing qv_room qv_meeting qv_options qv_net qv_xml qv_util qv_platform
  LABELS gui site
  TIMEOUT 900)
add_dependencies(mainframe_sharing_tests Fennigrab Tessrel)
set_tests_properties(mainframe_sharing_tests PROPERTIES RESOURCE_LOCK tessrel)
