# The VNC server program's settings reader and command translation (no display).
quorvex_test(platform_tessrel_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TessrelOptionsTest.cpp
  DEPS qv_tessrel_options)
