# The built application slowed down on purpose (held still, or sharing its CPU
# with busy loops) while the talk key is held.
if(TARGET kesto-viruz AND TARGET kesto-test-text-window AND EXISTS ${PROJECT_SOURCE_DIR}/tests/support/FakeGemini.h)
  kesto_add_test(TestBusyDictation SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestBusyDictation.cpp
    LINK kesto_engine Qt6::Widgets PkgConfig::KESTO_TEST_XTST LABELS x11 audio TIMEOUT 300
    ENV "KESTO_APP=$<TARGET_FILE:kesto-viruz>" "KESTO_TEXT_WINDOW=$<TARGET_FILE:kesto-test-text-window>")
  add_dependencies(TestBusyDictation kesto-viruz kesto-test-text-window)
endif()
# It measures moments to a few tens of milliseconds: nothing else may load
# the machine meanwhile.
if(TEST TestBusyDictation)
  set_tests_properties(TestBusyDictation PROPERTIES RUN_SERIAL TRUE)
endif()
