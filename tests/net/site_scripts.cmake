# The site's PHP scripts under the PHP built-in server and under Apache with mod_php, driven with curl.
quorvex_test(net_site_scripts_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SiteScriptsTest.cpp
  DEPS qv_net
  LABELS site
  TIMEOUT 900
  SHARDS 2)
