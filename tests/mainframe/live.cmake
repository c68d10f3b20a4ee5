# A live meeting from the main window against a test site running the real
# scripts (GUI, under Xvfb with a window manager): start, resume, the viewer
# in a browser of its own, sharing, the end, the recording and the failures.
quorvex_test(mainframe_live_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/MainFrmLiveTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MainFrmFixture.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/WxTestEnvironment.cpp
  DEPS qv_mainframe qv_room qv_meeting qv_options qv_net qv_xml qv_util qv_platform
  LABELS gui site
  TIMEOUT 900)
add_dependencies(mainframe_live_tests Fennigrab)
# The host's road under Apache with Debian's PHP configuration and the site's
# access rules in force: room creation, entry, a recorded meeting, and no
# folder listed (GUI, under Xvfb with a window manager).
quorvex_test(mainframe_apache_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/MainFrmApacheTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MainFrmFixture.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/WxTestEnvironment.cpp
  DEPS qv_mainframe qv_room qv_meeting qv_options qv_net qv_xml qv_util qv_platform
  LABELS gui site
  TIMEOUT 900)
add_dependencies(mainframe_apache_tests Fennigrab)
