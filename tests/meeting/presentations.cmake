# Presentations: local files, thumbnails, import through the slide converter or
# from pictures, and upload and download against the test site (GUI, under Xvfb).
set(_presentations ${CMAKE_CURRENT_LIST_DIR})
quorvex_test(meeting_presentation_tests
  SOURCES
    ${_presentations}/PresentationFilesTest.cpp
    ${_presentations}/SlideImportTest.cpp
    ${_presentations}/PresentationSiteTest.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/WxTestEnvironment.cpp
  DEPS qv_meeting qv_net qv_xml qv_util qv_platform
  LABELS meeting gui site
  TIMEOUT 900)
add_dependencies(meeting_presentation_tests slidovar)
