# Deleting a room's site and deploying the scripts, against a test site. Uses
# the test support's site fixture, so it needs the test suite configured too.
if(TARGET quorvex_test_support)
  quorvex_bench(bench_room_site OUTPUT room_site_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/RoomSiteBench.cpp
    DEPS qv_room qv_meeting qv_options quorvex_test_support)
endif()
