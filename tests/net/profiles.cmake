# Site profiles in the settings and in profile files.
quorvex_test(net_profiles_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/FtpProfileTest.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/ToolkitEnvironment.cpp
  DEPS qv_net qv_platform qv_util qv_xml)

# Causes of site failures and the site's web login in profiles and addresses;
# what is said of the local meeting site.
quorvex_test(net_site_failure_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SiteFailureTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LocalSiteTest.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/ToolkitEnvironment.cpp
  DEPS qv_net qv_platform qv_util qv_xml)

# The failure texts in the program's report box (GUI).
quorvex_test(net_site_failure_box_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SiteFailureBoxTest.cpp
  DEPS qv_net qv_util wx::gui
  LABELS gui)
