// The queue's state, modes, buckets, flush and the shadow-map target.
#include "render/RenderQueue.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "render/ShadowPasses.h"
#include "xt/Exception.h"
#include "xt/base/Log.h"
#include "xt/gl/GLFunctions.h"
#include "xt/gl/GLStateCache.h"
#include "xt/gl/GraphicsDevice.h"
#include "xt/gl/RenderTarget.h"
#include "xt/gl/ResourceManager.h"
#include "xt/gl/Texture.h"
#include "xt/gl/Uniforms.h"

namespace {

// Only the casters' bit is written, where a caster's pixel passes the depth test; the
// counts of the shadow volumes keep the other bits. The stencil test is otherwise off while
// the scene is drawn.
void setCasterMarking(bool on) {
  if (on) {
    xt::gl.glEnable(GL_STENCIL_TEST);
    xt::gl.glStencilMask(kShadowCasterBit);
    xt::gl.glStencilFunc(GL_ALWAYS, kShadowCasterBit, kShadowCasterBit);
    xt::gl.glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
  } else {
    xt::gl.glDisable(GL_STENCIL_TEST);
    // The write mask goes back to all bits, so later stencil clears and the volume counting reach
    // every bit again.
    xt::gl.glStencilMask(0xFF);
  }
}

// Indexed by EffectSlot, so the order here must follow that enum exactly; slot 11 (Text) is loaded
// here but no render mode selects it.
constexpr const char* kEffectFiles[EffectSlot::Count] = {
    "Effects/Opaque_mac",
    "Effects/OpaqueShadow_mac",
    "Effects/OpaqueColorize_mac",
    "Effects/AlphaTest_mac",
    "Effects/AlphaTestAndBlendColorize_mac",
    "Effects/AdditiveAlphaTestAndBlendColorize_mac",
    "Effects/AlphaTestAndBlendColorizeWriteDepth_mac",
    "Effects/DepthlessOpaque_mac",
    "Effects/DepthlessAlphaBlendColorize_mac",
    "Effects/DepthlessMultiplyColorize_mac",
    "Effects/ShadowMapOpaque_mac",
    "Effects/Text_mac",
    "Effects/Test_mac",
    "Effects/Shadow_mac",
};

struct ModeEntry {
  int32_t slot;
  int32_t bucket;
};

// Indexed by RenderMode. For example, mode 4 (AlphaTest) uses effect slot 3 and the alpha-test
// bucket, while mode 3 (DepthlessOpaque) uses effect slot 7 in the opaque bucket.
constexpr ModeEntry kModes[RenderMode::Count] = {
    {EffectSlot::Opaque, BucketKind::Opaque},
    {EffectSlot::OpaqueShadow, BucketKind::Opaque},
    {EffectSlot::OpaqueColorize, BucketKind::Opaque},
    {EffectSlot::DepthlessOpaque, BucketKind::Opaque},
    {EffectSlot::AlphaTest, BucketKind::AlphaTest},
    {EffectSlot::AlphaTestAndBlendColorize, BucketKind::Blended},
    {EffectSlot::AdditiveAlphaTestAndBlendColorize, BucketKind::Blended},
    {EffectSlot::AlphaTestAndBlendColorizeWriteDepth, BucketKind::Blended},
    {EffectSlot::DepthlessAlphaBlendColorize, BucketKind::Blended},
    {EffectSlot::DepthlessMultiplyColorize, BucketKind::Blended},
    {EffectSlot::ShadowMapOpaque, BucketKind::Opaque},
    {EffectSlot::Test, BucketKind::Opaque},
    {EffectSlot::Shadow, BucketKind::Opaque},
};

// Given only to the AlphaTest effect, as its ALPHA_REF uniform, when the effects load.
constexpr float kAlphaTestReference = 0.3f;

// Returns the first pass of the first technique, or null when the effect, its technique list or
// its pass list is empty; submit skips any command for which this returns null.
xt::EffectPass* firstPass(xt::Effect* effect) {
  if (!effect || effect->techniques.count() == 0) return nullptr;
  xt::EffectTechnique* technique = effect->techniques[0].get();
  if (!technique || technique->passes.count() == 0) return nullptr;
  return technique->passes[0].get();
}

}  // namespace

const char* EffectSlot::fileName(int32_t slot) {
  // Returns null for a slot outside 0..Count-1 rather than reading past the table.
  return slot >= 0 && slot < EffectSlot::Count ? kEffectFiles[slot] : nullptr;
}

DrawCommand& CommandBucket::append() {
  // The index is pushed before the command is added, so it equals the new command's position; the
  // third command appended gets index 2.
  order.push_back(uint32_t(commands.size()));
  commands.emplace_back();
  return commands.back();
}

void CommandBucket::clear() {
  commands.clear();
  order.clear();
}

RenderQueue::RenderQueue() : state_(std::make_unique<RenderQueueState>()) {
  RenderQueueState& s = *state_;
  // The queue starts with the opaque bucket, so a command queued before any setMode still has a
  // bucket; its effect stays null until init.
  s.bucket = &s.buckets[BucketKind::Opaque];
  // Until the fonts load, a text scale of 32 stands for one line of a 32-pixel font.
  s.textStyle.flags = 0;
  s.textStyle.size = 32.0f;
  s.textStyle.gradient = false;
  s.textStyle.color = 0xFFFFFFFFu;
  s.textStyle.color2 = 0xFFFFFFFFu;
  s.textStyle.spacing = 0.0f;
  // The null sprite is 1 by 1 and has no texture until createNullTexture runs.
  s.nullSprite.width = 1;
  s.nullSprite.height = 1;
  s.shadowMap.width = 0;
  s.shadowMap.height = 0;
}

RenderQueue::~RenderQueue() {
  // The effects are released after shutdown, because shutdown leaves them loaded.
  shutdown();
  for (xt::SharedPtr<xt::Effect>& effect : state_->effects) effect.reset();
}

int32_t RenderQueue::init(xt::ResourceManager* resources, const char* dataPath) {
  RenderQueueState& s = *state_;
  s.resources = resources;
  // A missing effect would leave a mode that draws nothing at all; the game cannot run
  // like that, so it is refused here rather than found out as an empty screen.
  int32_t code = 0;
  // The first step that fails ends the chain. If the fonts fail, init answers -2, the batches and
  // null texture are never made, and shutdown undoes what was made.
  if (loadEffects() != 0) {
    code = -1;
  } else if (loadFonts((std::string(dataPath ? dataPath : "") + "Fonts/").c_str()) != 0) {
    code = -2;
  } else if (createBatches() != 0) {
    code = -3;
  } else if (createNullTexture() != 0) {
    code = -4;
  }
  if (code != 0) {
    shutdown();
    return code;
  }
  // The shadow target is dropped, so the next createShadowMap call builds a new one at the size it
  // is given.
  s.shadowFrameBuffer.reset();
  s.shadowDepthBuffer.reset();
  // The starting state equals setMode(RenderMode::DepthlessOpaque).
  s.effect = s.effects[EffectSlot::DepthlessOpaque].get();
  s.bucket = &s.buckets[BucketKind::Opaque];
  s.batchMode = BatchMode::None;
  return 0;
}

int32_t RenderQueue::loadEffects() {
  RenderQueueState& s = *state_;
  int32_t failed = 0;
  for (int32_t slot = 0; slot < EffectSlot::Count; ++slot) {
    // Each slot is emptied before its load, so a slot whose load fails stays null rather than
    // keeping its previous effect.
    s.effects[slot].reset();
    // With no manager every slot counts as failed, so the call answers 14.
    if (!s.resources) {
      ++failed;
      continue;
    }
    try {
      s.effects[slot] = s.resources->loadEffect(kEffectFiles[slot]);
    } catch (const std::exception& e) {
      gameLog("[ERROR] could not load effect %s: %s", kEffectFiles[slot], e.what());
      ++failed;
      continue;
    }
    if (slot == EffectSlot::AlphaTest && s.effects[slot]->uniforms) {
      s.effects[slot]->uniforms->setBySemantic(xt::UniformSemantic::ALPHA_REF, xt::UniformType::FLOAT, 1, 1,
                                               &kAlphaTestReference);
    }
  }
  // Commands and the current mode keep plain pointers: they must not outlive a reload.
  s.effect = nullptr;
  s.savedEffect = nullptr;
  for (CommandBucket& bucket : s.buckets) bucket.clear();
  return failed;
}

void RenderQueue::shutdown() {
  RenderQueueState& s = *state_;
  s.shadowFrameBuffer.reset();
  s.shadowDepthBuffer.reset();
  s.shadowMap = xt::Sprite();
  s.shadowMap.width = 0;
  s.shadowMap.height = 0;
  for (CommandBucket& bucket : s.buckets) bucket.clear();
  // The sprite drops its pointer before the texture it points at is freed.
  s.nullSprite.texture = nullptr;
  s.nullTexture.reset();
  destroyBatches();
  freeFonts();
}

void RenderQueue::setMode(int32_t mode) {
  // Negative or too-large modes are ignored, and the current effect and bucket stay as they were.
  if (mode < 0 || mode >= RenderMode::Count) return;
  RenderQueueState& s = *state_;
  // setMode(5) selects effect slot 4 (AlphaTestAndBlendColorize) and the blended bucket.
  s.effect = s.effects[kModes[mode].slot].get();
  s.bucket = &s.buckets[kModes[mode].bucket];
}

void RenderQueue::pushMode() {
  RenderQueueState& s = *state_;
  // Only one level is kept: a second push overwrites the first.
  s.savedBucket = s.bucket;
  s.savedEffect = s.effect;
}

void RenderQueue::popMode() {
  RenderQueueState& s = *state_;
  // After a pop with nothing pushed, the bucket stays but the effect becomes null, and submit
  // skips the commands queued then.
  if (s.savedBucket) s.bucket = s.savedBucket;
  s.effect = s.savedEffect;
  s.savedBucket = nullptr;
  s.savedEffect = nullptr;
}

void RenderQueue::setColor(float r, float g, float b, float a) {
  float* c = state_->color;
  c[0] = r;
  c[1] = g;
  c[2] = b;
  c[3] = a;
}

void RenderQueue::setLight(LightRecord* light) {
  RenderQueueState& s = *state_;
  s.light = light;
  // A null light leaves the last direction in place; commands queued then carry no light, and
  // submit gives them its unlit values.
  if (light) std::copy(light->direction, light->direction + 3, s.lightDirection);
}

void RenderQueue::setLightIntensity(float value) {
  // Writes into the shared record, which queued commands point at, so the value at flush time
  // applies to every command already queued with this light.
  if (state_->light) state_->light->intensity = value;
}

void RenderQueue::setLightCube(xt::Texture* texture) { state_->cubeTexture = texture; }

DrawCommand& RenderQueue::queueCommand() {
  RenderQueueState& s = *state_;
  // The command takes a snapshot of the current state, so later setters leave it unchanged; only
  // the light's intensity is read later, through the pointer.
  DrawCommand& c = s.bucket->append();
  c.light = s.light;
  std::copy(s.lightDirection, s.lightDirection + 3, c.lightDirection);
  c.cubeTexture = s.cubeTexture;
  c.effect = s.effect;
  c.cullBackFaces = s.cullBackFaces;
  c.markCaster = s.markCasters;
  c.behindScene = s.behindScene;
  c.clipped = s.clipped;
  std::copy(s.clipPlane, s.clipPlane + 4, c.clipPlane);
  c.sortDepth = s.sortDepth;
  return c;
}

int32_t RenderQueue::drawMesh(xt::GeometryBase* geometry, const xt::Sprite* sprite, const xt::Mat4& matrix) {
  return drawMeshWithTexture(geometry, sprite, matrix, 1.0f);
}

int32_t RenderQueue::drawMeshWithTexture(xt::GeometryBase* geometry, const xt::Sprite* sprite, const xt::Mat4& matrix,
                                         float alpha) {
  RenderQueueState& s = *state_;
  // Without a sprite, the null sprite's texture and UV scale and offset are used.
  const xt::Sprite& texture = sprite ? *sprite : s.nullSprite;
  DrawCommand& c = queueCommand();
  c.mesh = geometry;
  c.texture = texture.texture;
  c.textureScaleOffset[0] = texture.uvScaleX;
  c.textureScaleOffset[1] = texture.uvScaleY;
  c.textureScaleOffset[2] = texture.uvOffsetX;
  c.textureScaleOffset[3] = texture.uvOffsetY;
  c.modelMatrix = matrix;
  c.alpha = alpha;
  // The colour's alpha is stored too, but submit uses the separate alpha value in its place.
  std::copy(s.color, s.color + 4, c.color);
  return 0;
}

bool RenderQueue::anyCommandQueued() const {
  for (const CommandBucket& bucket : state_->buckets)
    if (!bucket.empty()) return true;
  return false;
}

namespace {

// The opaque and alpha-tested scenery queued behind the scene goes last (the blended
// commands keep their back-to-front order).
void drawBehindSceneLast(CommandBucket& bucket) {
  // The order is stable on both sides: [0,1,2,3] with command 1 behind the scene becomes
  // [0,2,3,1].
  std::stable_partition(bucket.order.begin(), bucket.order.end(),
                        [&](uint32_t i) { return !bucket.commands[i].behindScene; });
}

}  // namespace

void RenderQueue::submit(CommandBucket& bucket, bool cullFront) {
  namespace UniformSemantic = xt::UniformSemantic;
  namespace UniformType = xt::UniformType;
  RenderQueueState& s = *state_;
  // These track the stencil and clip state already set in GL, so the calls happen only when a
  // command differs from the one before it.
  bool marking = false;
  bool clipping = false;
  const float* plane = nullptr;
  for (uint32_t index : bucket.order) {
    DrawCommand& c = bucket.commands[index];
    if (c.markCaster != marking) {
      marking = c.markCaster;
      setCasterMarking(marking);
    }
    // A driver without user clip planes draws the whole mesh: the cut only saves fill.
    const bool clip = c.clipped && xt::gl.glClipPlane != nullptr;
    // The plane is sent again only when its four values differ from the last plane sent.
    if (clip && (!plane || !std::equal(c.clipPlane, c.clipPlane + 4, plane))) {
      // Taken through the fixed-function model-view, which the engine leaves at identity:
      // the plane stays in eye space, where the effect puts its clip vertex.
      const GLdouble equation[4] = {c.clipPlane[0], c.clipPlane[1], c.clipPlane[2], c.clipPlane[3]};
      xt::gl.glClipPlane(GL_CLIP_PLANE0, equation);
      plane = c.clipPlane;
    }
    if (clip != clipping) {
      clipping = clip;
      if (clipping) {
        xt::gl.glEnable(GL_CLIP_PLANE0);
      } else {
        xt::gl.glDisable(GL_CLIP_PLANE0);
      }
    }
    xt::EffectPass* pass = firstPass(c.effect);
    // A mode whose effect failed to load draws nothing rather than something undefined.
    if (!pass || !pass->program || !c.effect->uniforms) continue;
    xt::UniformList& u = *c.effect->uniforms;

    xt::Mat4 modelView;
    // The model-view is view times model, so the view matrix set for this flush applies to every
    // command.
    xt::Mat4::multiply(modelView, s.viewMatrix, c.modelMatrix);
    u.setBySemantic(UniformSemantic::MV_MATRIX, UniformType::MAT4, 16, 1, modelView.m);
    // A command without a texture is drawn with the null texture.
    xt::Texture2D* texture = c.texture ? c.texture : s.nullSprite.texture;
    u.setTextureBySemantic(UniformSemantic::TEXTURE_MAIN, UniformType::TEXTURE2D, 1, texture);
    u.setBySemantic(UniformSemantic::TEX0_SCALE_OFFSET, UniformType::VEC4, 4, 1, c.textureScaleOffset);
    // For example, colour (1, 0.5, 0.5, 1) with alpha 0.4 reaches the effect as (1, 0.5, 0.5,
    // 0.4).
    const float color[4] = {c.color[0], c.color[1], c.color[2], c.alpha};
    u.setBySemantic(UniformSemantic::COLOR, UniformType::VEC4, 4, 1, color);
    if (c.light) {
      u.setByName("u_lightDir", UniformType::VEC3, 3, 1, c.lightDirection);
      u.setByName("u_lightIntensity", UniformType::FLOAT, 1, 1, &c.light->intensity);
    } else {
      // No light: the lit effects show such a draw unshaded rather than with whatever
      // light the previous command left in the uniforms.
      static const float kNoDirection[3] = {0.0f, 0.0f, 0.0f};
      static const float kFullIntensity = 1.0f;
      u.setByName("u_lightDir", UniformType::VEC3, 3, 1, kNoDirection);
      u.setByName("u_lightIntensity", UniformType::FLOAT, 1, 1, &kFullIntensity);
    }
    if (c.cubeTexture) {
      u.setTextureByName("u_lightCube", UniformType::TEXTURECUBE, 1, c.cubeTexture);
      u.setByName("u_mMatrix", UniformType::MAT4, 16, 1, c.modelMatrix.m);
    }
    if (c.secondTexture) {
      u.setTextureBySemantic(UniformSemantic::TEXTURE_SPECULAR, UniformType::TEXTURE2D, 1, c.secondTexture);
      u.setBySemantic(UniformSemantic::TEX1_SCALE_OFFSET, UniformType::VEC4, 4, 1, c.secondScaleOffset);
    }
    pass->apply();
    // This runs after pass->apply, which sets the effect's own state, so it wins over the effect.
    // The cache is updated so the next apply restores the mask.
    if (s.holdColourWrites && xt::glStateCache.colorWriteMask != 0) {
      xt::gl.glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
      xt::glStateCache.colorWriteMask = 0;
    }
    // The override is set after apply so it replaces the effect's depth test for every command.
    if (s.depthTestOverride != 0) {
      xt::gl.glEnable(GL_DEPTH_TEST);
      xt::gl.glDepthFunc(GLenum(s.depthTestOverride));
      xt::glStateCache.depthEnable = 1;
      xt::glStateCache.depthFunc = -1;  // matches no effect: the next one sets its own
    }
    // Back-face culling is enabled only when the cache does not already show it, and never in a
    // front-culling flush.
    if (c.cullBackFaces && !cullFront && xt::glStateCache.cullMode != xt::CullMode::BACK) {
      xt::gl.glEnable(GL_CULL_FACE);
      xt::gl.glCullFace(GL_BACK);
      xt::glStateCache.cullMode = xt::CullMode::BACK;
    }
    if (cullFront) {
      xt::gl.glCullFace(GL_FRONT);
      // The device's cache must learn of it, or the next pass asking for back-face
      // culling would be taken as already set and draw with front faces culled.
      if (xt::glStateCache.cullMode != xt::CullMode::NONE) xt::glStateCache.cullMode = xt::CullMode::FRONT;
    }
    // A batch command draws its index range and a mesh command draws the whole mesh; a command
    // with neither draws nothing.
    if (c.batch) {
      xt::GraphicsDeviceGLES2::draw(c.batch, c.firstIndex, c.indexCount, pass->program, modelView);
    } else if (c.mesh) {
      xt::GraphicsDeviceGLES2::drawGeometry(c.mesh, pass->program, modelView);
    }
  }
  // Marking and clipping are switched off if the last command left them on, so later drawing
  // starts without them.
  if (marking) setCasterMarking(false);
  if (clipping) xt::gl.glDisable(GL_CLIP_PLANE0);
  // The bucket is emptied but keeps its capacity for the next frame.
  bucket.clear();
}

void RenderQueue::flush(bool cullFront) {
  RenderQueueState& s = *state_;
  // Meshes without vertex colours read the constant colour attribute: white, so they
  // keep the colours of their texture.
  xt::gl.glVertexAttrib4f(xt::VertexAttrib::COLOR, 1.0f, 1.0f, 1.0f, 1.0f);
  // Opaque commands are drawn before alpha-tested ones, and both before the blended ones, which
  // must blend over finished depth.
  drawBehindSceneLast(s.buckets[BucketKind::Opaque]);
  drawBehindSceneLast(s.buckets[BucketKind::AlphaTest]);
  submit(s.buckets[BucketKind::Opaque], cullFront);
  submit(s.buckets[BucketKind::AlphaTest], cullFront);
  CommandBucket& blended = s.buckets[BucketKind::Blended];
  // Back to front: the smaller view-space z lies further from the camera. Equal depths
  // keep the order they were queued in.
  const auto depth = [&](uint32_t i) {
    const DrawCommand& c = blended.commands[i];
    return std::isnan(c.sortDepth) ? c.modelMatrix.m[14] : c.sortDepth;
  };
  std::stable_sort(blended.order.begin(), blended.order.end(),
                   [&](uint32_t a, uint32_t b) { return depth(a) < depth(b); });
  submit(blended, cullFront);
  // The batch bucket is drawn in queuing order, unsorted, after the blended commands.
  submit(s.buckets[BucketKind::Batch], cullFront);
  drawFontPages(xt::Mat4::identity);
  // The queue's per-frame state is reset before the resource manager gets its update.
  reset();
  if (s.resources) s.resources->update();
}

void RenderQueue::flushOpaque() {
  RenderQueueState& s = *state_;
  // This flush never culls front faces and leaves the blended, batch and text commands for the
  // next full flush.
  xt::gl.glVertexAttrib4f(xt::VertexAttrib::COLOR, 1.0f, 1.0f, 1.0f, 1.0f);
  drawBehindSceneLast(s.buckets[BucketKind::Opaque]);
  drawBehindSceneLast(s.buckets[BucketKind::AlphaTest]);
  submit(s.buckets[BucketKind::Opaque], false);
  submit(s.buckets[BucketKind::AlphaTest], false);
}

void RenderQueue::setShadowMapUniforms(const xt::Sprite& sprite) {
  RenderQueueState& s = *state_;
  // With no current effect, or one without uniforms, nothing is set.
  if (!s.effect || !s.effect->uniforms) return;
  xt::UniformList& u = *s.effect->uniforms;
  u.setTextureByName("u_shadowMap", xt::UniformType::TEXTURE2D, 1, sprite.texture);
  // The step is one texel in texture coordinates: a 1024-wide map gives 1/1024 (about 0.000977),
  // and a zero side gives 0.
  const float step[2] = {sprite.width > 0 ? 1.0f / float(sprite.width) : 0.0f,
                         sprite.height > 0 ? 1.0f / float(sprite.height) : 0.0f};
  u.setByName("u_shadowMapTexelStep", xt::UniformType::VEC2, 2, 1, step);
}

void RenderQueue::setLightMatrix(const xt::Mat4& matrix) {
  RenderQueueState& s = *state_;
  if (s.effect && s.effect->uniforms)
    s.effect->uniforms->setByName("u_mlpMatrix", xt::UniformType::MAT4, 16, 1, matrix.m);
}

void RenderQueue::setDepthRange(float nearValue, float farValue) {
  RenderQueueState& s = *state_;
  const float range[2] = {nearValue, farValue};
  if (s.effect && s.effect->uniforms) s.effect->uniforms->setByName("u_depthRange", xt::UniformType::VEC2, 2, 1, range);
}

void RenderQueue::createShadowMap(int32_t width, int32_t height) {
  RenderQueueState& s = *state_;
  // The buffers are made only once. While they exist, later sizes are ignored, and the sprite
  // takes the depth buffer's own width and height.
  if (!s.shadowDepthBuffer) {
    s.shadowDepthBuffer.reset(xt::GraphicsDeviceGLES2::createDepthStencilBuffer(width, height, 0));
    s.shadowMap = xt::Sprite();
    s.shadowMap.texture = s.shadowDepthBuffer->texture();
    s.shadowMap.width = s.shadowDepthBuffer->width;
    s.shadowMap.height = s.shadowDepthBuffer->height;
  }
  if (!s.shadowFrameBuffer) {
    // The frame buffer has no colour attachment, only the depth-stencil buffer.
    s.shadowFrameBuffer.reset(xt::GraphicsDeviceGLES2::createFrameBuffer(0, nullptr, s.shadowDepthBuffer.get()));
  }
}

void RenderQueue::bindShadowMap() {
  RenderQueueState& s = *state_;
  // Before createShadowMap has run this does nothing, so drawing stays on the current target.
  if (!s.shadowFrameBuffer) return;
  xt::GraphicsDeviceGLES2::setFrameBuffer(s.shadowFrameBuffer.get());
  // Only depth is cleared, to 1.0; colour and stencil are left as they are.
  xt::GraphicsDeviceGLES2::clear(0, nullptr, true, 1.0f, false, 0);
}

void RenderQueue::bindScreen() { xt::GraphicsDeviceGLES2::setFrameBuffer(nullptr); }

// Before createShadowMap, or after shutdown, the sprite is 0 by 0 with no texture.
const xt::Sprite& RenderQueue::getShadowMap() const { return state_->shadowMap; }
