# The POD scene reader of the model toolkit, and the writer on everything it accepts.
rv_add_fuzzer(fuzz_pod SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_pod.cpp LIBS scene)
