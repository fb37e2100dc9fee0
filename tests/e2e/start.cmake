# The built application starting on the test X server.
if(TARGET kesto-viruz)
  kesto_add_test(TestApplicationStart SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestApplicationStart.cpp
    LINK Qt6::Core LABELS x11 TIMEOUT 180 ENV "KESTO_APP=$<TARGET_FILE:kesto-viruz>")
  add_dependencies(TestApplicationStart kesto-viruz)
endif()

# The application's X server killed under it.
if(TARGET kesto-viruz)
  kesto_add_test(TestDisplayLoss SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestDisplayLoss.cpp
    LINK Qt6::Core PkgConfig::KESTO_TEST_XTST LABELS x11 audio TIMEOUT 180 ENV "KESTO_APP=$<TARGET_FILE:kesto-viruz>")
  add_dependencies(TestDisplayLoss kesto-viruz)
endif()

# The built application beside a desktop portal that never answers.
if(TARGET kesto-viruz AND TARGET kesto_screens)
  kesto_add_test(TestSilentPortal SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestSilentPortal.cpp
    LINK kesto_screens Qt6::Widgets Qt6::DBus LABELS x11 TIMEOUT 240
    ENV "KESTO_APP=$<TARGET_FILE:kesto-viruz>" "KESTO_FAKE_FILE_CHOOSER=$<TARGET_FILE:kesto-test-fake-file-chooser>")
  add_dependencies(TestSilentPortal kesto-viruz kesto-test-fake-file-chooser)
endif()
