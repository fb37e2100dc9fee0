# File dialogs beside the desktop's portal: a fake portal on a bus of the
# test's own, and a fake chooser for where the focus goes.
kesto_add_test(TestDesktopFilePicker SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestDesktopFilePicker.cpp LINK kesto_shell)
add_dependencies(TestDesktopFilePicker kesto-test-fake-file-chooser)
target_compile_definitions(TestDesktopFilePicker PRIVATE
  KESTO_FAKE_FILE_CHOOSER="$<TARGET_FILE:kesto-test-fake-file-chooser>")
