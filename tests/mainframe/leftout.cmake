# The host's own windows over his shared screen, from the main window in a
# live meeting (GUI, under Xvfb with openbox): the attendee list's and the
# meeting list's menus, a tool tip, the poll's dialogs and a file dialog
# over the whole shared screen, the movies decoded by ffmpeg. It takes its
# turn with the other sharing programs (see tests/sharing/capture.cmake).
find_package(ZLIB REQUIRED)  # the movie reader inflates bitmaps
quorvex_test(mainframe_left_out_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/MainFrmLeftOutTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MainFrmFixture.cpp
    ${CMAKE_SOURCE_DIR}/tests/sharing/SharingDesk.cpp
    ${CMAKE_SOURCE_DIR}/tests/sharing/engine/SwfScreen.cpp
    ${CMAKE_SOURCE_DIR}/tests/sharing/engine/SwfTestReader.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/WxTestEnvironment.cpp
  DEPS qv_mainframe qv_sharing qv_sharing_engine qv_room qv_meeting qv_options qv_features qv_net qv_xml qv_util
       qv_platform ZLIB::ZLIB wx::gui
  LABELS gui site
  TIMEOUT 900)
add_dependencies(mainframe_left_out_tests Fennigrab Tessrel)
set_tests_properties(mainframe_left_out_tests PROPERTIES RESOURCE_LOCK tessrel)
