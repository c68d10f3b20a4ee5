# The start-up of the main window against a test site running the real
# scripts (GUI, under Xvfb): the first room and meeting, the last room, and
# the user id kept while a meeting runs.
mainframe_site_test(mainframe_startup_tests 600
  ${CMAKE_CURRENT_LIST_DIR}/MainFrmStartupTest.cpp)
