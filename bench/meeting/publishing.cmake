# Storing and fetching a three-hour event list on a test site. Uses the test
# support's site fixture, so it needs the test suite configured too.
if(TARGET quorvex_test_support)
  quorvex_bench(bench_meeting_event_list OUTPUT meeting_event_list_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/EventListBench.cpp
    DEPS qv_meeting quorvex_test_support)
endif()
