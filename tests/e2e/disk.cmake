# The built application on a full data disk, after a crash mid-recording,
# and started twice through a symbolic link of its data folder.
if(TARGET kesto-viruz AND EXISTS ${PROJECT_SOURCE_DIR}/tests/support/FakeGemini.h)
  kesto_add_test(TestDiskEndToEnd SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestDiskEndToEnd.cpp
    LINK Qt6::Core LABELS x11 audio dbus smallfs TIMEOUT 300
    ENV "KESTO_APP=$<TARGET_FILE:kesto-viruz>")
  add_dependencies(TestDiskEndToEnd kesto-viruz)
endif()
