/*
 * Keeps one shared message buffer. raiseError formats each report into it, overwriting the
 * previous one, and ends the process at fatal severity. lastErrorMessage hands that buffer back
 * after non-fatal reports.
 */
#include "xt/Hashtable.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace xt {

namespace {
char errorMessage[2048];
}

void raiseError(int severity, const char* file, int line, const char* function, const char* format, ...) {
  errorMessage[0] = '\0';
  if (format) {
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(errorMessage, sizeof errorMessage - 1, format, args);
    va_end(args);
    // A formatting failure leaves an empty message rather than partial text.
    if (n < 0) errorMessage[0] = '\0';
  }
  errorMessage[sizeof errorMessage - 1] = '\0';
  if (severity >= kFatalSeverity) {
    // A fatal error must say why the game stopped before it goes.
    std::fprintf(stderr, "%s(%d): %s: %s\n", file ? file : "", line, function ? function : "", errorMessage);
    std::fflush(stderr);
    std::exit(1);
  }
}

const char* lastErrorMessage() { return errorMessage; }

}  // namespace xt
