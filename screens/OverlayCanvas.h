#pragma once
// What the overlay draws on: the few render-queue, device and resource calls its screens
// make, behind one interface. The game draws through `QueueCanvas` (the render queue and
// the sprites of the resource context); the tests record every call instead, so each
// screen's geometry and text can be read back exactly.
//
// Texts handed to the canvas are plain texts, never formats: a level name or an alert
// message with a per-cent sign in it is shown as it is.
//
// Render thread only.
#include <cstdint>

#include "screens/UiMetrics.h"
#include "xt/Mat4.h"

namespace xt {
struct Sprite;
}
class RenderQueue;
class ResourceContext;

// The previous frame's drawing counters, shown by the debug line.
struct OverlayDrawCounters {
  std::uint32_t triangles3d = 0;
  std::uint32_t drawCalls3d = 0;
  std::uint32_t triangles2d = 0;
  std::uint32_t drawCalls2d = 0;
};

// A sprite's size in its own pixels; 0 x 0 when nothing is loaded under its name.
struct OverlaySize {
  float w = 0.0f, h = 0.0f;
};

// Where the layouts of the screens learn the sizes of the sprites they place: the canvas
// while drawing, the resource context for the click handlers.
class SpriteSizes {
 public:
  virtual ~SpriteSizes() = default;
  virtual OverlaySize spriteSize(const char* name) = 0;
};

class OverlayCanvas : public SpriteSizes {
 public:
  // The metrics every layout is a formula of, and the overlay's scratch state; they outlive
  // the canvas (the game keeps them from one resize to the next).
  virtual UiMetrics& metrics() = 0;

  // The size of `sprite(name)`.
  OverlaySize spriteSize(const char* name) override;

  // The sprite loaded under this name; never null (an empty sprite, width and height -1,
  // when nothing of that name is loaded).
  virtual const xt::Sprite* sprite(const char* name) = 0;
  virtual void setProjection(const xt::Mat4& projection) = 0;
  virtual void setMode(std::int32_t mode) = 0;
  virtual void setColor(float r, float g, float b, float a) = 0;
  // One quad with the four corners (x, y, z each) bottom-left, bottom-right, top-right,
  // top-left; the sprite's whole image over it, top row at the top edge.
  virtual void addSprite(const float corners[12], const xt::Sprite* sprite, const xt::Mat4& model,
                         const float colour[4]) = 0;
  // One quad with its own texture coordinates (u, v per corner, already in the atlas).
  virtual void addQuad(const float corners[12], const float uv[8], const xt::Sprite* sprite, const xt::Mat4& model,
                       const float colour[4]) = 0;
  virtual void flushAll() = 0;
  // The GL stencil test, for the shadow darkening.
  virtual void setStencilTest(bool on) = 0;
  // Whether the overlay must darken the stencil-marked shadow itself: false when the world
  // pass already has (ours does, before the overlay is drawn).
  virtual bool overlayDarkensShadows() const = 0;

  virtual void setFont(std::int32_t index) = 0;
  virtual void setTextScale(float scale) = 0;
  virtual float textScale() const = 0;
  virtual void setTextColor(float r, float g, float b, float a) = 0;
  virtual void setTextShadowOffset(float dx, float dy) = 0;
  // Width in pixels of the text in the current font and scale, from its first glyph's left
  // edge to its advance or its last glyph's right edge, whichever lies further; 0 for null
  // or empty. drawText puts that left edge at its x.
  virtual float textWidth(const char* text) = 0;
  // How far the text's glyphs reach above and below the line drawn at y: from y + top down
  // to y - bottom (an outline reaches a little above the line's top). Both 0 for a text
  // without glyphs.
  struct TextReach {
    float top = 0.0f;
    float bottom = 0.0f;
  };
  virtual TextReach textReach(const char* text) = 0;
  virtual void drawText(float x, float y, const char* text) = 0;
  // Draws the queued text now, moved by the model matrix.
  virtual void flushText(const xt::Mat4& model) = 0;
  // The box (top-left corner, width, height, in the frame the next text is drawn in) that
  // the next text has been fitted to. It draws nothing: the layout tests read it to check
  // that every fitted text stays inside what it was fitted to, at every window size.
  virtual void textBox(float /*left*/, float /*top*/, float /*width*/, float /*height*/) {}

  virtual OverlayDrawCounters counters() const = 0;

  // The thumbnail of the own level kept under that file number, or null when there is none
  // to show (the card keeps its plain face). The canvas keeps them loaded until
  // releaseLevelThumbnails, which the overlay calls once the user levels screen is closed.
  virtual const xt::Sprite* levelThumbnail(std::int32_t /*fileId*/) { return nullptr; }
  // The thumbnail kept with the downloaded level `id`; null when there is none.
  virtual const xt::Sprite* downloadedLevelThumbnail(std::int32_t /*id*/) { return nullptr; }
  virtual void releaseLevelThumbnails() {}

  // 3D models inside the overlay (the main menu's turning figures), by the file name the
  // resource context loaded them under ("star.pod", "star_empty.pod", "star_silverborder.pod",
  // "star_silverborder_empty.pod", "le_coin_gold.pod", "le_goldenpellino.pod"). A model it
  // does not hold has no meshes; a mesh index outside the model has the empty name and
  // draws nothing. Canvases that draw no models keep these defaults.
  virtual std::int32_t modelMeshCount(const char*) { return 0; }
  virtual const char* modelMeshName(const char*, std::int32_t) { return ""; }
  // Queues the mesh under the transform with the texture its node names, at that opacity.
  virtual void drawModelMesh(const char*, std::int32_t, const xt::Mat4&, float) {}
  // The clipping window (the GL scissor test): the box in overlay pixels, origin bottom left.
  virtual void setScissor(bool, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
  // How many screen pixels a sprite pixel of the loaded atlases stands for: 2 when the
  // resource context loaded its atlases at half size, else 1.
  virtual float atlasFactor() const { return 1.0f; }
};

// The game's canvas: the context's render queue and sprites, placed by the shell's metrics.
// The context must have a render queue.
struct PodMeshList;
class ResourceContext;
// The models the overlay may draw, by the file name they were loaded from ("star.pod"); null
// for any other name.
const PodMeshList* overlayModelList(const ResourceContext& context, const char* fileName);

// The sizes of the context's sprites, as the game's canvas finds them.
class ContextSpriteSizes final : public SpriteSizes {
 public:
  explicit ContextSpriteSizes(const ResourceContext& context) : context_(context) {}
  OverlaySize spriteSize(const char* name) override;

 private:
  const ResourceContext& context_;
};

class QueueCanvas final : public OverlayCanvas {
 public:
  QueueCanvas(ResourceContext& context, UiMetrics& metrics);

  UiMetrics& metrics() override { return metrics_; }

  const xt::Sprite* sprite(const char* name) override;
  void setProjection(const xt::Mat4& projection) override;
  void setMode(std::int32_t mode) override;
  void setColor(float r, float g, float b, float a) override;
  void addSprite(const float corners[12], const xt::Sprite* sprite, const xt::Mat4& model,
                 const float colour[4]) override;
  void addQuad(const float corners[12], const float uv[8], const xt::Sprite* sprite, const xt::Mat4& model,
               const float colour[4]) override;
  void flushAll() override;
  void setStencilTest(bool on) override;
  bool overlayDarkensShadows() const override { return false; }
  void setFont(std::int32_t index) override;
  void setTextScale(float scale) override;
  float textScale() const override;
  void setTextColor(float r, float g, float b, float a) override;
  void setTextShadowOffset(float dx, float dy) override;
  float textWidth(const char* text) override;
  TextReach textReach(const char* text) override;
  void drawText(float x, float y, const char* text) override;
  void flushText(const xt::Mat4& model) override;
  OverlayDrawCounters counters() const override;
  const xt::Sprite* levelThumbnail(std::int32_t fileId) override;
  const xt::Sprite* downloadedLevelThumbnail(std::int32_t id) override;
  void releaseLevelThumbnails() override;
  std::int32_t modelMeshCount(const char* model) override;
  const char* modelMeshName(const char* model, std::int32_t mesh) override;
  void drawModelMesh(const char* model, std::int32_t mesh, const xt::Mat4& transform, float opacity) override;
  void setScissor(bool on, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) override;
  float atlasFactor() const override;

 private:
  ResourceContext& context_;
  RenderQueue& queue_;
  UiMetrics& metrics_;
};
