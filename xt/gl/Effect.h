#pragma once
// An effect in memory: the named state blocks and techniques of one ".xtfx" file. Once
// parsed, only the techniques our GL device can run are kept, and each of their passes
// gets its program and its own render-state objects from the device. Drawing applies a
// pass's states and hands its program to the device's draw call.
#include <cstdint>

#include "xt/Array.h"
#include "xt/SharedPtr.h"
#include "xt/String.h"
#include "xt/gl/GraphicsDevice.h"
#include "xt/gl/RenderStates.h"
#include "xt/gl/ShaderProgram.h"
#include "xt/gl/Uniforms.h"

namespace xt {

// A technique's kind, taken from its name.
namespace EffectTechniqueKind {
enum : int32_t { OTHER = 0, GLES2 = TechniqueApi::GLES2, D3D10 = TechniqueApi::D3D10 };
}

// A named state block as the file describes it; passes that name it share the record.
struct RasterizerStateDesc {
  RasterizerStateDesc(const String& blockName, const RasterizerState& description)
      : name(blockName), desc(description) {}
  String name;
  RasterizerState desc;
};

struct DepthStencilStateDesc {
  DepthStencilStateDesc(const String& blockName, const DepthStencilState& description)
      : name(blockName), desc(description) {}
  String name;
  DepthStencilState desc;
};

struct BlendStateDesc {
  BlendStateDesc(const String& blockName, const BlendState& description) : name(blockName), desc(description) {}
  String name;
  BlendState desc;
};

class EffectPass {
 public:
  // No program and no state objects until build().
  EffectPass(const String& passName, const String& effectFileName, int32_t firstSourceLine, const String& shaderSource,
             const SharedPtr<RasterizerStateDesc>& rasterizerDesc,
             const SharedPtr<DepthStencilStateDesc>& depthStencilDesc, const SharedPtr<BlendStateDesc>& blendDesc);

  // Compiles the program (or takes the device's cached one) and makes a state object of
  // every referenced block. CompileError passes to the caller.
  void build();
  // Pushes the pass's state objects to the device; kinds the pass names no block for are
  // left as the previous draw set them. The program is bound by the draw call.
  void apply() const;

  String name;
  String fileName;          // the effect file, for compiler messages
  int32_t sourceLine = -1;  // line (from 0) where the Source string begins in the file
  String source;
  ShaderProgramGLES2* program = nullptr;  // owned by the device's program cache
  SharedPtr<RasterizerStateDesc> rasterizer;
  SharedPtr<RasterizerState> rasterizerState;
  SharedPtr<DepthStencilStateDesc> depthStencil;
  SharedPtr<DepthStencilState> depthStencilState;
  SharedPtr<BlendStateDesc> blend;
  SharedPtr<BlendState> blendState;
};

class EffectTechnique {
 public:
  EffectTechnique(const String& techniqueName, const Array<SharedPtr<EffectPass>>& techniquePasses);

  static bool isSupported(int32_t kind);
  void build();
  // The first pass of that exact name, or null.
  EffectPass* findPass(const char* passName) const;

  String name;
  int32_t kind = EffectTechniqueKind::OTHER;
  Array<SharedPtr<EffectPass>> passes;
};

class Effect {
 public:
  Effect(const String& effectName, const Array<SharedPtr<EffectTechnique>>& effectTechniques,
         const Array<SharedPtr<RasterizerStateDesc>>& rasterizers,
         const Array<SharedPtr<DepthStencilStateDesc>>& depthStencils, const Array<SharedPtr<BlendStateDesc>>& blends);
  Effect(const Effect& other);
  Effect& operator=(const Effect&) = delete;

  // Keeps the techniques the device runs, in file order, builds them and takes the
  // uniform list of the first pass. An effect left without such a technique, or whose
  // first one has no pass, would have nothing to draw with: ParseError.
  void selectTechniques();
  // The first technique of that exact name, or null.
  EffectTechnique* findTechnique(const char* techniqueName) const;
  // Takes over another effect's content, so holders of this effect see a reloaded file.
  void assign(const Effect& other);

  String name;
  Array<SharedPtr<EffectTechnique>> techniques;
  Array<SharedPtr<RasterizerStateDesc>> rasterizerStates;
  Array<SharedPtr<DepthStencilStateDesc>> depthStencilStates;
  Array<SharedPtr<BlendStateDesc>> blendStates;
  UniformList* uniforms = nullptr;  // of the first pass's program; not owned
};

}  // namespace xt
