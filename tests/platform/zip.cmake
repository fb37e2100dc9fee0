# Archives read a directory record at a time, hostile ones refused.
kesto_add_test(TestZipArchive SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestZipArchive.cpp LINK kesto_platform)
