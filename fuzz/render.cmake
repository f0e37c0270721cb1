# The texture list reader of the render layer's texture store.
rv_add_fuzzer(fuzz_texture_list SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_texture_list.cpp LIBS render)
