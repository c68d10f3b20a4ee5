# The site-profile wizard, the remote folder browser and the login and
# delete-room dialogs (GUI, under Xvfb), against php -S and pyftpdlib on loopback.
quorvex_test(room_dialogs_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/RoomDialogsEnvironment.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SmallRoomDialogsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FtpBrowserTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SiteProfileWizTest.cpp
  DEPS qv_room qv_net qv_util qv_platform
  LABELS room gui site)
# The wizard at twice the text size: its pages in both modes and its checks'
# results fit.
quorvex_test_run(room_dialogs_tests_text2x room_dialogs_tests 300 "room;gui;site"
  "QUORVEX_SOURCE_DIR=${CMAKE_SOURCE_DIR};QUORVEX_BINARY_DIR=${CMAKE_BINARY_DIR};QUORVEX_RUNTIME_DIR=${QUORVEX_RUNTIME_DIR};GDK_DPI_SCALE=2;GTEST_FILTER=SiteProfileWizTest.*")
