# The meeting record: its names, texts, files and passwords without a site
# (GUI: the record is a dialog), its operations on a test site with the
# meeting scripts, and its calendar entries through plandrix.
set(_record ${CMAKE_CURRENT_LIST_DIR})
quorvex_test(meeting_record_tests
  SOURCES ${_record}/MeetingRecordTest.cpp
  DEPS qv_meeting
  LABELS meeting gui)
quorvex_test(meeting_site_tests
  SOURCES ${_record}/MeetingSiteTest.cpp
  DEPS qv_meeting
  LABELS meeting site gui
  TIMEOUT 300)
quorvex_test(meeting_calendar_tests
  SOURCES ${_record}/MeetingCalendarTest.cpp
  DEPS qv_meeting
  LABELS meeting gui)
add_dependencies(meeting_calendar_tests plandrix)
