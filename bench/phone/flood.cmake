kesto_add_bench(BenchPhoneFlood SOURCES ${CMAKE_CURRENT_LIST_DIR}/BenchPhoneFlood.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MinimalHttpServer.cpp LINK kesto_phone Qt6::Test)
