# The application installed in a test folder, updated by kesto-test-update-child
# to the next release and killed at every step, then started as a user would.
if(TARGET kesto-viruz)
  # The application again, built as its next release: one build number later.
  math(EXPR kesto_next_build "${PROJECT_VERSION_MAJOR} * 10000 + ${PROJECT_VERSION_MINOR} * 100 + ${PROJECT_VERSION_PATCH} + 1")
  add_executable(kesto-test-next-release ${PROJECT_SOURCE_DIR}/src/shell/main/main.cpp)
  target_link_libraries(kesto-test-next-release PRIVATE kesto_shell)
  target_compile_definitions(kesto-test-next-release PRIVATE KESTO_BUILD="${kesto_next_build}")
  add_executable(TestUpdateInterrupted ${CMAKE_CURRENT_LIST_DIR}/TestUpdateInterrupted.cpp)
  target_link_libraries(TestUpdateInterrupted PRIVATE kesto_test_support Qt6::Test kesto_updater)
  # An install killed at each of its steps takes minutes per release: one
  # ctest entry per release, each with a limit of its own. A new test
  # function or row of the program needs its entry here.
  set(killed killedAnywhereTheInstalledVersionRuns)
  foreach(part "Confirms|${killed}:a release that confirms itself"
               "Crashes|${killed}:a release that crashes at its first start"
               "Hangs|${killed}:a release that hangs at its first start"
               "Launcher|aLauncherReleaseKilledHalfwayRunsTheOldBuild")
    string(REPLACE "|" ";" part "${part}")
    list(GET part 0 name)
    list(GET part 1 function)
    kesto_register_test(TestUpdateInterrupted${name} "TestUpdateInterrupted;${function}" "x11;dbus" 600
      "KESTO_APP=$<TARGET_FILE:kesto-viruz>" "QTEST_FUNCTION_TIMEOUT=900000")
  endforeach()
  target_compile_definitions(TestUpdateInterrupted PRIVATE KESTO_UPDATE_CHILD="$<TARGET_FILE:kesto-test-update-child>"
    KESTO_NEXT_RELEASE="$<TARGET_FILE:kesto-test-next-release>")
  add_dependencies(TestUpdateInterrupted kesto-viruz kesto-test-next-release kesto-test-update-child)
endif()
