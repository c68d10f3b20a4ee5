# The site layer's prompts as the toolkit shows them (needs a display: xvfb-run).
quorvex_test(app_site_prompts_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ToolkitSitePromptsTest.cpp
  DEPS qv_app qv_net
  LABELS gui)
