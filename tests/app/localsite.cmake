# scripts/prepare-site: the script-mode site it writes, under php -S.
quorvex_test(app_local_site_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LocalSiteTest.cpp
  LABELS site)

# The README's commands as written, against the source tree and scripts/run.
quorvex_test(app_readme_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ReadmeTest.cpp)
