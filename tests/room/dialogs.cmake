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
