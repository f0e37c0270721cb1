# The PVR texture reader with the texture loader, and the image decoder with the image operations.
rv_add_fuzzer(fuzz_pvr SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_pvr.cpp LIBS xt_gl)
rv_add_fuzzer(fuzz_image SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_image.cpp LIBS xt_gl)
