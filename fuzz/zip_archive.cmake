if(TARGET editor)
  rv_add_fuzzer(fuzz_zip_archive SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_zip_archive.cpp LIBS editor)
endif()
