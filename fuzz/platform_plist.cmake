rv_add_fuzzer(fuzz_plist_xml SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/platform_plist.cpp LIBS platform)
