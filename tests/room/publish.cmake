# Publishing a room: the page templates and the template builder, and the room
# folder with its files against a test site running the real scripts and a
# real FTP server (GUI, under Xvfb: the room is a dialog); pages checked by
# html5lib and rendered by headless Chromium.
set(_publish ${CMAKE_CURRENT_LIST_DIR})
quorvex_test(room_publish_tests
  SOURCES ${_publish}/RoomTemplatesTest.cpp ${_publish}/RoomPublishTest.cpp
  DEPS qv_room qv_meeting qv_options qv_net qv_xml qv_util qv_platform
  LABELS room gui site
  TIMEOUT 600)
