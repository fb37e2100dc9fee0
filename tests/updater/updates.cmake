# The update feed, the update controller and the installer, against a feed
# served on loopback and releases signed by a key made in the test.
kesto_add_test(TestUpdateFeed SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestUpdateFeed.cpp LINK kesto_updater)
kesto_add_test(TestUpdateController SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestUpdateController.cpp LINK kesto_updater)
kesto_add_test(TestUpdateDownload SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestUpdateDownload.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InstallerRig.cpp LINK kesto_updater)
kesto_add_test(TestUpdateInstaller SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestUpdateInstaller.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InstallerRig.cpp LINK kesto_updater)
# A release far larger than memory, unpacked a piece at a time.
kesto_add_test(TestUpdateUnpacking SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestUpdateUnpacking.cpp LINK kesto_updater TIMEOUT 900
  ENV "QTEST_FUNCTION_TIMEOUT=900000")
# Installs killed at every step, raced and started for real, by a child
# process that installs as the application does.
add_executable(kesto-test-update-child ${PROJECT_SOURCE_DIR}/tests/support/programs/UpdateChild.cpp)
target_link_libraries(kesto-test-update-child PRIVATE kesto_updater kesto_shell)
kesto_add_test(TestUpdateRecovery SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestUpdateRecovery.cpp LINK kesto_updater)
target_compile_definitions(TestUpdateRecovery PRIVATE KESTO_UPDATE_CHILD="$<TARGET_FILE:kesto-test-update-child>")
add_dependencies(TestUpdateRecovery kesto-test-update-child)
kesto_add_test(TestUpdateTrialEnd SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestUpdateTrialEnd.cpp LINK kesto_updater)
target_compile_definitions(TestUpdateTrialEnd PRIVATE KESTO_UPDATE_CHILD="$<TARGET_FILE:kesto-test-update-child>")
add_dependencies(TestUpdateTrialEnd kesto-test-update-child)
# An update on the small file system of scripts/test-env, filled by the test.
kesto_add_test(TestUpdateFullDisk SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestUpdateFullDisk.cpp LINK kesto_updater LABELS smallfs)
# The signature check of a large download, in a child with little memory to spare.
# OpenSSL's one-shot check is the reference; libsodium makes the signatures
# that only a strict check refuses.
find_package(OpenSSL REQUIRED)
pkg_check_modules(KESTO_TEST_SODIUM REQUIRED IMPORTED_TARGET libsodium)
kesto_add_test(TestUpdateSignature SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestUpdateSignature.cpp
  LINK kesto_updater OpenSSL::Crypto PkgConfig::KESTO_TEST_SODIUM)
