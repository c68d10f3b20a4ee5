# Copying a recording off a test site and back. Uses the test support's site
# fixture, so it needs the test suite configured too; ours shows the program's
# own progress dialogs.
if(TARGET quorvex_test_support)
  quorvex_bench(bench_meeting_recording_copy OUTPUT meeting_recording_copy_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/RecordingCopyBench.cpp ${CMAKE_SOURCE_DIR}/src/app/ToolkitSitePrompts.cpp
    DEPS qv_meeting quorvex_test_support)
endif()
