# The POD scene reader of the model toolkit, and the writer on everything it accepts.
rv_add_fuzzer(fuzz_pod SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_pod.cpp LIBS scene)
# The toolkit's older-header PVR texture loader (GL stubbed out), with the PVRTC decoder.
rv_add_fuzzer(fuzz_tool_pvr SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_tool_pvr.cpp LIBS scene)
