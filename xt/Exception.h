#pragma once
// The engine reports unreadable files and misuse with these. what() gives the
// message so uncaught ones and test failures show it.

#include <exception>

#include "xt/String.h"

namespace xt {

class Exception : public std::exception {
 public:
  explicit Exception(const String& text) : message(text) {}
  const char* what() const noexcept override { return message.c_str(); }

  String message;
};

// File and stream failures: "unable to open file '<path>'", "end-of-file when reading string".
class IOException : public Exception {
 public:
  using Exception::Exception;
};

// Syntax errors of effect files.
class ParseError : public Exception {
 public:
  using Exception::Exception;
};

// A shader stage that does not compile: its name, its source text and the compiler log.
class CompileError : public Exception {
 public:
  CompileError(const String& text, const String& shaderName, const String& shaderText, const String& shaderLog)
      : Exception(text), name(shaderName), source(shaderText), log(shaderLog) {}

  String name;
  String source;
  String log;
};

}  // namespace xt
