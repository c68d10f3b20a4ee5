# The site's recording script and host page under the PHP built-in server and under Apache, driven with curl.
quorvex_test(net_recording_scripts_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RecordingScriptsTest.cpp
  DEPS qv_net
  LABELS site
  TIMEOUT 300)
