# Web links of the maker's service; the newest-version query against php -S.
# The transfer's progress dialog needs a display (xvfb-run).
quorvex_test(app_weblinks_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/WebLinksTest.cpp
  DEPS qv_net qv_util
  LABELS gui net)
