# The window commands every window of the application shares.
kesto_add_test(TestWindowKeys SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestWindowKeys.cpp LINK kesto_shell)
