# The host's refresh of a room's meetings on a test site. Uses the test
# support's site fixture, so it needs the test suite configured too.
if(TARGET quorvex_test_support)
  quorvex_bench(bench_room_update OUTPUT room_update_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/RoomUpdateBench.cpp
    DEPS qv_room qv_meeting quorvex_test_support)
endif()
