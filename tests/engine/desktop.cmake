kesto_add_test(TestHotkeyMonitor SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestHotkeyMonitor.cpp LINK kesto_engine)
kesto_add_test(TestTextInjector SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestTextInjector.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InjectorFixture.cpp LINK kesto_engine)
kesto_add_test(TestClipboardPaste SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestClipboardPaste.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InjectorFixture.cpp LINK kesto_engine)
kesto_add_test(TestDesktopX11 SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestDesktopX11.cpp LINK kesto_engine
  LABELS x11 ENV ${KESTO_TEXT_WINDOW} ${KESTO_FAKE_KEY})
add_dependencies(TestDesktopX11 kesto-test-text-window kesto-test-fake-key)
# Its own bus and sound server: the shared ones carry other tests' sounds.
kesto_add_test(TestMediaControl SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestMediaControl.cpp LINK kesto_engine)
kesto_add_test(TestNotifier SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestNotifier.cpp LINK kesto_engine LABELS dbus)
# No display, no bus, no sound server: each service says so in the log.
kesto_add_test(TestDesktopWithoutServices SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestDesktopWithoutServices.cpp
  LINK kesto_engine
  ENV "DISPLAY=" "WAYLAND_DISPLAY=" "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/kesto-bus"
      "PULSE_SERVER=unix:/nonexistent/kesto-pulse")
# One long mixed-script text typed into a Qt field, a GTK terminal, a Tk text
# box, xterm and a Chromium text area, each but the last also while it stalls.
kesto_add_test(TestTypingTargets SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestTypingTargets.cpp LINK kesto_engine
  PkgConfig::KESTO_TEST_XTST
  LABELS x11 browser ENV ${KESTO_TEXT_WINDOW} TIMEOUT 300)
add_dependencies(TestTypingTargets kesto-test-text-window)
# A window that reads each new clipboard before its paste key, and the key's
# paste later.
add_executable(kesto-test-early-reader ${PROJECT_SOURCE_DIR}/tests/support/programs/EarlyReader.cpp)
target_link_libraries(kesto-test-early-reader PRIVATE PkgConfig::KESTO_TEST_XTST)
# Pasting into real clients on the test display: each terminal family, a
# long text into a Qt text field and a terminal, and stalled targets.
kesto_add_test(TestPasteTargets SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestPasteTargets.cpp LINK kesto_engine
  PkgConfig::KESTO_TEST_XTST LABELS x11 browser ENV ${KESTO_TEXT_WINDOW} "KESTO_EARLY_READER=$<TARGET_FILE:kesto-test-early-reader>"
  TIMEOUT 600)
add_dependencies(TestPasteTargets kesto-test-text-window kesto-test-early-reader)
# A Java Swing text area and Emacs, each given a text with emoji and line
# breaks in keys that mean it there.
kesto_add_test(TestDeliveryTargets SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestDeliveryTargets.cpp LINK kesto_engine
  PkgConfig::KESTO_TEST_XTST LABELS x11 ENV "KESTO_SWING_SOURCE=${PROJECT_SOURCE_DIR}/tests/support/programs/SwingTextArea.java" TIMEOUT 300)
# The talk key held or tapped by the test while a text is typed or pasted
# into real clients.
kesto_add_test(TestDeliveryKeys SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestDeliveryKeys.cpp LINK kesto_engine
  PkgConfig::KESTO_TEST_XTST LABELS x11 ENV ${KESTO_TEXT_WINDOW} TIMEOUT 300)
add_dependencies(TestDeliveryKeys kesto-test-text-window)
# On a screen of its own with a window manager: texts asked for while none of
# the user's applications is in front.
kesto_add_test(TestNoTargetInFront SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestNoTargetInFront.cpp LINK kesto_engine
  LABELS x11 ENV ${KESTO_TEXT_WINDOW})
add_dependencies(TestNoTargetInFront kesto-test-text-window)
# A long text typed while the desktop changes under it: the layout group
# switched, the keyboard taken by a menu or another client, a click into a
# second field; and a terminal's paste chord with Ctrl+Shift as the layout
# toggle.
kesto_add_test(TestTypingInterrupted SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestTypingInterrupted.cpp LINK kesto_engine
  PkgConfig::KESTO_TEST_XTST LABELS x11 ENV ${KESTO_TEXT_WINDOW} TIMEOUT 300)
add_dependencies(TestTypingInterrupted kesto-test-text-window)
# A long text typed while the application's own controls are used: a click
# on its own window, and Escape while it cancels a recording.
kesto_add_test(TestTypingPastOwnControls SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestTypingPastOwnControls.cpp
  LINK kesto_engine Qt6::Widgets PkgConfig::KESTO_TEST_XTST LABELS x11 ENV ${KESTO_TEXT_WINDOW} TIMEOUT 300)
add_dependencies(TestTypingPastOwnControls kesto-test-text-window)
# IBus over XIM (xterm) and over Qt's module (a Qt window) between the keys
# and the target: a mixed-script text arrives exact or told.
kesto_add_test(TestInputMethodTargets SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestInputMethodTargets.cpp LINK kesto_engine
  PkgConfig::KESTO_TEST_XTST LABELS x11 dbus ENV ${KESTO_TEXT_WINDOW} TIMEOUT 300)
add_dependencies(TestInputMethodTargets kesto-test-text-window)
