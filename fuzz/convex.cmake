rv_add_fuzzer(fuzz_convex SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_convex.cpp LIBS convex_decomposition)
