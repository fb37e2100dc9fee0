# Another X client holding the talk key, and the controller finding it.
pkg_check_modules(KESTO_TEST_X11 REQUIRED IMPORTED_TARGET x11 xi)
add_executable(kesto-test-key-grabber ${PROJECT_SOURCE_DIR}/tests/support/programs/KeyGrabber.cpp)
target_link_libraries(kesto-test-key-grabber PRIVATE PkgConfig::KESTO_TEST_X11)
kesto_add_test(TestTalkKeyGrab SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestTalkKeyGrab.cpp LINK kesto_shell
  LABELS x11 ENV "KESTO_KEY_GRABBER=$<TARGET_FILE:kesto-test-key-grabber>")
add_dependencies(TestTalkKeyGrab kesto-test-key-grabber)
