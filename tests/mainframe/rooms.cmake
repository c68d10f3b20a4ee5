# The room list of the main window against a test site running the real
# scripts (GUI, under Xvfb): loading, entering, failures, removal, editing
# and room files.
mainframe_site_test(mainframe_rooms_tests 600
  ${CMAKE_CURRENT_LIST_DIR}/MainFrmRoomsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainFrmRoomEditTest.cpp)
