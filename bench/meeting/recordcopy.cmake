# Copying a recording off a test site and back. Uses the test support's site
# fixture, so it needs the test suite configured too.
if(TARGET quorvex_test_support)
  quorvex_bench(bench_meeting_recording_copy OUTPUT meeting_recording_copy_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/RecordingCopyBench.cpp
    DEPS qv_meeting quorvex_test_support)
endif()
