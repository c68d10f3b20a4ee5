# The main window's shell commands, interface language, attendee list and
# meeting notifications (GUI, under Xvfb), with recording stand-ins for the
# system's opener and editor.
quorvex_test(mainframe_shell_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/MainFrmShellTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MainFrmAttendeesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MainFrmFixture.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/WxTestEnvironment.cpp
  DEPS qv_app qv_mainframe qv_room qv_meeting qv_options qv_net qv_xml qv_util qv_platform
  LABELS gui site
  TIMEOUT 600)
add_dependencies(mainframe_shell_tests quorvex_catalogs)
