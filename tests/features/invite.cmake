# The invitation dialog (GUI, under Xvfb): e-mail through a recording
# xdg-open, the clipboard read back by xclip, and the messenger page against
# the scripted fake client.
quorvex_test(features_invite_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/InviteDlgTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/InviteSkypePageTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/InviteFixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FakeMessenger.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/WxTestEnvironment.cpp
  DEPS qv_features qv_util
  LABELS features gui
  TIMEOUT 600)
