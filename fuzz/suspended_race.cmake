# The start that resumes a suspended race from signed entries of a hand-edited defaults file.
rv_add_fuzzer(fuzz_suspended_race SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_suspended_race.cpp LIBS game_world)
