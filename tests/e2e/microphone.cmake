# The built application's microphone taken away mid-recording, on a sound
# server and a session bus of the test's own.
if(TARGET kesto-viruz AND EXISTS ${PROJECT_SOURCE_DIR}/tests/support/FakeGemini.h)
  kesto_add_test(TestMicrophoneLoss SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestMicrophoneLoss.cpp
    LINK Qt6::DBus LABELS x11 TIMEOUT 180 ENV "KESTO_APP=$<TARGET_FILE:kesto-viruz>")
  add_dependencies(TestMicrophoneLoss kesto-viruz)
endif()

# The sound server killed under the running application mid-recording and
# started again, on a sound server and a session bus of the test's own.
if(TARGET kesto-viruz AND EXISTS ${PROJECT_SOURCE_DIR}/tests/support/FakeGemini.h)
  kesto_add_test(TestSoundServerRestart SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestSoundServerRestart.cpp
    LINK Qt6::DBus LABELS x11 TIMEOUT 180 ENV "KESTO_APP=$<TARGET_FILE:kesto-viruz>")
  add_dependencies(TestSoundServerRestart kesto-viruz)
endif()

# The talk key held with no microphone on a sound server of the test's own.
if(TARGET kesto-viruz AND TARGET kesto_shell)
  kesto_add_test(TestNoMicrophone SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestNoMicrophone.cpp
    LINK kesto_shell Qt6::DBus LABELS x11 TIMEOUT 180 ENV "KESTO_APP=$<TARGET_FILE:kesto-viruz>")
  add_dependencies(TestNoMicrophone kesto-viruz)
endif()

# A microphone muted or turned down in the sound server of the test's own.
if(TARGET kesto-viruz AND EXISTS ${PROJECT_SOURCE_DIR}/tests/support/FakeGemini.h)
  kesto_add_test(TestMutedMicrophone SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestMutedMicrophone.cpp
    LINK Qt6::DBus LABELS x11 TIMEOUT 180 ENV "KESTO_APP=$<TARGET_FILE:kesto-viruz>")
  add_dependencies(TestMutedMicrophone kesto-viruz)
endif()
