# The attendee state of a live meeting against a copy of the scripts as they
# were (fixtures/attendance-before), under php -S and Apache, driven by libcurl from many loopback addresses.
quorvex_test(net_attendance_store_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/AttendanceStoreTest.cpp
  DEPS qv_meeting
  LABELS site
  TIMEOUT 480)
