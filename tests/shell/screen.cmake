# Every window on a small screen under a window manager: whole on the screen,
# centred, with the application's icon; fixed windows fixed. The test starts
# its own X server and openbox.
kesto_add_test(TestWindowsOnScreen SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestWindowsOnScreen.cpp LINK kesto_shell
  LABELS x11)
# The pill clear of every application window on a small screen, at scale 1
# and 2, with a picture of the screen for each case (animations off, so the
# pictures show the pill at rest, not mid-way through its resize).
kesto_add_test(TestPillClearOfWindows SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestPillClearOfWindows.cpp
  LINK kesto_shell LABELS x11 ENV "KESTO_GALLERY_DIR=${CMAKE_BINARY_DIR}/gallery" "KESTO_ANIMATIONS=off")
# Every window on small scaled screens with a panel along the bottom: frames
# inside the free area, every control on the screen (scrolled to), the wizard
# walked through by the mouse; pictures of each window, light and dark.
add_executable(TestSmallScreens ${CMAKE_CURRENT_LIST_DIR}/TestSmallScreens.cpp)
target_link_libraries(TestSmallScreens PRIVATE kesto_test_support Qt6::Test kesto_shell)
foreach(small "1366x768@1.5+30" "1366x768@1.25+30" "1280x720@1+30")
  string(REGEX REPLACE "[^0-9]+" "_" tag "${small}")
  kesto_register_test(TestSmallScreens_${tag} TestSmallScreens "x11" "" "KESTO_SMALL_SCREEN=${small}"
    "KESTO_GALLERY_DIR=${CMAKE_BINARY_DIR}/gallery")
endforeach()
# The pill with no free place on a small screen at scale 1.5 and 1.25: beside the
# wizard's and the Phone screen's controls, never over one.
kesto_add_test(TestPillBesideControls SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestPillBesideControls.cpp
  LINK kesto_shell LABELS x11 ENV "KESTO_GALLERY_DIR=${CMAKE_BINARY_DIR}/gallery" "KESTO_ANIMATIONS=off")
