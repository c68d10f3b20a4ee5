# The Presentations page, the poll exchange and the clicked addresses of the
# main window against a test site running the real scripts (GUI, under Xvfb).
quorvex_test(mainframe_presentations_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/MainFrmPresentationsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MainFrmLinksTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MainFrmSiteFixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MainFrmFixture.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/WxTestEnvironment.cpp
  DEPS qv_mainframe qv_room qv_meeting qv_features qv_options qv_net qv_xml qv_util qv_platform
  LABELS gui site
  TIMEOUT 600)
add_dependencies(mainframe_presentations_tests slidovar)
