rv_add_fuzzer(fuzz_xt_streams SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/xt_streams.cpp LIBS xt)
