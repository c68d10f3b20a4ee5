# SWF movie writer and screen-update transcoder: byte layouts, key frames and
# bad input without outside programs; our movies read back by ffmpeg and
# yaswfp's swfparser (scripts/packages/test-sharing.txt).
find_package(ZLIB REQUIRED)  # the tests inflate the bitmaps themselves
quorvex_test(sharing_swf_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SwfWriterTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SWFTranscoderTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SwfReadBackTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SwfTestReader.cpp
  DEPS qv_sharing_engine ZLIB::ZLIB
  TIMEOUT 300)
