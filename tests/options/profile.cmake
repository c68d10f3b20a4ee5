# The profile dialog and store and its picture (GUI, under Xvfb; pictures
# drawn and checked with ImageMagick).
quorvex_test(options_profile_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ProfileFixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProfileDialogTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProfilePictureTest.cpp
  DEPS qv_options qv_platform qv_util qv_meeting
  LABELS options gui)
