/*
 * Keeps the current assertion hook in one atomic function pointer; AssertHandler::call and
 * assertFormatted both read it at the moment of the call, and assertFormatted first builds its
 * message with String::formatV.
 */
#include "xt/Debug.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "xt/String.h"

namespace xt {

namespace {

// A function-local static, so the hook is defaultAssertHandler from its first use whatever the
// order of static initialisation, and threads can load and store it concurrently.
std::atomic<AssertFunction>& hook() {
  static std::atomic<AssertFunction> current{&defaultAssertHandler};
  return current;
}

}  // namespace

AssertFunction AssertHandler::get() { return hook().load(); }

// A null handler restores the default, so get() never answers null.
void AssertHandler::set(AssertFunction handler) { hook().store(handler ? handler : &defaultAssertHandler); }

bool AssertHandler::call(const char* expression, const char* message, const char* file, int line) {
  return get()(expression, message, file, line);
}

bool defaultAssertHandler(const char* expression, const char* message, const char* file, int line) {
  debugPrintf("%s(%d): Assert Failure: ", file ? file : "", line);
  if (expression) debugPrintf("'%s' ", expression);
  if (message) debugPrintf("%s", message);
  debugPrintf("\n");
  return true;
}

bool assertFormatted(const char* expression, const char* file, int line, const char* format, ...) {
  if (!format) return AssertHandler::call(expression, nullptr, file, line);
  String message;
  va_list args;
  va_start(args, format);
  message.formatV(format, args);
  va_end(args);
  return AssertHandler::call(expression, message.c_str(), file, line);
}

}  // namespace xt
