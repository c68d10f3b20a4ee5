# What Apache with Debian's configuration lists of the site's folders: the
# site's scripts under Apache with mod_php, driven with curl.
quorvex_test(net_site_listing_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SiteListingTest.cpp
  DEPS qv_net
  LABELS site
  TIMEOUT 300)
