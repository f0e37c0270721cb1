#pragma once
// The game's one drawing front end. Callers pick a render mode (an effect and a bucket),
// queue whole meshes or quads of the shared immediate batch, queue text in the two game
// fonts, and flush once per pass: opaque first, then alpha-tested, then blended from back
// to front, then the text pages. The queue also owns the shadow-map target and loads POD
// models into mesh lists. Render thread only.
#include <cstdarg>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "xt/Mat4.h"
#include "xt/SharedPtr.h"
#include "xt/gl/BitmapFont.h"
#include "xt/gl/Effect.h"
#include "xt/gl/GeometryBuffers.h"
#include "xt/gl/QuadBatch.h"
#include "xt/gl/TextureAtlas.h"

struct SPODMesh;
class PodScene;

namespace xt {
class DepthStencilBufferGLES2;
class DynamicGeometryGLES2;
class FrameBufferGLES2;
class ResourceManager;
class StaticGeometryGLES2;
class Texture;
class Texture2D;
class Texture2D_GLES2;
}  // namespace xt

// What setMode selects. The numbers are stored nowhere but are what every drawing caller
// passes.
namespace RenderMode {
enum : int32_t {
  Opaque = 0,
  OpaqueShadow = 1,
  OpaqueColorize = 2,
  DepthlessOpaque = 3,
  AlphaTest = 4,
  AlphaTestAndBlendColorize = 5,
  AdditiveAlphaTestAndBlendColorize = 6,
  AlphaTestAndBlendColorizeWriteDepth = 7,
  DepthlessAlphaBlendColorize = 8,
  DepthlessMultiplyColorize = 9,
  ShadowMapOpaque = 10,
  Test = 11,
  Shadow = 12,
  Count = 13,
};
}

// The effect slots, in the order the effects are loaded.
namespace EffectSlot {
enum : int32_t {
  Opaque = 0,
  OpaqueShadow,
  OpaqueColorize,
  AlphaTest,
  AlphaTestAndBlendColorize,
  AdditiveAlphaTestAndBlendColorize,
  AlphaTestAndBlendColorizeWriteDepth,
  DepthlessOpaque,
  DepthlessAlphaBlendColorize,
  DepthlessMultiplyColorize,
  ShadowMapOpaque,
  Text,
  Test,
  Shadow,
  Count,
};
// The effect file of a slot, below the resource folder, without ".xtfx".
const char* fileName(int32_t slot);
}  // namespace EffectSlot

namespace BucketKind {
enum : int32_t { Opaque = 0, AlphaTest, Blended, Batch, Count };
}

namespace BatchMode {
enum : int32_t { None = 0, FlatQuads = 1, LitQuads = 2 };
}

// The scene light the world pass and the menu scene set. The queue copies the direction
// into each command when it is queued, and reads the intensity when it flushes.
struct LightRecord {
  int32_t type = 3;
  float position[3] = {10.0f, 0.0f, 50.0f};
  float direction[3] = {-1.0f, -1.0f, 0.0f};
  float ambient[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float specular[3] = {1.0f, 1.0f, 1.0f};
  float intensity = 1.0f;
  uint32_t flags = 0;
};

// A command's blended order follows its model's origin.
inline constexpr float kOriginDepth = std::numeric_limits<float>::quiet_NaN();

struct DrawCommand {
  xt::GeometryBase* mesh = nullptr;      // drawn whole when batch is null; not owned
  xt::DynamicGeometry* batch = nullptr;  // an index range of it is drawn; not owned
  int32_t firstIndex = -1;
  int32_t indexCount = -1;
  xt::Texture2D* texture = nullptr;
  float textureScaleOffset[4] = {1.0f, 1.0f, 0.0f, 0.0f};
  xt::Texture2D* secondTexture = nullptr;
  float secondScaleOffset[4] = {1.0f, 1.0f, 0.0f, 0.0f};
  LightRecord* light = nullptr;
  float lightDirection[3] = {0.0f, 0.0f, 0.0f};
  xt::Texture* cubeTexture = nullptr;
  xt::Effect* effect = nullptr;
  xt::Mat4 modelMatrix = xt::Mat4::identity;  // element 14 is the blended bucket's sort key
  float alpha = 1.0f;
  float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  bool cullBackFaces = false;  // back faces culled whatever the effect asks for
  bool markCaster = false;     // writes the shadow casters' stencil bit where drawn
  bool behindScene = false;    // drawn after the rest of its bucket (see RenderQueueState)
  bool clipped = false;        // drawn only on the kept side of clipPlane (see RenderQueueState)
  float clipPlane[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  // The blended order's view-space depth where the model's origin does not tell it (see
  // RenderQueueState::sortDepth); NaN: the origin's, modelMatrix.m[14].
  float sortDepth = kOriginDepth;
};

// Commands in queuing order plus the order they are drawn in; sorting moves indices only.
// Both keep their capacity from frame to frame.
struct CommandBucket {
  std::vector<DrawCommand> commands;
  std::vector<uint32_t> order;

  DrawCommand& append();
  void clear();
  bool empty() const { return commands.empty(); }
};

// One vertex of the immediate batches (44 bytes).
struct QuadVertex {
  float position[3];
  float normal[3];
  uint32_t color;  // RGBA, red in the lowest byte
  float texCoord[4];
};
static_assert(sizeof(QuadVertex) == 44);

struct VertexBatch {
  xt::GeometryDesc desc;  // copied back from the geometry: its arrays are the engine's
  std::unique_ptr<xt::DynamicGeometryGLES2> geometry;
  int32_t used = 0;  // vertices written since the last reset
};

struct FontSlot {
  std::string name;
  std::unique_ptr<xt::QuadBatch> batch;
  std::unique_ptr<xt::BitmapFont> font;
  const xt::Sprite* page = nullptr;  // the atlas entry of the font page; not owned
};

// One static geometry per mesh node of a POD model, with the node's name, its texture's
// file name and its world matrix per animation frame.
// The box around a mesh's vertices in its own space; empty for a mesh without them.
struct MeshBox {
  float min[3] = {0.0f, 0.0f, 0.0f};
  float max[3] = {0.0f, 0.0f, 0.0f};
  bool empty = true;
};

// True when the box, taken by `clip` (projection x model-view) into clip space, lies wholly
// outside one plane of the view volume, so drawing it could not touch a pixel. An empty box
// or one reaching behind the eye is never called outside unless every corner is past the
// same plane.
bool boxOutsideView(const MeshBox& box, const xt::Mat4& clip);

// True for a node holding the coarse closed shape a caster's shadow volume is built from
// ("<caster>-shadow"): such nodes follow every drawn node and are left out of the lists.
bool isShadowCasterNode(const char* name);

struct PodMeshList {
  std::vector<std::unique_ptr<xt::StaticGeometryGLES2>> geometries;  // null for a node without triangles
  std::vector<MeshBox> boxes;                                        // of each node's vertices, in the node's own space
  std::vector<std::string> names;
  std::vector<std::string> textureNames;        // empty when the node has none
  std::vector<std::vector<xt::Mat4>> matrices;  // frame count + 1 per node
  std::vector<uint32_t> materialFlags;          // rv::material bits of the node's material, 0 without one

  int32_t size() const { return int32_t(geometries.size()); }
  void clear();
  // Replaces the list with the mesh nodes of the scene; leaves the scene at the last frame
  // it stepped to.
  void build(PodScene& scene);
};

// The static geometry of one POD mesh, or null when it has no vertices, no triangles or
// data the engine cannot draw.
xt::StaticGeometryGLES2* createPodGeometry(const SPODMesh& mesh);
// The same description given to an existing geometry; false (geometry untouched) when the
// mesh cannot be described.
bool refillPodGeometry(xt::StaticGeometryGLES2* geometry, const SPODMesh& mesh);

struct RenderQueueState {
  CommandBucket* bucket = nullptr;
  CommandBucket* savedBucket = nullptr;
  xt::Effect* effect = nullptr;
  xt::Effect* savedEffect = nullptr;
  LightRecord* light = nullptr;
  xt::Texture* cubeTexture = nullptr;
  float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  xt::BitmapFont* font = nullptr;
  xt::TextStyle textStyle;
  int32_t batchMode = BatchMode::None;
  CommandBucket buckets[BucketKind::Count];
  xt::Mat4 viewMatrix = xt::Mat4::identity;
  float lightDirection[3] = {0.0f, 0.0f, 0.0f};
  xt::SharedPtr<xt::Effect> effects[EffectSlot::Count];
  std::vector<VertexBatch> batches;  // immediate, sprite, line
  xt::Sprite nullSprite;
  std::unique_ptr<xt::Texture2D_GLES2> nullTexture;
  float defaultVertexColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float textShadowOffset[2] = {0.0f, 0.0f};
  std::vector<FontSlot> fonts;
  std::unique_ptr<xt::FrameBufferGLES2> shadowFrameBuffer;
  std::unique_ptr<xt::DepthStencilBufferGLES2> shadowDepthBuffer;
  xt::Sprite shadowMap;
  xt::ResourceManager* resources = nullptr;  // the first resource manager; not owned
  bool lastFlushCulledFront = false;
  // Set while the shadow volumes are counted into the stencil buffer: every command draws
  // with colour writes off, whatever its effect asks for.
  bool holdColourWrites = false;
  // A GL depth comparison every command uses instead of its effect's (0: the effect's own).
  uint32_t depthTestOverride = 0;
  // Commands queued while set cull their back faces: closed meshes that are never mirrored
  // (the scenery's slabs) then skip the far side nobody sees.
  bool cullBackFaces = false;
  // Commands queued while set mark their pixels as a shadow caster's in the stencil
  // (kShadowCasterBit), so the shadows they cast never darken them.
  bool markCasters = false;
  // Commands queued while set are drawn after the other opaque and alpha-tested commands
  // of their flush: the scenery behind the level, which then fails the depth test wherever
  // the level, the bike or the rider already covers it, and a software rasteriser skips
  // shading those pixels. Opaque pixels that lie at different depths come out the same in
  // either order.
  bool behindScene = false;
  // Commands queued while set are cut by this plane (eye space, a, b, c, d: the part where
  // a x + b y + c z + d >= 0 is kept), for an effect that gives GL its eye-space vertex
  // (gl_ClipVertex): a range of hills keeps only what the nearer scenery does not hide.
  bool clipped = false;
  float clipPlane[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  // Commands queued while set are ordered among the blended ones at this view-space depth
  // instead of their origin's: a mesh built away from its origin (the menu scene's god rays
  // and signs stand metres behind it) is then drawn before what stands in front of it.
  float sortDepth = kOriginDepth;
  // The part of the screen (normalised device coordinates: left, bottom, right, top) the
  // darkening covers: the whole screen, unless the world pass emptied it (clearVolumeReach)
  // and widened it by each volume it queued. Only there can a pixel be shadowed.
  float volumeReach[4] = {-1.0f, -1.0f, 1.0f, 1.0f};
};

class RenderQueue {
 public:
  static constexpr int32_t kImmediateVertices = 8192;
  static constexpr int32_t kImmediateIndices = 12288;
  static constexpr int32_t kLineVertices = 2048;
  static constexpr int32_t kFontCount = 2;
  static constexpr int32_t kTextBufferSize = 512;  // formatted text: 511 characters

  RenderQueue();
  ~RenderQueue();
  RenderQueue(const RenderQueue&) = delete;
  RenderQueue& operator=(const RenderQueue&) = delete;

  // Loads the effects through `resources` (the resource folder's manager, not owned) and
  // the fonts from dataPath + "Fonts/", makes the batches and the null texture. 0 on
  // success; -1 effects, -2 fonts, -3 batches, -4 null texture, the queue shut down then.
  int32_t init(xt::ResourceManager* resources, const char* dataPath);
  // Every effect of the mode table; the number that could not be loaded (each logged).
  int32_t loadEffects();
  void shutdown();

  // Modes 0 to 12; other values change nothing.
  void setMode(int32_t mode);
  void pushMode();
  void popMode();
  void setColor(float r, float g, float b, float a);
  void setLight(LightRecord* light);
  void setLightIntensity(float value);
  void setLightCube(xt::Texture* texture);

  int32_t drawMesh(xt::GeometryBase* geometry, const xt::Sprite* sprite, const xt::Mat4& matrix);
  int32_t drawMeshWithTexture(xt::GeometryBase* geometry, const xt::Sprite* sprite, const xt::Mat4& matrix,
                              float alpha);

  void flush(bool cullFront);
  void flushAll() { flush(false); }
  // Draws the opaque and alpha-tested commands queued so far; the blended ones, the batch
  // and the text stay queued for the next flush.
  void flushOpaque();

  // Act at once on the current mode's effect.
  void setShadowMapUniforms(const xt::Sprite& sprite);
  void setLightMatrix(const xt::Mat4& matrix);
  void setDepthRange(float nearValue, float farValue);

  void createShadowMap(int32_t width, int32_t height);
  void bindShadowMap();
  void bindScreen();
  const xt::Sprite& getShadowMap() const;

  // Immediate batches and quads.
  int32_t createBatches();
  void destroyBatches();
  int32_t createNullTexture();
  void reset();
  void beginFlatQuads();
  void endFlatQuads();
  void beginLitQuads();
  void endLitQuads();
  // Positions 3 floats, colours 4 floats and texture coordinates 4 floats per entry; four
  // vertices a quad. Answers the quads added.
  int32_t addVertices(const float* positions, int32_t vertexCount, const float* normals, int32_t normalCount,
                      const float* colors, int32_t colorCount, const float* texCoords, int32_t texCoordCount,
                      xt::Texture2D* texture, const xt::Mat4& matrix);
  // A quad textured with the sprite (the null texture without one); colour null for the
  // default vertex colour, uvTransform null for none.
  int32_t addSprite(const float* positions, int32_t vertexCount, const xt::Sprite* sprite, const xt::Mat4& matrix,
                    const float* color, const xt::Mat4* uvTransform);

  // Fonts and text.
  int32_t loadFonts(const char* directory);
  void freeFonts();
  void setFont(int32_t index);
  void setTextScale(float scale);
  float getTextScale() const;
  void setTextColor(float r, float g, float b, float a);
  void setTextShadowOffset(float dx, float dy);
  void beginText(float depth);
  void drawText(float x, float y, const char* format, ...) __attribute__((format(printf, 4, 5)));
  void drawTextShadowed(float x, float y, const char* format, ...) __attribute__((format(printf, 4, 5)));
  float textWidth(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // The room a plain text takes in the current font and scale (BitmapFont::measureSpan);
  // none without a font.
  xt::BitmapFont::Span textSpan(const char* text) const;
  // Where the glyphs of a plain text land, drawn at the origin (BitmapFont::measureInk).
  xt::TextInk textInk(const char* text) const;
  void measureText(float* width, float* scale, const char* format, ...) __attribute__((format(printf, 4, 5)));
  void flushText(const xt::Mat4& matrix);

  // Models and textures.
  void loadPodModel(const char* path, PodMeshList& list);
  int32_t ensureTexture(const char* fileName);

  RenderQueueState& state() { return *state_; }
  const RenderQueueState& state() const { return *state_; }

 private:
  DrawCommand& queueCommand();
  void submit(CommandBucket& bucket, bool cullFront);
  void drawFontPages(const xt::Mat4& matrix);
  void queueText(float x, float y, const xt::TextStyle& style, const char* text);
  bool anyCommandQueued() const;
  int32_t addQuads(const float* positions, int32_t quadCount, const float* normals, int32_t normalCount,
                   const float* colors, int32_t colorCount, const float* texCoords, int32_t texCoordCount,
                   xt::Texture2D* texture, const xt::Mat4& matrix);

  std::unique_ptr<RenderQueueState> state_;
};
