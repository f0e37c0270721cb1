#pragma once
// A GLSL program built from one text that holds both stages: compiled twice behind a
// stage define, linked with fixed attribute locations, its active uniforms reflected into
// a UniformList. Our shaders are desktop GLSL 1.20; the precision words our effect files
// carry (lowp, mediump, highp) are defined away so the same text compiles unchanged.
#include <cstdint>

#include "xt/Array.h"
#include "xt/String.h"
#include "xt/gl/GLStateCache.h"
#include "xt/gl/Uniforms.h"

namespace xt {

class Shader {
 public:
  virtual ~Shader() = default;
  virtual UniformList* getUniformList() = 0;
  virtual const UniformList* getUniformList() const = 0;
};

class ShaderProgramGLES2 : public Shader {
 public:
  // Compiles, links and reflects. Throws CompileError when a stage does not compile or
  // the program does not link; no GL object is left behind then.
  ShaderProgramGLES2(const char* name, const char* source);
  // Deletes the program and both shaders.
  ~ShaderProgramGLES2() override;
  ShaderProgramGLES2(const ShaderProgramGLES2&) = delete;
  ShaderProgramGLES2& operator=(const ShaderProgramGLES2&) = delete;

  UniformList* getUniformList() override { return &uniforms; }
  const UniformList* getUniformList() const override { return &uniforms; }

  // Uploads the dirty uniforms and binds every sampler's texture on its own unit.
  // The program must be in use.
  void applyUniforms();

  bool linked = false;
  String name;
  String source;
  uint32_t vertexShader = 0;
  uint32_t fragmentShader = 0;
  uint32_t program = 0;
  String vertexLog;
  String fragmentLog;
  String linkLog;
  int32_t textureUnitCount = 0;
  UniformList uniforms;
  Array<TextureSlot> textureSlots;

 private:
  void compileStage(uint32_t stage);
  void link();
  void reflectUniforms();
  void deleteObjects();
};

}  // namespace xt
