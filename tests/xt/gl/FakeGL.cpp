/*
 * Installs a recording GL dispatch table. Every entry in the function list first gets a default
 * that records its name and arguments and returns a zero value. Chosen entries are then replaced
 * by handlers that also read or change the FakeGL state, which they reach through the static
 * `current` pointer. A FakeGL saves the live xt::gl table and sets `current` when it is built, and
 * puts both back when it is destroyed, so the handlers must only run while one is alive. The query
 * helpers scan `calls` from oldest to newest.
 */
#include "FakeGL.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace fake {

// Null outside a FakeGL's lifetime; set by the constructor and cleared by the destructor.
FakeGL* FakeGL::current = nullptr;

namespace {

// Pointers fill only `p`. Numbers fill both `i` and `f`, so a test can read either one; 0.5f gives
// f 0.5 and i 0, and an enum 4 gives i 4 and f 4.0.
template <class T>
Arg toArg(T value) {
  Arg a;
  if constexpr (std::is_pointer_v<T>) {
    a.p = reinterpret_cast<const void*>(value);
  } else if constexpr (std::is_floating_point_v<T>) {
    a.f = double(value);
    a.i = int64_t(value);
  } else {
    a.i = int64_t(value);
    a.f = double(value);
  }
  return a;
}

// The fold pushes the arguments left to right, so argument k of the Call is parameter k of the GL
// function. The returned reference points into `calls`, and it lasts only until the next call is
// recorded, because the vector may reallocate.
template <class... A>
Call& record(const char* name, A... args) {
  Call call;
  call.name = name;
  (call.args.push_back(toArg(args)), ...);
  FakeGL::current->add(std::move(call));
  return FakeGL::current->calls.back();
}

// The default entry point: records and answers zero.
template <size_t I, class F>
struct Recorder;
template <size_t I, class R, class... A>
struct Recorder<I, R (*)(A...)> {
  static R fn(A... args) {
    record(xt::glFunctionName(xt::GLFunctionId(I)), args...);
    if constexpr (!std::is_void_v<R>) return R{};
  }
};

FakeGL& st() { return *FakeGL::current; }

// Copies text the way GL info queries do: at most bufSize - 1 characters plus a terminator, and a
// length that leaves out the terminator. For example, "abcdef" with bufSize 4 gives "abc" and
// length 3. Nothing is written when bufSize is zero or less or when out is null.
void copyText(const std::string& text, GLsizei bufSize, GLsizei* length, GLchar* out) {
  if (bufSize <= 0 || !out) return;
  size_t n = std::min(text.size(), size_t(bufSize - 1));
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
  if (length) *length = GLsizei(n);
}

// Float and integer uniform vectors copy count x size values so tests can read them later.
template <int N>
void uniformfv(GLint location, GLsizei count, const GLfloat* v) {
  // The names are indexed by N, and slot 0 is never used. glUniform3fv with count 2 keeps 6
  // floats.
  static const char* const names[] = {"", "glUniform1fv", "glUniform2fv", "glUniform3fv", "glUniform4fv"};
  Call& c = record(names[N], location, count, v);
  if (v) c.floats.assign(v, v + count * N);
}
template <int N>
void uniformiv(GLint location, GLsizei count, const GLint* v) {
  static const char* const names[] = {"", "glUniform1iv", "glUniform2iv", "glUniform3iv", "glUniform4iv"};
  Call& c = record(names[N], location, count, v);
  if (v) c.ints.assign(v, v + count * N);
}
template <int N>
void uniformMatrix(GLint location, GLsizei count, GLboolean transpose, const GLfloat* v) {
  // Matrices keep count x N x N values, so glUniformMatrix4fv with count 2 keeps 32 floats.
  static const char* const names[] = {"", "", "glUniformMatrix2fv", "glUniformMatrix3fv", "glUniformMatrix4fv"};
  Call& c = record(names[N], location, count, transpose, v);
  if (v) c.floats.assign(v, v + count * N * N);
}

// Buffers, textures, frame buffers, render buffers, shaders and programs all draw from one
// counter. Names are therefore unique across every kind, and they start at 1.
void genNames(GLsizei n, GLuint* out) {
  for (GLsizei i = 0; i < n; ++i) out[i] = st().nextName++;
}

xt::GLFunctions makeTable() {
  xt::GLFunctions t;
// Every entry gets the recording default first, so no table slot is left null. The assignments
// below override only the entries that need state.
#define XT_FAKE_DEFAULT(name, type) t.name = &Recorder<size_t(xt::GLFunctionId::name), type>::fn;
  XT_GL_FUNCTIONS(XT_FAKE_DEFAULT)
#undef XT_FAKE_DEFAULT

  t.glGetError = +[]() -> GLenum {
    record("glGetError");
    GLenum e = st().pendingError;
    st().pendingError = GL_NO_ERROR;
    return e;
  };
  // Only the frame buffer binding is modelled; every other pname answers 0.
  t.glGetIntegerv = +[](GLenum pname, GLint* out) {
    record("glGetIntegerv", pname, out);
    *out = pname == GL_FRAMEBUFFER_BINDING ? st().framebufferBinding : 0;
  };
  t.glGetString = +[](GLenum name) -> const GLubyte* {
    record("glGetString", name);
    if (name == GL_EXTENSIONS) return reinterpret_cast<const GLubyte*>(st().extensions);
    if (name == GL_VERSION) return reinterpret_cast<const GLubyte*>("2.1 fake");
    return reinterpret_cast<const GLubyte*>("fake");
  };
  t.glBindFramebuffer = +[](GLenum target, GLuint name) {
    record("glBindFramebuffer", target, name);
    st().framebufferBinding = GLint(name);
  };
  t.glGenBuffers = +[](GLsizei n, GLuint* out) {
    record("glGenBuffers", n, out);
    genNames(n, out);
  };
  t.glGenTextures = +[](GLsizei n, GLuint* out) {
    record("glGenTextures", n, out);
    genNames(n, out);
  };
  t.glGenFramebuffers = +[](GLsizei n, GLuint* out) {
    record("glGenFramebuffers", n, out);
    genNames(n, out);
  };
  t.glGenRenderbuffers = +[](GLsizei n, GLuint* out) {
    record("glGenRenderbuffers", n, out);
    genNames(n, out);
  };
  t.glCreateShader = +[](GLenum type) -> GLuint {
    record("glCreateShader", type);
    return st().nextName++;
  };
  t.glCreateProgram = +[]() -> GLuint {
    record("glCreateProgram");
    return st().nextName++;
  };
  // A null lengths array or a negative length means the string is null-terminated, which is GL's
  // rule.
  t.glShaderSource = +[](GLuint shader, GLsizei count, const GLchar* const* strings, const GLint* lengths) {
    Call& c = record("glShaderSource", shader, count, strings, lengths);
    for (GLsizei i = 0; i < count; ++i) {
      if (lengths && lengths[i] >= 0)
        c.text.append(strings[i], size_t(lengths[i]));
      else
        c.text.append(strings[i]);
    }
  };
  // Compilation succeeds exactly when compileLog is empty. The log length counts the terminator,
  // so a log of "err" reports 4.
  t.glGetShaderiv = +[](GLuint shader, GLenum pname, GLint* out) {
    record("glGetShaderiv", shader, pname, out);
    const std::string& log = st().compileLog;
    if (pname == GL_COMPILE_STATUS)
      *out = log.empty() ? GL_TRUE : GL_FALSE;
    else if (pname == GL_INFO_LOG_LENGTH)
      *out = log.empty() ? 0 : GLint(log.size() + 1);
    else
      *out = 0;
  };
  t.glGetShaderInfoLog = +[](GLuint shader, GLsizei bufSize, GLsizei* length, GLchar* out) {
    record("glGetShaderInfoLog", shader, bufSize, length, out);
    copyText(st().compileLog, bufSize, length, out);
  };
  t.glGetProgramiv = +[](GLuint program, GLenum pname, GLint* out) {
    record("glGetProgramiv", program, pname, out);
    const std::string& log = st().linkLog;
    if (pname == GL_LINK_STATUS)
      *out = log.empty() ? GL_TRUE : GL_FALSE;
    else if (pname == GL_INFO_LOG_LENGTH)
      *out = log.empty() ? 0 : GLint(log.size() + 1);
    else if (pname == GL_ACTIVE_UNIFORMS)
      *out = GLint(st().uniforms.size());
    else if (pname == GL_ACTIVE_UNIFORM_MAX_LENGTH) {
      // The plus one counts the terminator, as GL's maximum name length does.
      size_t longest = 0;
      for (const ActiveUniform& u : st().uniforms) longest = std::max(longest, u.name.size() + 1);
      *out = GLint(longest);
    } else
      *out = 0;
  };
  t.glGetProgramInfoLog = +[](GLuint program, GLsizei bufSize, GLsizei* length, GLchar* out) {
    record("glGetProgramInfoLog", program, bufSize, length, out);
    copyText(st().linkLog, bufSize, length, out);
  };
  t.glGetActiveUniform =
      +[](GLuint program, GLuint index, GLsizei bufSize, GLsizei* length, GLint* size, GLenum* type, GLchar* name) {
        record("glGetActiveUniform", program, index, bufSize, length, size, type, name);
        // An out-of-range index records the call but leaves every output untouched.
        if (index >= st().uniforms.size()) return;
        const ActiveUniform& u = st().uniforms[index];
        *size = u.size;
        *type = u.type;
        copyText(u.name, bufSize, length, name);
      };
  // Both a plain name and an array's name with "[0]" match, so "lights" finds "lights[0]". A match
  // answers uniformLocation(i), which is 100 + i, and no match answers -1.
  t.glGetUniformLocation = +[](GLuint program, const GLchar* name) -> GLint {
    Call& c = record("glGetUniformLocation", program, name);
    c.text = name;
    const auto& list = st().uniforms;
    for (size_t i = 0; i < list.size(); ++i) {
      if (list[i].name == name || list[i].name == std::string(name) + "[0]") return uniformLocation(i);
    }
    return -1;
  };
  t.glUniform1fv = &uniformfv<1>;
  t.glUniform2fv = &uniformfv<2>;
  t.glUniform3fv = &uniformfv<3>;
  t.glUniform4fv = &uniformfv<4>;
  t.glUniform1iv = &uniformiv<1>;
  t.glUniform2iv = &uniformiv<2>;
  t.glUniform3iv = &uniformiv<3>;
  t.glUniform4iv = &uniformiv<4>;
  t.glUniformMatrix2fv = &uniformMatrix<2>;
  t.glUniformMatrix3fv = &uniformMatrix<3>;
  t.glUniformMatrix4fv = &uniformMatrix<4>;
  return t;
}

}  // namespace

// The live table is copied into saved_ before the recording table replaces it.
FakeGL::FakeGL() : saved_(xt::gl) {
  current = this;
  xt::gl = makeTable();
}

FakeGL::~FakeGL() {
  xt::gl = saved_;
  current = nullptr;
}

// Each matching name adds true (1) to the total.
int FakeGL::count(const std::string& name) const {
  int n = 0;
  for (const Call& c : calls) n += c.name == name;
  return n;
}

std::vector<Call> FakeGL::callsTo(const std::string& name) const {
  std::vector<Call> out;
  for (const Call& c : calls) {
    if (c.name == name) out.push_back(c);
  }
  return out;
}

std::string FakeGL::sequence(const char* skipPrefix) const {
  std::string s;
  for (const Call& c : calls) {
    // rfind(prefix, 0) == 0 tests whether the name starts with the prefix. For example, "glGet"
    // drops glGetError and glGetIntegerv.
    if (skipPrefix && c.name.rfind(skipPrefix, 0) == 0) continue;
    if (!s.empty()) s += ' ';
    s += c.name;
  }
  return s;
}

}  // namespace fake
