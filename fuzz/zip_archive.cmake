# The level archives alone (levelpack): the game above them, with its screens and sound,
# is not what the input reaches.
if(TARGET levelpack)
  rv_add_fuzzer(fuzz_zip_archive SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_zip_archive.cpp LIBS levelpack)
endif()
