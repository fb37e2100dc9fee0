# Whether the desktop's file chooser portal is installed.
kesto_add_test(TestFileChooser SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestFileChooser.cpp LINK kesto_platform)

# The chooser asked of a portal that answers, on a bus of the test's own.
add_executable(kesto-test-fake-file-chooser ${CMAKE_CURRENT_LIST_DIR}/FakeFileChooserPortal.cpp)
target_link_libraries(kesto-test-fake-file-chooser PRIVATE Qt6::Core Qt6::DBus)
kesto_add_test(TestPortalFileChooser SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestPortalFileChooser.cpp LINK kesto_platform)
add_dependencies(TestPortalFileChooser kesto-test-fake-file-chooser)
target_compile_definitions(TestPortalFileChooser PRIVATE KESTO_FAKE_FILE_CHOOSER="$<TARGET_FILE:kesto-test-fake-file-chooser>")
