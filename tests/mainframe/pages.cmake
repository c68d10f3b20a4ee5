# The Registrations and Reports pages of the main window against a test site
# running the real scripts (GUI, under Xvfb): registrations posted through the
# published form, meeting logs of a meeting played through the event script,
# sorting, reports read back with html5lib, xmllint and Python's csv, and
# deletion on the site.
mainframe_site_test(mainframe_pages_tests 600
  ${CMAKE_CURRENT_LIST_DIR}/SiteLogNamesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainFrmPagesTest.cpp)
