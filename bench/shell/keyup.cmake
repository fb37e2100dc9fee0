# The user's own path from the talk key's release to the request: the built
# application, the test environment's PulseAudio microphone, the key through
# XTest and a fake service on loopback.
if(TARGET kesto-viruz)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(KESTO_BENCH_XTST REQUIRED IMPORTED_TARGET x11 xtst)
  kesto_add_bench(BenchKeyUpToRequest SOURCES ${CMAKE_CURRENT_LIST_DIR}/BenchKeyUpToRequest.cpp
    LINK Qt6::Network PkgConfig::KESTO_BENCH_XTST)
  target_compile_definitions(BenchKeyUpToRequest PRIVATE KESTO_APP="$<TARGET_FILE:kesto-viruz>")
  add_dependencies(BenchKeyUpToRequest kesto-viruz)
endif()
