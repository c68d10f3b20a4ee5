# The installed tree and the Debian package, as users get them: made from
# this build by cmake --install and cpack, and checked, the program of the
# tree run from "/" against a test site.
quorvex_test(app_installed_tree_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/InstalledTreeTest.cpp
  DEPS qv_room qv_meeting qv_options qv_net qv_xml qv_util qv_platform
  LABELS gui site
  TIMEOUT 1500)
foreach(_needed quorvex slidovar Tessrel trovamel plandrix Fennigrab quorvex_catalogs)
  add_dependencies(app_installed_tree_tests ${_needed})
endforeach()
