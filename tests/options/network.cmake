# The "Network" proxy dialog and the settings flow around it (GUI, under Xvfb).
quorvex_test(options_network_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/NetworkDialogTest.cpp
  DEPS qv_options qv_net
  LABELS options gui)
