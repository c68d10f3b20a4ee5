# The audio of a live meeting from the main window (GUI, under Xvfb with a
# window manager) against the test site and the test sound devices.
quorvex_test(mainframe_audio_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/MainFrmAudioTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MainFrmFixture.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/WxTestEnvironment.cpp
    ${CMAKE_SOURCE_DIR}/tests/audio/engine/AudioTestDevices.cpp
    ${CMAKE_SOURCE_DIR}/tests/audio/engine/Mp3Check.cpp
  DEPS qv_mainframe qv_room qv_meeting qv_options qv_audio qv_audio_engine qv_net qv_xml qv_util qv_platform X11
  LABELS gui site audio
  TIMEOUT 900)
target_compile_definitions(mainframe_audio_tests PRIVATE
  QV_ALSA_TEST_PLUGIN="$<TARGET_FILE:asound_module_pcm_qvtest>")
add_dependencies(mainframe_audio_tests Fennigrab asound_module_pcm_qvtest)
