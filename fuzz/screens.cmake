# The overlay's handling of texts from outside (alert titles and messages a server or a
# level may hand over): word wrap, the fit into the alert box and the 256-byte texts.
rv_add_fuzzer(fuzz_alert_text SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_alert_text.cpp LIBS screens)
# Names, scores and identifiers from the game service, fitted into the panels' columns.
rv_add_fuzzer(fuzz_panel_text SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_panel_text.cpp LIBS screens)
