# The audio devices dialog: its rules without a window, and the dialog with its
# sound check under Xvfb against the test sound devices of engine/.
quorvex_test(audio_mikecheck_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/AudioDeviceChoicesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MikeCheckDlgTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/engine/AudioTestDevices.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/WxTestEnvironment.cpp
  DEPS qv_audio qv_platform qv_util
  LABELS audio gui
  TIMEOUT 600)
target_compile_definitions(audio_mikecheck_tests PRIVATE
  QV_ALSA_TEST_PLUGIN="$<TARGET_FILE:asound_module_pcm_qvtest>")
add_dependencies(audio_mikecheck_tests asound_module_pcm_qvtest)
