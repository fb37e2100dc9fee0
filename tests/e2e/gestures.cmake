# The built application under real double and triple clicks and keys, with
# an in-window alert open, driven with XTest.
if(TARGET kesto-viruz)
  kesto_add_test(TestGesturesEndToEnd SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestGesturesEndToEnd.cpp
    LINK kesto_screens Qt6::Widgets LABELS x11 TIMEOUT 300
    ENV "KESTO_APP=$<TARGET_FILE:kesto-viruz>")
  add_dependencies(TestGesturesEndToEnd kesto-viruz)
endif()
