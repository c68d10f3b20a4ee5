# The program's handling of failed toolkit assertions, under the toolkit's GUI
# (needs a display: xvfb-run).
quorvex_test(app_assertion_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ToolkitAssertionLogTest.cpp
  DEPS qv_util
  LABELS gui)
