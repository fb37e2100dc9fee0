# The user's own path from the talk key to the text: the built application,
# the test environment's PulseAudio microphone, the key through XTest, a fake
# service on loopback and a focused text window.
if(TARGET kesto-viruz AND TARGET kesto-test-text-window)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(KESTO_BENCH_XTST REQUIRED IMPORTED_TARGET x11 xtst)
  kesto_add_bench(BenchDictationLatency SOURCES ${CMAKE_CURRENT_LIST_DIR}/BenchDictationLatency.cpp
    LINK Qt6::Network PkgConfig::KESTO_BENCH_XTST LABELS x11)
  target_compile_definitions(BenchDictationLatency PRIVATE
    KESTO_APP="$<TARGET_FILE:kesto-viruz>" KESTO_TEXT_WINDOW="$<TARGET_FILE:kesto-test-text-window>")
  add_dependencies(BenchDictationLatency kesto-viruz kesto-test-text-window)
endif()
