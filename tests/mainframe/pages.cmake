# The Registrations and Reports pages of the main window against a test site
# running the real scripts (GUI, under Xvfb): registrations posted through the
# published form, meeting logs of a meeting played through the event script,
# sorting, reports read back with html5lib, xmllint and Python's csv, and
# deletion on the site.
quorvex_test(mainframe_pages_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SiteLogNamesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MainFrmPagesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MainFrmFixture.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/WxTestEnvironment.cpp
  DEPS qv_mainframe qv_room qv_meeting qv_options qv_net qv_xml qv_util qv_platform
  LABELS gui site
  TIMEOUT 600)
