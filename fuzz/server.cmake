if(TARGET levelserver)
  rv_add_fuzzer(fuzz_level_upload SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_level_upload.cpp LIBS levelserver)
endif()
