#pragma once
// A recording stand-in for the GL dispatch table. While a FakeGL lives, xt::gl points at
// functions that append every call with its arguments to `calls` and answer queries from a
// small state model (names handed out in order, a frame buffer binding, the extension text,
// compile and link results, a program's active uniforms). The previous table comes back
// when it is destroyed.
#include <cstdint>
#include <string>
#include <vector>

#include "xt/gl/GLFunctions.h"

namespace fake {

struct Arg {
  int64_t i = 0;            // integers and enums (floats truncated)
  double f = 0.0;           // floats (integers converted)
  const void* p = nullptr;  // pointers
};

struct Call {
  std::string name;
  std::vector<Arg> args;
  std::vector<float> floats;  // uniform values copied from float vectors and matrices
  std::vector<int32_t> ints;  // uniform values copied from integer vectors
  std::string text;           // glShaderSource: the joined strings

  int64_t i(size_t k) const { return args.at(k).i; }
  double f(size_t k) const { return args.at(k).f; }
  const void* p(size_t k) const { return args.at(k).p; }
};

struct ActiveUniform {
  std::string name;  // as GL reports it, arrays with "[0]"
  GLint size = 1;
  GLenum type = GL_FLOAT;
};

class FakeGL {
 public:
  FakeGL();
  ~FakeGL();
  FakeGL(const FakeGL&) = delete;
  FakeGL& operator=(const FakeGL&) = delete;

  // The calls so far, oldest first.
  std::vector<Call> calls;
  void clearCalls() { calls.clear(); }
  int count(const std::string& name) const;
  std::vector<Call> callsTo(const std::string& name) const;
  // The names of the calls so far, joined by spaces (handy for order checks); calls whose
  // name starts with skipPrefix are left out.
  std::string sequence(const char* skipPrefix = nullptr) const;

  // State model.
  GLint framebufferBinding = 0;
  const char* extensions = "";  // null makes glGetString answer null
  GLenum pendingError = GL_NO_ERROR;
  std::string compileLog;               // non-empty: every compile fails with this log
  std::string linkLog;                  // non-empty: every link fails with this log
  std::vector<ActiveUniform> uniforms;  // what every program reports as active
  GLuint nextName = 1;

  static FakeGL* current;

  // Used by the fake entry points.
  void add(Call call) { calls.push_back(std::move(call)); }

 private:
  xt::GLFunctions saved_;
};

// The location the fake hands out for active uniform i.
constexpr GLint uniformLocation(size_t i) { return GLint(100 + i); }

}  // namespace fake
