# Password obscuring: DES against a reference, VNC authentication against
# x11vnc, the file and settings forms, and a second process reading them back.
add_executable(password_tool ${CMAKE_CURRENT_LIST_DIR}/PasswordTool.cpp)
quorvex_link(password_tool qv_net qv_platform qv_util)
set_target_properties(password_tool PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)

quorvex_test(net_passwords_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/DesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PasswordObscuringTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VncAuthTest.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/ToolkitEnvironment.cpp
  DEPS qv_net qv_platform qv_util
  TIMEOUT 120)
add_dependencies(net_passwords_tests password_tool)
