# A long text typed while the talk key is checked again and again: the
# display keeps answering another client.
kesto_add_test(TestDisplayWhileTyping SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestDisplayWhileTyping.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DisplayPinger.cpp LINK kesto_shell PkgConfig::KESTO_TEST_XTST
  LABELS x11 ENV ${KESTO_TEXT_WINDOW} TIMEOUT 400)
add_dependencies(TestDisplayWhileTyping kesto-test-text-window)
