# Blocking work handed back to its owner's thread, a finish that races the
# hand-over, and no source that hands work back any other way.
kesto_add_test(TestBackground SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestBackground.cpp LINK kesto_core
  ENV "KESTO_SOURCE_DIR=${PROJECT_SOURCE_DIR}/src")
