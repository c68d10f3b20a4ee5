# Characters XML does not allow, sent to every script that writes XML: the
# site's scripts under the PHP built-in server, driven with curl; xmllint
# reads what they wrote.
quorvex_test(net_script_xml_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ScriptXmlTest.cpp
  DEPS qv_net
  LABELS site
  TIMEOUT 300)
