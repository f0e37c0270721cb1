rv_add_fuzzer(fuzz_user_prefs SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_user_prefs.cpp LIBS game_state)
# Signed entries of the user defaults, read from a hand-edited defaults file.
rv_add_fuzzer(fuzz_secure_defaults SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_secure_defaults.cpp LIBS game_state)
