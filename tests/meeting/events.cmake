# Meeting events: the stored form of every type (no display), and the post to
# the real event script on a test site (GUI: the transfer may ask to resume).
set(_meeting ${CMAKE_CURRENT_LIST_DIR})
quorvex_test(meeting_event_stored_tests
  SOURCES ${_meeting}/MeetingEventStoredTest.cpp
  DEPS qv_meeting
  LABELS meeting)
quorvex_test(meeting_event_post_tests
  SOURCES ${_meeting}/MeetingEventPostTest.cpp ${_meeting}/EventScriptTest.cpp
  DEPS qv_meeting
  LABELS meeting site gui
  TIMEOUT 300)
