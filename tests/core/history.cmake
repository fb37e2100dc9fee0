kesto_add_test(TestHistory SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestHistory.cpp LINK kesto_core)
kesto_add_test(TestNotesStore SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestNotesStore.cpp LINK kesto_core)
kesto_add_test(TestFormat SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestFormat.cpp LINK kesto_core)
kesto_add_test(TestAppState SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestAppState.cpp LINK kesto_core)
kesto_add_test(TestStoreMerge SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestStoreMerge.cpp LINK kesto_core)
<<<<<<< HEAD
kesto_add_test(TestStoreWatch SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestStoreWatch.cpp LINK kesto_core)
=======
kesto_add_test(TestTwoComputers SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestTwoComputers.cpp LINK kesto_core)
kesto_add_test(TestStoreUpgrade SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestStoreUpgrade.cpp LINK kesto_core)
>>>>>>> f50bf0a (A deletion is written down in its store and two edits made apart are both kept: History, notes, folders, words and snippets record each deletion as a tombstone (id, time, the version deleted) in their own file, and each edit the revision it was made from (edits per instance, and the first version they started from); a merge takes every record of both sides less what either side's tombstones bury, whatever the files' times, and keeps both versions of a record edited in two places, the other beside it as a record of its own, told on both computers. The note being typed into keeps its place. A sync client's conflict copy of a store is merged in and removed. Files without tombstones or revisions are read as before and gain them on the next write.)
