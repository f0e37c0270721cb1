// Every test program's sanitizer settings, built into the program rather than set by CTest:
// the test lists that gtest_discover_tests writes keep only the first of several
// environment variables given to a program's tests, so settings passed that way were
// silently lost. An ASAN_OPTIONS or UBSAN_OPTIONS in the environment still overrides these
// for one run.
extern "C" {

// Leaks fail the test; a report ends the process with an error status instead of aborting,
// so CTest shows the report and carries on.
//
// intercept_tls_get_addr=0: GCC 12's runtime (up to GCC 13) takes a thread-local block that a
// loaded library (Mesa's driver, in the GL test programs) got from malloc for one with the
// header of a glibc older than 2.25 whenever the block happens to start 16 bytes into a page,
// and records the two words before it as the block's place and size. The leak check at exit
// then scans that made-up range and its tracer dies ("Tracer caught signal 11 ...
// LeakSanitizer has encountered a fatal error") after every test passed: now and then, as
// allocations fall, more often on a loaded machine. Without the interception such a block is
// an ordinary heap block, reached through the thread's own TLS, and still scanned.
const char* __asan_default_options() { return "detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0"; }

// Undefined behaviour stops the test, with the stack that led to it.
const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
}
