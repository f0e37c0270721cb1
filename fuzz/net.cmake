# The HTTP client's parsers of what a server sends.
rv_add_fuzzer(fuzz_http_head SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_http_head.cpp LIBS net)
rv_add_fuzzer(fuzz_http_chunked SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_http_chunked.cpp LIBS net)
rv_add_fuzzer(fuzz_gzip SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_gzip.cpp LIBS net)
rv_add_fuzzer(fuzz_http_response SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_http_response.cpp LIBS net)
# The form builder's body read back by the test kit's multipart reader, and hostile bodies fed to it.
rv_add_fuzzer(fuzz_multipart SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_multipart.cpp
  ${CMAKE_SOURCE_DIR}/tests/net/kit/MultipartParser.cpp LIBS net)
# The storage services' XML answers and listings.
rv_add_fuzzer(fuzz_storage_xml SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_storage_xml.cpp LIBS net)
# Authentication challenges servers and proxies send, and proxy scripts.
rv_add_fuzzer(fuzz_auth_challenge SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_auth_challenge.cpp LIBS net)
# Each script runs in a process of its own, forked from the sanitizer build's large one: a
# tenth of the others' inputs in the test build.
rv_add_fuzzer(fuzz_proxy_script SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_proxy_script.cpp LIBS net MUTATIONS 200)
# What proxies answer to the SOCKS and CONNECT handshakes.
rv_add_fuzzer(fuzz_proxy_handshake SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_proxy_handshake.cpp LIBS net)
# The download cache's stored headers, read back from disk.
rv_add_fuzzer(fuzz_cache_headers SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_cache_headers.cpp LIBS net)
