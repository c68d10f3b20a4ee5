# The sharing frame: geometry without a display.
quorvex_test(sharing_frame_geometry_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SharedFrameGeometryTest.cpp
  DEPS qv_sharing)
