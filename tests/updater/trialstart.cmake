# Release layouts, a hung launcher, a confirmation the disk refused, a quit
# key and a start during the trial, with the application itself (targets
# from interrupted.cmake; the key from tests/platform).
if(TARGET kesto-test-next-release)
  kesto_add_test(TestUpdateTrialStart SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestUpdateTrialStart.cpp
    LINK kesto_updater LABELS x11 dbus TIMEOUT 1200
    ENV "KESTO_APP=$<TARGET_FILE:kesto-viruz>" "QTEST_FUNCTION_TIMEOUT=900000" ${KESTO_FAKE_KEY})
  target_compile_definitions(TestUpdateTrialStart PRIVATE KESTO_UPDATE_CHILD="$<TARGET_FILE:kesto-test-update-child>"
    KESTO_NEXT_RELEASE="$<TARGET_FILE:kesto-test-next-release>")
  add_dependencies(TestUpdateTrialStart kesto-viruz kesto-test-next-release kesto-test-update-child kesto-test-fake-key)
endif()
