# Many addresses of few networks flooding a running meeting: the site's
# scripts under the PHP built-in server and under Apache with mod_php, in a
# network namespace of the test's own (needs root, as CI runs).
quorvex_test(net_meeting_flood_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MeetingFloodTest.cpp
  DEPS qv_net
  LABELS site
  TIMEOUT 900
  SHARDS 2)
