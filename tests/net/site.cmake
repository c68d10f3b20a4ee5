# The site connection, folder walkers, upload traverser and XML files against
# the test site (PHP built-in server and FTP server on loopback).
quorvex_test(net_site_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SiteTestSupport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SiteConnectionTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SiteWalkerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TransferBatchTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/XmlFileTest.cpp
  DEPS qv_net qv_xml qv_util qv_platform
  LABELS site
  TIMEOUT 600)
# The walker's regression inputs replay through the site fuzz target's reply source.
target_include_directories(net_site_tests PRIVATE ${CMAKE_SOURCE_DIR}/fuzz)
