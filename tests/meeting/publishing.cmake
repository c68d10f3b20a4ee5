# Publishing a meeting: viewer parameters, pages, the event list and the start
# timer without a site (GUI: the record is a dialog); load and save against a
# test site with the real site scripts.
set(_publishing ${CMAKE_CURRENT_LIST_DIR})
quorvex_test(meeting_publishing_tests
  SOURCES ${_publishing}/PublishingTest.cpp
  DEPS qv_meeting
  LABELS meeting gui)
quorvex_test(meeting_publishing_site_tests
  SOURCES ${_publishing}/PublishingSiteTest.cpp
  DEPS qv_meeting
  LABELS meeting site gui
  TIMEOUT 300)
