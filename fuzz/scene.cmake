# The POD scene reader of the model toolkit.
rv_add_fuzzer(fuzz_pod SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_pod.cpp LIBS scene)
