# The main window's frame: size, placement, kept geometry, drawn buttons, theme.
# On a screen wider than the frame, which a smaller one would shrink.
kesto_add_test(TestMainWindow SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestMainWindow.cpp LINK kesto_shell LABELS ui
  ENV "QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_CURRENT_LIST_DIR}/wide-screen.json")
# Its edges on a real X server: controls along them keep the mouse, the rest resizes.
kesto_add_test(TestMainWindowEdges SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestMainWindowEdges.cpp LINK kesto_shell LABELS x11)
# The main window and its panels used by keys alone.
kesto_add_test(TestKeyboard SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestKeyboard.cpp LINK kesto_shell LABELS ui)
