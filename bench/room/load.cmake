# Loading a room's meetings from a test site. Uses the test support's site
# fixture, so it needs the test suite configured too.
if(TARGET quorvex_test_support)
  quorvex_bench(bench_room_load OUTPUT room_load_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/RoomLoadBench.cpp
    DEPS qv_room qv_meeting quorvex_test_support)
endif()
