# The messenger bus frames, reply matching and the link against the scripted
# fake client (GUI, under Xvfb: the link's waits show progress dialogs).
quorvex_test(features_messenger_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/MessengerBusTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SkypeLinkTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FakeMessenger.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/WxTestEnvironment.cpp
  DEPS qv_features qv_util
  LABELS features gui
  TIMEOUT 600)
