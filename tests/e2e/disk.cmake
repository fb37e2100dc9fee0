# The built application on a full, moved or replaced data disk; and what a
# later start finds after a crash, or beside a first start still running.
if(TARGET kesto-viruz AND EXISTS ${PROJECT_SOURCE_DIR}/tests/support/FakeGemini.h)
  foreach(test TestDiskEndToEnd TestRestartEndToEnd)
    kesto_add_test(${test} SOURCES ${CMAKE_CURRENT_LIST_DIR}/${test}.cpp
      LINK Qt6::Core LABELS x11 audio dbus smallfs TIMEOUT 300
      ENV "KESTO_APP=$<TARGET_FILE:kesto-viruz>")
    add_dependencies(${test} kesto-viruz)
  endforeach()
endif()
