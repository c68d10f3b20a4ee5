# The room record: its rules, its settings group and room file, its documents
# on the site (GUI: the room is a dialog), and its loading and queries against
# a test site running the real scripts.
set(_record ${CMAKE_CURRENT_LIST_DIR})
quorvex_test(room_record_tests
  SOURCES ${_record}/RoomRecordTest.cpp ${_record}/RoomStorageTest.cpp
  DEPS qv_room qv_meeting qv_options qv_net qv_xml qv_util qv_platform
  LABELS room gui)
quorvex_test(room_site_tests
  SOURCES ${_record}/RoomSiteTest.cpp
  DEPS qv_room qv_meeting qv_net qv_xml qv_util qv_platform
  LABELS room gui site
  TIMEOUT 300)
quorvex_test(room_background_tests
  SOURCES ${_record}/BackgroundTest.cpp
  DEPS qv_room qv_meeting qv_net qv_xml qv_util
  LABELS room gui)
