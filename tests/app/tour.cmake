# Every window opened once on a display of its own, in English and German, at
# normal and double scale and at twice the text size (GUI): no GTK warning, nothing off the screen, Escape
# is Cancel; the pictures stay in <build>/screenshots/ to be looked at.
find_package(PkgConfig REQUIRED)
pkg_check_modules(TOUR_GLIB REQUIRED IMPORTED_TARGET glib-2.0)
quorvex_test(app_window_tour_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/WindowTourTest.cpp ${CMAKE_SOURCE_DIR}/tests/support/WxTestEnvironment.cpp
  DEPS qv_app qv_mainframe qv_sharing qv_features qv_audio qv_room qv_meeting qv_options qv_net qv_platform
       qv_util PkgConfig::TOUR_GLIB
  LABELS gui
  TIMEOUT 600)
add_dependencies(app_window_tour_tests quorvex_catalogs)
# The program's own run above is English at normal scale; the others follow.
foreach(_run IN ITEMS "English;2;1" "German;1;1" "German;2;1" "English;1;2" "German;1;2")
  list(GET _run 0 _language)
  list(GET _run 1 _scale)
  list(GET _run 2 _text)
  set(_name app_window_tour_tests_${_language}_${_scale}x)
  if(_text EQUAL 2)
    set(_name ${_name}_text2x)
  endif()
  quorvex_test_run(${_name} app_window_tour_tests 600 gui
    "QUORVEX_SOURCE_DIR=${CMAKE_SOURCE_DIR};QUORVEX_BINARY_DIR=${CMAKE_BINARY_DIR};QUORVEX_RUNTIME_DIR=${QUORVEX_RUNTIME_DIR};QUORVEX_TOUR_LANGUAGE=${_language};QUORVEX_TOUR_SCALE=${_scale};QUORVEX_TOUR_TEXT=${_text}")
endforeach()
