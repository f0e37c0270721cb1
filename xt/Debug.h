#pragma once
// Engine logging (debugPrintf, written by the tree's one logger in xt/base/Log.h) and the
// replaceable assertion hook.
#include "xt/base/Log.h"

namespace xt {

// The hook receives (expression, message, source file, line); expression and message
// may be null. Its answer is passed back to the caller of the assertion.
using AssertFunction = bool (*)(const char* expression, const char* message, const char* file, int line);

struct AssertHandler {
  static AssertFunction get();
  static void set(AssertFunction handler);  // a later set wins
  static bool call(const char* expression, const char* message, const char* file, int line);
};

// Prints "<file>(<line>): Assert Failure: '<expression>' <message>\n" and answers true.
bool defaultAssertHandler(const char* expression, const char* message, const char* file, int line);

// Formats the message (null format gives a null message) and calls the hook.
bool assertFormatted(const char* expression, const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

}  // namespace xt
