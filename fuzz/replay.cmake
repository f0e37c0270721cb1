rv_add_fuzzer(fuzz_replay SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_replay.cpp LIBS game_world)
