# The room check against a published test room: php -S running the site
# scripts behind a router that delays or fails chosen paths, and pyftpdlib
# (GUI, under Xvfb).
quorvex_test(room_check_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RoomCheckTest.cpp
  DEPS qv_room qv_meeting qv_options qv_net qv_xml qv_util qv_platform
  LABELS room gui site
  TIMEOUT 600)
