# RFB client and Tight decoder: scripted server streams in memory, and real
# servers (x11vnc and TigerVNC's Xvnc on private displays, libvncserver's
# example servers built by the test), their screens also checked in the posted
# movies as ffmpeg decodes them.
find_package(ZLIB REQUIRED)
quorvex_test(sharing_rfb_stream_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/RfbStreamTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RfbTestSupport.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/ToolkitEnvironment.cpp
  DEPS qv_sharing_engine qv_net qv_util ZLIB::ZLIB wx::gui
  TIMEOUT 120)

quorvex_test(sharing_rfb_server_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/RfbServerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RfbTestSupport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SwfScreen.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SwfTestReader.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/ToolkitEnvironment.cpp
  DEPS qv_sharing_engine qv_net qv_util ZLIB::ZLIB wx::gui
  TIMEOUT 600)

# The parts of the screen left out of a movie, decoded by ffmpeg.
quorvex_test(sharing_mask_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ScreenMaskTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RfbTestSupport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SwfScreen.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SwfTestReader.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/ToolkitEnvironment.cpp
  DEPS qv_sharing_engine qv_net qv_util ZLIB::ZLIB wx::gui
  TIMEOUT 120)
