rv_add_fuzzer(fuzz_level_file SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_level_file.cpp LIBS game_world)
