# Attendee lists, registrations, meeting logs and reports: files read and
# reports checked with html5lib, xmllint and Python's csv (no display), and the
# site's attendee, registration and log scripts played through (GUI: the
# transfer may ask to resume).
set(_reports ${CMAKE_CURRENT_LIST_DIR})
quorvex_test(meeting_report_tests
  SOURCES ${_reports}/ReportsTest.cpp
  DEPS qv_meeting
  LABELS meeting)
quorvex_test(meeting_attendance_site_tests
  SOURCES ${_reports}/AttendanceSiteTest.cpp
  DEPS qv_meeting
  LABELS meeting site gui
  TIMEOUT 300)
