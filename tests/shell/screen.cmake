# Every window on a small screen under a window manager: whole on the screen,
# centred, with the application's icon; fixed windows fixed. The test starts
# its own X server and openbox.
kesto_add_test(TestWindowsOnScreen SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestWindowsOnScreen.cpp LINK kesto_shell
  LABELS x11)
