# The overlay's handling of texts from outside (alert titles and messages a server or a
# level may hand over): word wrap, the fit into the alert box and the 256-byte texts.
rv_add_fuzzer(fuzz_alert_text SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_alert_text.cpp LIBS screens)
