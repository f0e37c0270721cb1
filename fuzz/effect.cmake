rv_add_fuzzer(fuzz_effect SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_effect.cpp LIBS xt_gl)
