# Many short dictations back to back beside busy loops, counting crashes;
# make sanitize runs it under the sanitizer builds too, and
# KESTO_STRESS_DICTATIONS makes a longer run.
if(TARGET kesto-viruz AND TARGET kesto-test-text-window AND EXISTS ${PROJECT_SOURCE_DIR}/tests/support/FakeGemini.h)
  kesto_add_test(TestDictationStress SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestDictationStress.cpp
    LINK PkgConfig::KESTO_TEST_XTST LABELS x11 stress TIMEOUT 10800
    ENV "KESTO_APP=$<TARGET_FILE:kesto-viruz>" "KESTO_TEXT_WINDOW=$<TARGET_FILE:kesto-test-text-window>")
  add_dependencies(TestDictationStress kesto-viruz kesto-test-text-window)
endif()
