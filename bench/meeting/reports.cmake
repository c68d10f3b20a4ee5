# An HTML activity report over fifty meeting logs read from a test site,
# beside libcurl fetching the same logs plus libxml2 reading each. Uses the test
# support's site fixture, so it needs the test suite configured too.
if(TARGET quorvex_test_support)
  quorvex_bench(bench_meeting_reports OUTPUT meeting_reports_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ReportBench.cpp
    DEPS qv_meeting quorvex_test_support)
endif()
