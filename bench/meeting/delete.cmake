# Deleting a recording from a test site. Uses the test support's site fixture,
# so it needs the test suite configured too.
if(TARGET quorvex_test_support)
  quorvex_bench(bench_meeting_delete OUTPUT meeting_delete_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/MeetingDeleteBench.cpp
    DEPS qv_meeting quorvex_test_support)
endif()
