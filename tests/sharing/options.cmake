# The sharing frame's options and the resolution program on a TigerVNC Xvnc
# display whose size can change; the chooser's windows are xterms there.
find_package(ZLIB REQUIRED)
quorvex_test(sharing_frame_options_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SharedFrmOptionsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/engine/RfbTestSupport.cpp
  DEPS qv_sharing qv_sharing_engine qv_net qv_util qv_platform ZLIB::ZLIB wx::gui
  TIMEOUT 300)
add_dependencies(sharing_frame_options_tests trovamel)
