# A live meeting from the main window against a test site running the real
# scripts (GUI, under Xvfb with a window manager): start, resume, the viewer
# in a browser of its own, sharing, the end, the recording and the failures.
mainframe_site_test(mainframe_live_tests 900
  ${CMAKE_CURRENT_LIST_DIR}/MainFrmLiveTest.cpp)
add_dependencies(mainframe_live_tests Fennigrab)
# The host's road under Apache with Debian's PHP configuration and the site's
# access rules in force: room creation, entry, a recorded meeting, and no
# folder listed (GUI, under Xvfb with a window manager).
mainframe_site_test(mainframe_apache_tests 900
  ${CMAKE_CURRENT_LIST_DIR}/MainFrmApacheTest.cpp)
add_dependencies(mainframe_apache_tests Fennigrab)
# The meetings list's title editor open while each command of the main window
# acts, driven by real clicks and keys (GUI, under Xvfb with a window manager).
mainframe_site_test(mainframe_title_editor_tests 900
  ${CMAKE_CURRENT_LIST_DIR}/MainFrmTitleEditorTest.cpp)
