# Who may do what in a live meeting: the site's scripts under the PHP built-in
# server and under Apache with mod_php, driven with curl.
quorvex_test(net_meeting_authority_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MeetingAuthorityTest.cpp
  DEPS qv_net
  LABELS site
  TIMEOUT 900
  SHARDS 3)
