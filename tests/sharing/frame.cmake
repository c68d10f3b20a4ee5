# The sharing frame: geometry without a display.
quorvex_test(sharing_frame_geometry_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SharedFrameGeometryTest.cpp
  DEPS qv_sharing)

# The states against Tessrel, x11vnc and the site's scripts; the frame on the
# test program's display.
quorvex_test(sharing_frame_states_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SharedFrmStatesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SharingDesk.cpp
  DEPS qv_sharing qv_sharing_engine qv_meeting qv_net qv_util qv_platform wx::gui
  TIMEOUT 600)
add_dependencies(sharing_frame_states_tests Tessrel)
set_tests_properties(sharing_frame_states_tests PROPERTIES RESOURCE_LOCK tessrel)

# The ring, pens, annotation switch and drags on the test program's display,
# with openbox.
quorvex_test(sharing_frame_border_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SharedFrmBorderTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SharingDesk.cpp
  DEPS qv_sharing qv_util qv_platform wx::gui)

# Remote control against Tessrel, x11vnc, the site's event script and a relay
# script on the site; the restarted server connects out to a viewer of ours.
quorvex_test(sharing_frame_remote_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SharedFrmRemoteTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SharingDesk.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RfbViewer.cpp
  DEPS qv_sharing qv_sharing_engine qv_meeting qv_net qv_util qv_platform wx::gui
  TIMEOUT 600)
add_dependencies(sharing_frame_remote_tests Tessrel tessrel_recorder)
set_tests_properties(sharing_frame_remote_tests PROPERTIES RESOURCE_LOCK tessrel)

# The floating toolbar and the hint dialog; the play button against Tessrel,
# x11vnc and the site's event script.
quorvex_test(sharing_frame_toolbar_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SharedFrmToolbarTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SharingDesk.cpp
  DEPS qv_sharing qv_sharing_engine qv_meeting qv_net qv_util qv_platform wx::gui
  TIMEOUT 600)
add_dependencies(sharing_frame_toolbar_tests Tessrel)
set_tests_properties(sharing_frame_toolbar_tests PROPERTIES RESOURCE_LOCK tessrel)
# The frame, Tessrel and x11vnc on one display with openbox: strokes, drags,
# restarts and a followed window as the uploaded movies show them, decoded by
# ffmpeg; the ring in each state as the screen shows it.
find_package(ZLIB REQUIRED)  # the movie reader inflates bitmaps
quorvex_test(sharing_frame_live_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SharedFrmLiveTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SharingDesk.cpp
    ${CMAKE_CURRENT_LIST_DIR}/engine/SwfScreen.cpp
    ${CMAKE_CURRENT_LIST_DIR}/engine/SwfTestReader.cpp
  DEPS qv_sharing qv_sharing_engine qv_meeting qv_net qv_util qv_platform ZLIB::ZLIB wx::gui
  TIMEOUT 1500)
add_dependencies(sharing_frame_live_tests Tessrel tessrel_recorder)
set_tests_properties(sharing_frame_live_tests PROPERTIES RESOURCE_LOCK tessrel)
