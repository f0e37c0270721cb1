# The sound-file decoder the game loads its effects and streams its music with.
rv_add_fuzzer(fuzz_audio_file SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/platform_audio.cpp LIBS platform_media)
