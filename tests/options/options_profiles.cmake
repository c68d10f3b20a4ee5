# Site profiles, the login test and the audio-conference service client of the
# options dialog (GUI, under Xvfb), with the real site-profile wizard and login
# dialog, against php -S and pyftpdlib on loopback and a fake provider script.
quorvex_test(options_profiles_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/OptionsFixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProfilesFixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProfileStoreTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VerifyLoginTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AudioServiceTest.cpp
  DEPS qv_options qv_room qv_net qv_platform qv_util
  LABELS options gui site)
# The login test's failure at twice the text size: GTK draws the lines as
# they were wrapped.
quorvex_test_run(options_profiles_tests_text2x options_profiles_tests 300 "options;gui;site"
  "QUORVEX_SOURCE_DIR=${CMAKE_SOURCE_DIR};QUORVEX_BINARY_DIR=${CMAKE_BINARY_DIR};QUORVEX_RUNTIME_DIR=${QUORVEX_RUNTIME_DIR};GDK_DPI_SCALE=2;GTEST_FILTER=VerifyLogin.AFailureIsShownWholeInEitherLanguage")
