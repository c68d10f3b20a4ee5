# VNC server control and the capture cycle: Tessrel and x11vnc on private
# Xvfb displays, uploads to the test site's upload script. A launch ends only
# the servers of its own display, so these programs could run side by side;
# the sharing programs still take turns (RESOURCE_LOCK tessrel), so that
# ctest does not start a capture, an Xvfb and an x11vnc on every core at once.
add_executable(tessrel_recorder ${CMAKE_CURRENT_LIST_DIR}/TessrelRecorder.cpp)
set_target_properties(tessrel_recorder PROPERTIES
  OUTPUT_NAME Tessrel
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/tessrel-recorder)

quorvex_test(sharing_server_control_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ServerControlTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SharingDesk.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RfbViewer.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/ToolkitEnvironment.cpp
  DEPS qv_sharing qv_sharing_engine qv_net qv_util qv_platform wx::gui
  TIMEOUT 600)
add_dependencies(sharing_server_control_tests Tessrel tessrel_recorder)
set_tests_properties(sharing_server_control_tests PROPERTIES RESOURCE_LOCK tessrel)

find_package(ZLIB REQUIRED)  # the movie reader inflates bitmaps
quorvex_test(sharing_capture_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/CaptureTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SharingDesk.cpp
    ${CMAKE_CURRENT_LIST_DIR}/engine/SwfTestReader.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/ToolkitEnvironment.cpp
  DEPS qv_sharing qv_sharing_engine qv_net qv_util qv_platform ZLIB::ZLIB wx::gui
  TIMEOUT 900)
add_dependencies(sharing_capture_tests Tessrel tessrel_recorder)
set_tests_properties(sharing_capture_tests PROPERTIES RESOURCE_LOCK tessrel)
