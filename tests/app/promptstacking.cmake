# Windows that open during an operation, against its progress display, on a
# private display with openbox: stacking and keys.
quorvex_test(app_prompt_stacking_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PromptStackingTest.cpp ${CMAKE_SOURCE_DIR}/tests/support/WxTestEnvironment.cpp
  DEPS qv_app qv_room qv_net qv_platform qv_util
  LABELS gui
  TIMEOUT 300)
