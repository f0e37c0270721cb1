/*
 * Holds a parsed effect: techniques made of passes, each pass carrying shader source and optional
 * rasterizer, depth-stencil and blend descriptions. Nothing touches the graphics device at
 * construction. selectTechniques drops techniques the device does not support, checks that a first
 * pass remains, then builds every pass's program and state objects and takes the uniform list from
 * the first pass's program. apply sets only the state objects a pass has, leaving any other device
 * state unchanged.
 */
#include "xt/gl/Effect.h"

#include <utility>

#include "xt/Exception.h"

namespace xt {

EffectPass::EffectPass(const String& passName, const String& effectFileName, int32_t firstSourceLine,
                       const String& shaderSource, const SharedPtr<RasterizerStateDesc>& rasterizerDesc,
                       const SharedPtr<DepthStencilStateDesc>& depthStencilDesc,
                       const SharedPtr<BlendStateDesc>& blendDesc)
    : name(passName),
      fileName(effectFileName),
      sourceLine(firstSourceLine),
      source(shaderSource),
      rasterizer(rasterizerDesc),
      depthStencil(depthStencilDesc),
      blend(blendDesc) {}

void EffectPass::build() {
  program = GraphicsDeviceGLES2::createShader(fileName.c_str(), sourceLine, source.c_str());
  // Each pass gets its own state objects even when passes share a block.
  if (rasterizer) rasterizerState = GraphicsDeviceGLES2::createRasterizerState(rasterizer->desc);
  if (depthStencil) depthStencilState = GraphicsDeviceGLES2::createDepthStencilState(depthStencil->desc);
  if (blend) blendState = GraphicsDeviceGLES2::createBlendState(blend->desc);
}

void EffectPass::apply() const {
  if (rasterizerState) GraphicsDeviceGLES2::setRasterizerState(*rasterizerState);
  if (depthStencilState) GraphicsDeviceGLES2::setDepthStencilState(*depthStencilState);
  if (blendState) GraphicsDeviceGLES2::setBlendState(*blendState);
}

EffectTechnique::EffectTechnique(const String& techniqueName, const Array<SharedPtr<EffectPass>>& techniquePasses)
    : name(techniqueName), passes(techniquePasses) {
  // Names other than "GLES2" and "D3D10" keep kind's default value, which selectTechniques then
  // tests like any other.
  if (name == "GLES2")
    kind = EffectTechniqueKind::GLES2;
  else if (name == "D3D10")
    kind = EffectTechniqueKind::D3D10;
}

bool EffectTechnique::isSupported(int32_t techniqueKind) {
  return GraphicsDeviceGLES2::supportsTechnique(techniqueKind);
}

void EffectTechnique::build() {
  for (const SharedPtr<EffectPass>& pass : passes) pass->build();
}

// Lookups compare exact names and return the first match, or null; the pointer stays owned by the
// shared list.
EffectPass* EffectTechnique::findPass(const char* passName) const {
  for (const SharedPtr<EffectPass>& pass : passes) {
    if (pass->name == passName) return pass.get();
  }
  return nullptr;
}

Effect::Effect(const String& effectName, const Array<SharedPtr<EffectTechnique>>& effectTechniques,
               const Array<SharedPtr<RasterizerStateDesc>>& rasterizers,
               const Array<SharedPtr<DepthStencilStateDesc>>& depthStencils,
               const Array<SharedPtr<BlendStateDesc>>& blends)
    : name(effectName),
      techniques(effectTechniques),
      rasterizerStates(rasterizers),
      depthStencilStates(depthStencils),
      blendStates(blends) {}

Effect::Effect(const Effect& other) { assign(other); }

void Effect::selectTechniques() {
  // Supported techniques are compacted to the front in their file order and the tail is removed,
  // so techniques[0] is the first supported one in the file.
  int32_t kept = 0;
  for (int32_t i = 0; i < techniques.count(); ++i) {
    if (!EffectTechnique::isSupported(techniques[i]->kind)) continue;
    if (kept != i) techniques[kept] = std::move(techniques[i]);
    ++kept;
  }
  while (techniques.count() > kept) techniques.removeLast();

  // The render queue draws every command with the first pass of the first technique,
  // so an effect without one cannot be used at all; better to refuse it at load.
  if (techniques.empty()) {
    throw ParseError(String::formatted("effect '%s' has no GLES2 technique", name.c_str()));
  }
  // Only the first technique must have a pass; later ones may be empty and then build nothing.
  if (techniques[0]->passes.empty()) {
    throw ParseError(
        String::formatted("effect '%s': technique '%s' has no pass", name.c_str(), techniques[0]->name.c_str()));
  }

  for (const SharedPtr<EffectTechnique>& technique : techniques) technique->build();
  // program is created by build, so this line must follow the loop above.
  uniforms = techniques[0]->passes[0]->program->getUniformList();
}

EffectTechnique* Effect::findTechnique(const char* techniqueName) const {
  for (const SharedPtr<EffectTechnique>& technique : techniques) {
    if (technique->name == techniqueName) return technique.get();
  }
  return nullptr;
}

// Self-assignment returns early; the copy constructor runs this on a freshly made object.
void Effect::assign(const Effect& other) {
  if (this == &other) return;
  name = other.name;
  techniques = other.techniques;
  rasterizerStates = other.rasterizerStates;
  depthStencilStates = other.depthStencilStates;
  blendStates = other.blendStates;
  uniforms = other.uniforms;
}

}  // namespace xt
