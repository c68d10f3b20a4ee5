# The interface language: selection from real compiled catalogs and the
# language-file helpers. The toolkit's dialogs need a display (xvfb-run).
quorvex_test(app_language_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/UiLanguageTest.cpp
  DEPS qv_app qv_util
  LABELS gui)
add_dependencies(app_language_tests quorvex_catalogs)
