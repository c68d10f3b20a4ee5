# The room properties dialog and its extras (GUI, under Xvfb): the pages bound
# to the record, and the pickers, Verify Login, backgrounds and the login
# snippet against a test site running the real scripts and pyftpdlib.
quorvex_test(room_face_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RoomDlgFaceTest.cpp
  DEPS qv_room qv_meeting qv_options qv_net qv_xml qv_util qv_platform
  LABELS room gui site)
quorvex_test(room_face_extras_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RoomDlgExtrasTest.cpp
  DEPS qv_room qv_meeting qv_options qv_net qv_xml qv_util qv_platform
  LABELS room gui site)
add_dependencies(room_face_tests quorvex_catalogs)
