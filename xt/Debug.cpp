#include "xt/Debug.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "xt/String.h"

namespace xt {

namespace {

std::mutex& logMutex() {
  static std::mutex mutex;
  return mutex;
}

std::atomic<AssertFunction>& hook() {
  static std::atomic<AssertFunction> current{&defaultAssertHandler};
  return current;
}

}  // namespace

void debugPrintf(const char* format, ...) {
  if (!format) return;  // nothing to print
  std::lock_guard<std::mutex> lock(logMutex());
  char buffer[kDebugPrintfBufferSize];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0) buffer[0] = '\0';
  std::printf("%s", buffer);
  std::fflush(stdout);
}

AssertFunction AssertHandler::get() { return hook().load(); }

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
