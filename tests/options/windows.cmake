quorvex_test(options_windows_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/WindowsTest.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/WxTestEnvironment.cpp
  DEPS qv_options qv_util
  LABELS gui)
