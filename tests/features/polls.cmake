# Polls and quizzes: the question store and reply numbers (no display); the
# editor, results and question dialogs under Xvfb, with the poll exchange
# against the real event and poll scripts on a test site.
set(_polls ${CMAKE_CURRENT_LIST_DIR})
# The store asks for the toolkit's standard paths: the toolkit is started as
# the program starts it.
quorvex_test(poll_store_tests
  SOURCES ${_polls}/PollStoreTest.cpp ${CMAKE_SOURCE_DIR}/tests/support/ToolkitEnvironment.cpp
  DEPS qv_features qv_platform
  LABELS features)
quorvex_test(poll_dialog_tests
  SOURCES ${_polls}/PollEditorTest.cpp ${_polls}/PollExchangeTest.cpp
  DEPS qv_features qv_meeting qv_net qv_platform
  LABELS features gui site
  TIMEOUT 300)
