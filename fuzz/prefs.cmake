rv_add_fuzzer(fuzz_user_prefs SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_user_prefs.cpp LIBS game_state)
