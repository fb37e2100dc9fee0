# Whether the desktop's file chooser portal is installed.
kesto_add_test(TestFileChooser SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestFileChooser.cpp LINK kesto_platform)
