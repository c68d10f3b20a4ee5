# The transfer layer: LIST parser (no display), HTTP(S), FTP and proxies against
# real servers on loopback, progress, connection trace, memory uploader.
set(_net ${CMAKE_CURRENT_LIST_DIR})
quorvex_test(net_ftp_list_tests
  SOURCES ${_net}/FtpListParserTest.cpp
  DEPS qv_ftp_list
  LABELS net)
quorvex_test(net_transfer_tests
  SOURCES
    ${_net}/TransferTestSupport.cpp
    ${_net}/HttpTransferTest.cpp
    ${_net}/FtpTransferTest.cpp
    ${_net}/DataUploaderTest.cpp
    ${_net}/UploadSpoolTest.cpp
    ${_net}/ProxyTlsTest.cpp
    ${_net}/ProgressTraceTest.cpp
    ${_net}/ProxySettingsTest.cpp
  DEPS qv_net
  LABELS net gui
  TIMEOUT 600)
