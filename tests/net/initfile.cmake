# The product initialisation file.
quorvex_test(net_initfile_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/InitFileTest.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/ToolkitEnvironment.cpp
  DEPS qv_net qv_platform qv_util qv_xml)
add_dependencies(net_initfile_tests quorvex_catalogs)
