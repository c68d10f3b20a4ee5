# Polls and quizzes: the question store and reply numbers (no display); the
# editor, results and question dialogs under Xvfb, with the poll exchange
# against the real event and poll scripts on a test site.
set(_polls ${CMAKE_CURRENT_LIST_DIR})
quorvex_test(poll_store_tests
  SOURCES ${_polls}/PollStoreTest.cpp
  DEPS qv_features qv_platform
  LABELS features)
