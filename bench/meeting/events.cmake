# Posting a three-hour meeting's events (the host's and the attendees') to the
# event script under php -S (or Apache with mod_php: argument "apache"), beside
# curl posting the host's. Uses the test
# support's site fixture, so it needs the test suite configured too.
if(TARGET quorvex_test_support)
  quorvex_bench(bench_meeting_events OUTPUT meeting_events_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/EventPostBench.cpp
    DEPS qv_meeting quorvex_test_support)
endif()
# A meeting growing to 5,000 attendees on Apache with mod_php: the cost of
# attendee and host posts and of the host's lists at each size (median, 95th
# percentile and maximum beside a meeting of 100), and of posts beside 2,000
# ids made to share one attendee's bucket of the index.
if(TARGET quorvex_test_support)
  quorvex_bench(bench_attendee_scale OUTPUT attendee_scale_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/AttendeeScaleBench.cpp
    DEPS qv_net quorvex_test_support)
endif()
