# The options dialog and store (GUI, under Xvfb): settings, the deployment's
# overrides, getters, page handlers, the connection test against php -S.
add_executable(options_dump ${CMAKE_CURRENT_LIST_DIR}/OptionsDump.cpp)
target_link_libraries(options_dump PRIVATE qv_options qv_net qv_platform)
set_target_properties(options_dump PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)

quorvex_test(options_dialog_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/OptionsFixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OptionsStoreTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OptionsDialogTest.cpp
  DEPS qv_options qv_net qv_platform qv_util
  LABELS options gui)
add_dependencies(options_dialog_tests options_dump)
