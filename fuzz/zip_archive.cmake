# The archive wrapper alone (editor_zip): the rest of the editor, with its screens and sound,
# is not what the input reaches.
if(TARGET editor_zip)
  rv_add_fuzzer(fuzz_zip_archive SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_zip_archive.cpp LIBS editor_zip)
endif()
