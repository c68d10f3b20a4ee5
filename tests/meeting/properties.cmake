# The meeting properties dialog (GUI, under Xvfb): its rules, openings, OK
# rules with calendar entries through plandrix, the start question and the
# edit-event dialog; the Playback list against a test site with the real scripts.
set(_properties ${CMAKE_CURRENT_LIST_DIR})
quorvex_test(meeting_properties_tests
  SOURCES ${_properties}/PropertiesDialogTest.cpp
  DEPS qv_meeting
  LABELS meeting gui)
add_dependencies(meeting_properties_tests plandrix)
quorvex_test(meeting_playback_tests
  SOURCES ${_properties}/PlaybackListTest.cpp
  DEPS qv_meeting
  LABELS meeting site gui
  TIMEOUT 300)
