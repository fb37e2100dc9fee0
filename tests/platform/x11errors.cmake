# Protocol errors told to the connection that made them.
pkg_check_modules(KESTO_TEST_XLIB REQUIRED IMPORTED_TARGET x11)
kesto_add_test(TestX11Errors SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestX11Errors.cpp LINK kesto_platform
  PkgConfig::KESTO_TEST_XLIB LABELS x11)
