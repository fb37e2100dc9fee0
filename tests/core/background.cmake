# Blocking work handed back to its owner's thread, and a finish that races
# the hand-over.
kesto_add_test(TestBackground SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestBackground.cpp LINK kesto_core)
