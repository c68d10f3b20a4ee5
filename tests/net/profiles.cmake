# Site profiles in the settings and in profile files.
quorvex_test(net_profiles_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/FtpProfileTest.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/ToolkitEnvironment.cpp
  DEPS qv_net qv_platform qv_util qv_xml)
