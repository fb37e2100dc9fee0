# The built application recording from several kinds of sound-server source,
# each with its own rhythm, on a sound server and a session bus of the test's own.
if(TARGET kesto-viruz AND EXISTS ${PROJECT_SOURCE_DIR}/tests/support/FakeGemini.h)
  kesto_add_test(TestCaptureSources SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestCaptureSources.cpp
    LINK Qt6::DBus LABELS x11 TIMEOUT 300 ENV "KESTO_APP=$<TARGET_FILE:kesto-viruz>")
  add_dependencies(TestCaptureSources kesto-viruz)
endif()
