# The resource readers of the graphics layer: texture atlas lists and bitmap font files.
rv_add_fuzzer(fuzz_atlas SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_atlas.cpp LIBS xt_gl)
rv_add_fuzzer(fuzz_font SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_font.cpp LIBS xt_gl)
