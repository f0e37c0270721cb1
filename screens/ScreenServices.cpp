#include "screens/ScreenServices.h"

#include "game/world/WorldServices.h"
#include "render/RenderQueue.h"
#include "render/ResourceContext.h"
#include "screens/GoalList.h"
#include "screens/LevelSelect.h"
#include "xt/gl/ResourceManager.h"

namespace {

// The stand-ins for what a caller left out: nothing to draw, nothing to hear.
class NoOverlayModels final : public OverlayModels {
 public:
  const PodMeshList* model(const char*) override { return nullptr; }
  // Hands back its own empty sprite rather than null, so a caller can pass the result on without
  // checking.
  const xt::Sprite* meshSprite(const char*) override { return &empty_; }
  void drawMesh(const PodMeshList&, std::int32_t, const xt::Sprite*, const xt::Mat4&, float) override {}

 private:
  xt::Sprite empty_;
};

class NoLevelSelectModels final : public LevelSelectModels {
 public:
  void drawStar(const char*, const xt::Mat4&, float) override {}
};

// ---- The game's models -------------------------------------------------------------------
class ContextOverlayModels final : public OverlayModels {
 public:
  explicit ContextOverlayModels(ResourceContext& context) : context_(context) {}

  const PodMeshList* model(const char* fileName) override { return overlayModelList(context_, fileName); }

  const PodMeshList* kindModel(std::int32_t kind) override {
    // Kinds outside 0..kModelSlots-1 have no slot: kind -1 or kModelSlots answers null instead of
    // indexing past modelMeshes.
    if (kind < 0 || kind >= kModelSlots) return nullptr;
    return &context_.modelMeshes[static_cast<std::size_t>(kind)];
  }

  // Answers the named sprite when the context has a resource manager and that manager knows the
  // name; otherwise the empty sprite, so never null.
  const xt::Sprite* meshSprite(const char* textureName) override {
    if (context_.resourceManager && textureName) {
      if (const xt::Sprite* s = context_.resourceManager->findSprite(textureName)) return s;
    }
    return &empty_;
  }

  void drawMesh(const PodMeshList& list, std::int32_t mesh, const xt::Sprite* sprite, const xt::Mat4& model,
                float opacity) override {
    // Draws nothing without a render queue, or for an index outside the list.
    if (!context_.renderQueue || mesh < 0 || mesh >= list.size()) return;
    // A node without triangles has no geometry to draw.
    if (xt::StaticGeometryGLES2* geometry = list.geometries[static_cast<std::size_t>(mesh)].get()) {
      context_.renderQueue->drawMeshWithTexture(geometry, sprite, model, opacity);
    }
  }

 private:
  ResourceContext& context_;
  xt::Sprite empty_;  // no texture, width and height -1
};

// The level cards' stars are the same models, every mesh but the outlines.
class ContextLevelSelectModels final : public LevelSelectModels {
 public:
  explicit ContextLevelSelectModels(OverlayModels& models) : models_(models) {}
  void drawStar(const char* modelFile, const xt::Mat4& model, float opacity) override {
    if (const PodMeshList* list = models_.model(modelFile)) drawOverlayModel(models_, *list, model, opacity, false);
  }

 private:
  OverlayModels& models_;
};

}  // namespace

struct ScreenServices::StandIns {
  NoOverlayModels overlay;
  NoLevelSelectModels levelSelect;
  SoundSink silent;
};

std::shared_ptr<ScreenServices::StandIns> ScreenServices::makeStandIns() { return std::make_shared<StandIns>(); }

OverlayModels& ScreenServices::overlay() const { return overlayModels ? *overlayModels : standIns->overlay; }

LevelSelectModels& ScreenServices::levelSelect() const {
  return levelSelectModels ? *levelSelectModels : standIns->levelSelect;
}

SoundSink& ScreenServices::sound() const { return soundSink ? *soundSink : standIns->silent; }

struct GameScreenServices::Models {
  // overlay is declared, and so built, before levelSelect, which keeps a reference to it; swapping
  // the two members would hand levelSelect an object not yet built.
  explicit Models(ResourceContext& context) : overlay(context), levelSelect(overlay) {}
  ContextOverlayModels overlay;
  ContextLevelSelectModels levelSelect;
};

GameScreenServices::GameScreenServices(ResourceContext& context, SoundSink& sound)
    : models_(std::make_unique<Models>(context)) {
  // The view holds raw pointers into the heap-held Models, so it stays valid only while this
  // object lives.
  view_.overlayModels = &models_->overlay;
  view_.levelSelectModels = &models_->levelSelect;
  view_.soundSink = &sound;
  // A view of the context's angles, not a copy: it follows their storage and must not outlive it.
  view_.cardAngles = std::span<const float>(context.randomAngles.data(), context.randomAngles.size());
}

GameScreenServices::~GameScreenServices() = default;
