// Every test program's sanitizer settings, built into the program rather than set by CTest:
// the test lists that gtest_discover_tests writes keep only the first of several
// environment variables given to a program's tests, so settings passed that way were
// silently lost. An ASAN_OPTIONS or UBSAN_OPTIONS in the environment still overrides these
// for one run.
extern "C" {

// Leaks fail the test; a report ends the process with an error status instead of aborting,
// so CTest shows the report and carries on.
const char* __asan_default_options() { return "detect_leaks=1:abort_on_error=0"; }

// Undefined behaviour stops the test, with the stack that led to it.
const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
}
