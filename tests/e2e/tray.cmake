# The built application's tray menu read over a session bus of the test's own.
if(TARGET kesto-viruz AND EXISTS ${PROJECT_SOURCE_DIR}/tests/support/FakeGemini.h)
  kesto_add_test(TestTrayStatusEndToEnd SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestTrayStatusEndToEnd.cpp
    LINK kesto_screens Qt6::Widgets Qt6::DBus LABELS x11 audio TIMEOUT 240
    ENV "KESTO_APP=$<TARGET_FILE:kesto-viruz>")
  add_dependencies(TestTrayStatusEndToEnd kesto-viruz)
endif()
