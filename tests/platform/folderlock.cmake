kesto_add_test(TestFolderLock SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestFolderLock.cpp LINK kesto_platform)
