/*
 * Builds a GL program from one source text that holds both stages. The constructor compiles the
 * vertex stage and then the fragment stage, each behind the shared prelude and its own stage
 * define. It then links with the eight attribute names bound to locations 0 to 7 and reflects the
 * active uniforms into the UniformList. A compile or link failure deletes the GL objects made so
 * far and rethrows, so reflection only ever sees a linked program. At draw time applyUniforms
 * takes the dirty entries, uploads plain values with the matching glUniform call, records sampler
 * textures in per-unit slots and binds all slots in one call.
 */
#include "xt/gl/ShaderProgram.h"

#include <cstring>
#include <initializer_list>

#include "xt/Debug.h"
#include "xt/Exception.h"
#include "xt/gl/GLFunctions.h"
#include "xt/gl/Texture.h"

namespace xt {

namespace {

// Desktop GLSL 1.20 in front of every stage: no precision qualifiers there.
const char kPrelude[] = "#version 120\n#define lowp\n#define mediump\n#define highp\n";

// The index in this array is the location that link() binds the name to, from a_position at 0 to
// a_texCoord1 at 7.
const char* const kAttributeNames[] = {"a_position",    "a_normal",      "a_tangent",   "a_color",
                                       "a_boneIndices", "a_boneWeights", "a_texCoord0", "a_texCoord1"};

// The dirty entries of the program being applied; one list reused by every program.
Array<int32_t>& scratchList() {
  // A function-local static, built on the first call and shared by every program; applyUniforms
  // clears it before filling it.
  static Array<int32_t> list;
  return list;
}

// The info log of a shader or a program, read with GL's matching pair of queries.
String infoLog(GLuint object, PFNGLGETSHADERIVPROC getLength, PFNGLGETSHADERINFOLOGPROC getLog) {
  GLint length = 0;
  getLength(object, GL_INFO_LOG_LENGTH, &length);
  // A negative length is clamped to 0 so that the resize and the size handed to GL stay valid.
  if (length < 0) length = 0;
  String log;
  // One extra byte holds the terminator; with length 0 the buffer is a single byte and the log
  // comes back empty.
  log.resize(length + 1);
  // Writing the terminator first yields an empty string even when the query writes nothing.
  log.data()[0] = '\0';
  getLog(object, length + 1, nullptr, log.data());
  // Rebuilt from c_str so the result ends at the first terminator rather than carrying the bytes
  // the resize added.
  return String(log.c_str());
}

String shaderInfoLog(GLuint shader) { return infoLog(shader, gl.glGetShaderiv, gl.glGetShaderInfoLog); }

// The program queries have the same signatures as the shader queries, so one helper serves both.
String programInfoLog(GLuint program) { return infoLog(program, gl.glGetProgramiv, gl.glGetProgramInfoLog); }

// GL's uniform type -> (type code, sampler kind).
void classify(GLenum glType, int32_t& type, int32_t& kind) {
  // Kind starts as NONE, so only the three sampler cases below mark a uniform as a sampler.
  kind = SamplerKind::NONE;
  switch (glType) {
    case GL_SAMPLER_2D:
      type = UniformType::TEXTURE2D;
      kind = SamplerKind::TEXTURE_2D;
      return;
    case GL_SAMPLER_CUBE:
      type = UniformType::TEXTURECUBE;
      kind = SamplerKind::TEXTURE_CUBE;
      return;
    // To the uniform list a shadow sampler is a 2D texture; only the kind tells it apart, and
    // textureName looks it up as a Texture2D_GLES2.
    case GL_SAMPLER_2D_SHADOW:
      type = UniformType::TEXTURE2D;
      kind = SamplerKind::TEXTURE_2D_SHADOW;
      return;
    case GL_FLOAT:
      type = UniformType::FLOAT;
      return;
    case GL_FLOAT_VEC2:
      type = UniformType::VEC2;
      return;
    case GL_FLOAT_VEC3:
      type = UniformType::VEC3;
      return;
    case GL_FLOAT_VEC4:
      type = UniformType::VEC4;
      return;
    case GL_INT:
      type = UniformType::INT;
      return;
    case GL_INT_VEC2:
      type = UniformType::IVEC2;
      return;
    case GL_INT_VEC3:
      type = UniformType::IVEC3;
      return;
    case GL_INT_VEC4:
      type = UniformType::IVEC4;
      return;
    case GL_FLOAT_MAT2:
      type = UniformType::MAT2;
      return;
    case GL_FLOAT_MAT3:
      type = UniformType::MAT3;
      return;
    case GL_FLOAT_MAT4:
      type = UniformType::MAT4;
      return;
    // Unknown types stay in the list, but applyUniforms uploads nothing for them.
    default:
      type = UniformType::UNKNOWN;
      return;
  }
}

// The parts joined into one engine string (logs can be longer than String::format takes).
String joinText(std::initializer_list<const char*> parts) {
  Array<char> text;
  // The parts go into a growable char array, so no fixed format buffer limits the length of a long
  // compile log.
  for (const char* part : parts) text.appendText(part);
  return String(text.data(), text.count());
}

uint32_t textureName(const UniformEntry& e) {
  if (!e.texture) return 0;  // a sampler nobody gave a texture samples nothing
  // Cube samplers must hold a TextureCube_GLES2, and 2D and shadow samplers a Texture2D_GLES2; a
  // texture of any other class yields name 0.
  if (e.kind == SamplerKind::TEXTURE_CUBE) {
    auto* cube = dynamic_cast<const TextureCube_GLES2*>(e.texture);
    return cube ? cube->glName : 0;
  }
  auto* flat = dynamic_cast<const Texture2D_GLES2*>(e.texture);
  return flat ? flat->glName : 0;
}

}  // namespace

// The name and source are stored before compiling, because compileStage reads the source and both
// error paths put the name into the exception.
ShaderProgramGLES2::ShaderProgramGLES2(const char* programName, const char* text) : name(programName), source(text) {
  try {
    compileStage(GL_VERTEX_SHADER);
    compileStage(GL_FRAGMENT_SHADER);
    link();
  } catch (...) {
    deleteObjects();
    throw;
  }
  // Left outside the try, so it runs only after both stages compiled and the program linked.
  reflectUniforms();
}

ShaderProgramGLES2::~ShaderProgramGLES2() { deleteObjects(); }

void ShaderProgramGLES2::deleteObjects() {
  if (program) {
    // GL keeps a deleted program alive while it is in use; let go of it so the name
    // cannot come back looking current.
    if (glStateCache.program == program) useProgram(0);
    gl.glDeleteProgram(program);
    program = 0;
  }
  // Each shader is checked on its own, which covers a fragment compile failure after the vertex
  // shader was already created.
  if (vertexShader) gl.glDeleteShader(vertexShader);
  if (fragmentShader) gl.glDeleteShader(fragmentShader);
  vertexShader = 0;
  fragmentShader = 0;
}

void ShaderProgramGLES2::compileStage(uint32_t stage) {
  bool vertex = stage == GL_VERTEX_SHADER;
  GLuint shader = gl.glCreateShader(stage);
  (vertex ? vertexShader : fragmentShader) = shader;
  // The prelude comes first so that #version is the first thing GL reads, and the stage define
  // lets the one source text choose its stage.
  const char* strings[] = {kPrelude, vertex ? "#define VERTEX\n" : "#define FRAGMENT\n", source.c_str()};
  // Null lengths tell GL that every string is null-terminated.
  gl.glShaderSource(shader, 3, strings, nullptr);
  gl.glCompileShader(shader);
  GLint status = GL_FALSE;
  gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
  if (status) return;

  String log = shaderInfoLog(shader);
  (vertex ? vertexLog : fragmentLog) = log;
  debugPrintf("Unable to compile shader %s:\n%s\n", name.c_str(), log.c_str());
  throw CompileError(joinText({"Unable to compile shader '", name.c_str(), "':\n", log.c_str(), "\n"}), name, source,
                     log);
}

void ShaderProgramGLES2::link() {
  program = gl.glCreateProgram();
  gl.glAttachShader(program, vertexShader);
  gl.glAttachShader(program, fragmentShader);
  // Attribute bindings only take effect at link time, so they must be set before glLinkProgram.
  for (GLuint i = 0; i < 8; ++i) gl.glBindAttribLocation(program, i, kAttributeNames[i]);
  gl.glLinkProgram(program);
  GLint status = GL_FALSE;
  gl.glGetProgramiv(program, GL_LINK_STATUS, &status);
  linked = status != GL_FALSE;
  if (linked) return;

  // A program that did not link cannot draw; using it would only raise GL errors.
  linkLog = programInfoLog(program);
  debugPrintf("Unable to link program:\n%s\n", linkLog.c_str());
  throw CompileError(joinText({"Unable to link program '", name.c_str(), "':\n", linkLog.c_str(), "\n"}), name, source,
                     linkLog);
}

void ShaderProgramGLES2::reflectUniforms() {
  GLint n = 0;
  gl.glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &n);
  if (n < 0) n = 0;
  // glUniform1i below writes to the program currently in use, so the program is made current
  // first.
  useProgram(program);
  Array<UniformEntry> list;
  list.resize(n);
  int32_t unit = 0;
  for (GLint i = 0; i < n; ++i) {
    char buffer[128] = {};
    GLsizei length = 0;
    GLint size = 0;
    GLenum glType = 0;
    gl.glGetActiveUniform(program, GLuint(i), GLsizei(sizeof buffer), &length, &size, &glType, buffer);
    // Forces a terminator even if the query filled all 128 bytes; longer names are cut to fit.
    buffer[sizeof buffer - 1] = '\0';
    // Arrays report their name as "name[0]"; cutting at the bracket leaves the base name, which
    // glGetUniformLocation also accepts for element 0.
    if (char* bracket = std::strstr(buffer, "[0]")) *bracket = '\0';
    UniformEntry& e = list[i];
    e.name = buffer;
    e.location = gl.glGetUniformLocation(program, buffer);
    classify(glType, e.type, e.kind);
    // The element count, 1 for a non-array, is later passed as the count to the glUniform*v calls.
    e.arraySize = size;
    // Units are handed out in reflection order, so samplers found at entries 2 and 5 get units 0
    // and 1. Each unit is written into the program once, and after that location holds the unit
    // number that indexes textureSlots.
    if (e.kind != SamplerKind::NONE) {
      // One unit per sampler: Mesa refuses a draw where two sampler types share one.
      gl.glUniform1i(e.location, unit);
      e.location = unit++;
    }
  }
  uniforms.build(static_cast<Array<UniformEntry>&&>(list));
  textureUnitCount = unit;
  textureSlots.clear();
  textureSlots.resize(unit);
  // Everything starts dirty, so the first applyUniforms uploads every value and fills every
  // texture slot.
  uniforms.markAllDirty();
}

void ShaderProgramGLES2::applyUniforms() {
  Array<int32_t>& list = scratchList();
  list.clear();
  uniforms.takeDirty(list);
  for (int32_t index : list) {
    const UniformEntry& e = uniforms.entries[index];
    if (e.kind != SamplerKind::NONE) {
      // A sampler only updates its slot here; the bounds check skips a unit with no slot.
      if (e.location >= 0 && e.location < textureSlots.count()) textureSlots[e.location] = {e.kind, textureName(e)};
      continue;
    }
    // Values are stored as 32-bit words starting at the entry's offset and are read as floats or
    // ints according to the type.
    const uint32_t* words = uniforms.values.data() + e.valueOffset;
    const GLfloat* f = reinterpret_cast<const GLfloat*>(words);
    const GLint* v = reinterpret_cast<const GLint*>(words);
    GLsizei count = e.arraySize;
    switch (e.type) {
      case UniformType::FLOAT:
        gl.glUniform1fv(e.location, count, f);
        break;
      case UniformType::VEC2:
        gl.glUniform2fv(e.location, count, f);
        break;
      case UniformType::VEC3:
        gl.glUniform3fv(e.location, count, f);
        break;
      case UniformType::VEC4:
        gl.glUniform4fv(e.location, count, f);
        break;
      case UniformType::INT:
        gl.glUniform1iv(e.location, count, v);
        break;
      case UniformType::IVEC2:
        gl.glUniform2iv(e.location, count, v);
        break;
      case UniformType::IVEC3:
        gl.glUniform3iv(e.location, count, v);
        break;
      case UniformType::IVEC4:
        gl.glUniform4iv(e.location, count, v);
        break;
      case UniformType::MAT2:
        // GL_FALSE means the matrix is uploaded in the order it is stored, without transposing.
        gl.glUniformMatrix2fv(e.location, count, GL_FALSE, f);
        break;
      case UniformType::MAT3:
        gl.glUniformMatrix3fv(e.location, count, GL_FALSE, f);
        break;
      case UniformType::MAT4:
        gl.glUniformMatrix4fv(e.location, count, GL_FALSE, f);
        break;
      default:
        break;
    }
  }
  // Every slot is passed on each call, changed or not; a program with no samplers skips the bind.
  if (textureUnitCount > 0) bindTextures(textureUnitCount, textureSlots.data());
}

}  // namespace xt
