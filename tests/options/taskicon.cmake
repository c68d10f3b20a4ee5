# The notification-area icon in a real tray (trayer on the program's own Xvfb display).
quorvex_test(options_taskicon_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/TaskIconTest.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/WxTestEnvironment.cpp
  DEPS qv_options qv_util
  LABELS options gui)
