# Guessing the site's codes and a meeting's password: the site's scripts
# under the PHP built-in server and under Apache with mod_php, driven with curl.
quorvex_test(net_site_guessing_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SiteGuessingTest.cpp
  DEPS qv_net
  LABELS site
  TIMEOUT 900
  SHARDS 2)
