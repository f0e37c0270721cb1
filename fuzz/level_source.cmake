if(TARGET level_sources)
  rv_add_fuzzer(fuzz_level_source SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_level_source.cpp LIBS level_sources)
endif()
