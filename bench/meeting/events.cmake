# Posting a three-hour meeting's events to the event script under php -S,
# beside curl posting to a script that only answers OK. Uses the test
# support's site fixture, so it needs the test suite configured too.
if(TARGET quorvex_test_support)
  quorvex_bench(bench_meeting_events OUTPUT meeting_events_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/EventPostBench.cpp
    DEPS qv_meeting quorvex_test_support)
endif()
