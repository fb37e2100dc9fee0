# Capture, WAV writing, trimming and encoding. TestAudioCapture records the
# real test microphone of scripts/test-env.
kesto_add_test(TestWavWriter SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestWavWriter.cpp LINK kesto_engine)
kesto_add_test(TestMicEngine SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestMicEngine.cpp LINK kesto_engine)
kesto_add_test(TestAudioRecorder SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestAudioRecorder.cpp LINK kesto_engine)
kesto_add_test(TestMicLevelMeter SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestMicLevelMeter.cpp LINK kesto_engine)
kesto_add_test(TestAudioTrimmer SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestAudioTrimmer.cpp LINK kesto_engine)
kesto_add_test(TestUpload SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestUpload.cpp LINK kesto_engine)
# TestDefaultSource runs a sound server of its own.
kesto_add_test(TestDefaultSource SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestDefaultSource.cpp LINK kesto_engine TIMEOUT 120)
kesto_add_test(TestAudioCapture SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestAudioCapture.cpp LINK kesto_engine
  LABELS audio TIMEOUT 120)
kesto_add_test(TestLiveUpload SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestLiveUpload.cpp LINK kesto_engine TIMEOUT 300)
kesto_add_test(TestRecordingSpan SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestRecordingSpan.cpp LINK kesto_engine)
# The sound server with a pipe microphone, and the marker tones, that the
# two programs below record with.
add_library(kesto_capture_rig STATIC ${CMAKE_CURRENT_LIST_DIR}/CaptureRig.cpp ${CMAKE_CURRENT_LIST_DIR}/MarkerTones.cpp)
target_link_libraries(kesto_capture_rig PUBLIC kesto_test_support kesto_engine)
# TestCaptureSpan runs a sound server of its own and records from its pipe
# microphone, fed late and in bursts; its takes of one function outlast Qt
# Test's watchdog as they outlast the usual test.
kesto_add_test(TestCaptureSpan SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestCaptureSpan.cpp LINK kesto_capture_rig TIMEOUT 900
  ENV "QTEST_FUNCTION_TIMEOUT=900000")
# TestCaptureDropouts, the same way, with a source that drops out or stops.
kesto_add_test(TestCaptureDropouts SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestCaptureDropouts.cpp LINK kesto_capture_rig
  TIMEOUT 900 ENV "QTEST_FUNCTION_TIMEOUT=900000")
