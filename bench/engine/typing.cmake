# Needs the test display (make bench starts it) and the text window program.
find_package(PkgConfig REQUIRED)
pkg_check_modules(KESTO_BENCH_TYPING_X REQUIRED IMPORTED_TARGET x11 xtst)
kesto_add_bench(BenchTyping SOURCES ${CMAKE_CURRENT_LIST_DIR}/BenchTyping.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReferenceTypist.cpp ${CMAKE_CURRENT_LIST_DIR}/ReferenceTypist.h
  ${CMAKE_CURRENT_LIST_DIR}/SlowedKeyInjector.cpp ${CMAKE_CURRENT_LIST_DIR}/SlowedKeyInjector.h
  LINK kesto_engine Qt6::Test PkgConfig::KESTO_BENCH_TYPING_X LABELS x11)
set_property(TEST BenchTyping APPEND PROPERTY ENVIRONMENT "KESTO_TEXT_WINDOW=$<TARGET_FILE:kesto-test-text-window>")
add_dependencies(BenchTyping kesto-test-text-window)
