# The room's site work against a test site running the real scripts and a real
# FTP server: FTP login, host file and script deployment; media upload; the
# deletion of the room's site (GUI, under Xvfb: the room is a dialog).
set(_deploy ${CMAKE_CURRENT_LIST_DIR})
quorvex_test(room_deploy_tests
  SOURCES ${_deploy}/RoomDeployTest.cpp
  DEPS qv_room qv_meeting qv_options qv_net qv_xml qv_util qv_platform
  LABELS room gui site
  TIMEOUT 600)
quorvex_test(room_media_tests
  SOURCES ${_deploy}/RoomMediaTest.cpp
  DEPS qv_room qv_meeting qv_options qv_net qv_xml qv_util qv_platform
  LABELS room gui site
  TIMEOUT 600)
quorvex_test(room_delete_tests
  SOURCES ${_deploy}/RoomDeleteTest.cpp
  DEPS qv_room qv_meeting qv_options qv_net qv_xml qv_util qv_platform
  LABELS room gui site
  TIMEOUT 600)
