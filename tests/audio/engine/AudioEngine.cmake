# Wave-in capture, echo playback and the live MP3 recorder against the test
# sound device (an ALSA plugin of ours reading and writing raw files), the MP3
# pieces checked with lame, mpg123, mp3val and ffprobe, uploads on a real site.
add_library(asound_module_pcm_qvtest MODULE ${CMAKE_SOURCE_DIR}/tests/support/AlsaTestPcm.cpp)
# PIC selects the plugin symbol form that ALSA finds by name in a module.
target_compile_definitions(asound_module_pcm_qvtest PRIVATE PIC)
target_link_libraries(asound_module_pcm_qvtest PRIVATE asound)
set_target_properties(asound_module_pcm_qvtest PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)

quorvex_test(audio_engine_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/AudioTestDevices.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/ToolkitEnvironment.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WaveRecorderTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WaveEchoRecorderTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Mp3Check.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Mp3PieceEncoderTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Mp3RecorderTest.cpp
  DEPS qv_audio_engine
  TIMEOUT 600)
target_compile_definitions(audio_engine_tests PRIVATE
  QV_ALSA_TEST_PLUGIN="$<TARGET_FILE:asound_module_pcm_qvtest>")
add_dependencies(audio_engine_tests asound_module_pcm_qvtest)
