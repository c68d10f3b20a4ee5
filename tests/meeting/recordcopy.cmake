# Recordings off the site and back: the counting and download walkers, export
# and import against a test site with the real site scripts (GUI: the meeting
# record is a dialog; the resume question once as the toolkit shows it), and
# the viewer placeholder read by ffmpeg and swfparser.
set(_recordcopy ${CMAKE_CURRENT_LIST_DIR})
quorvex_test(meeting_recording_copy_tests
  SOURCES ${_recordcopy}/RecordingCopyTest.cpp
  DEPS qv_meeting qv_app qv_features
  LABELS meeting site gui
  TIMEOUT 600)
