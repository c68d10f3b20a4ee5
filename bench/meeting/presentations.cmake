# Presentation import of a generated 100-slide deck beside the slide converter
# alone, and its upload beside curl posting the same files to the file
# service. Uses the test support's site fixture, so it needs the test suite
# configured too; runs under a display (thumbnails are bitmaps).
if(TARGET quorvex_test_support)
  quorvex_bench(bench_presentations OUTPUT presentations_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/PresentationBench.cpp
    DEPS qv_meeting qv_net qv_xml qv_util qv_platform quorvex_test_support)
  target_compile_definitions(bench_presentations PRIVATE
    SLIDOVAR_PATH="$<TARGET_FILE:slidovar>" QUORVEX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  add_dependencies(bench_presentations slidovar)
endif()
