/*
 * Starts the resource context up, reads its files and looks up its sprites, and keeps the
 * per-element shadow volumes in step with the element store. Start-up runs in a set order:
 * setDirectories fills the folders, createResourceManagers builds both managers over them and
 * hands the first to the render queue, then loadSplash and loadResources load through those
 * managers. Every loader reads through loadModel, ensureTextures, loadAtlas and lookUp, which log
 * each failure and record it in failedResources or missingSprites, leaving an empty model or the
 * empty sprite in its place. Looked-up sprite handles are cached by name in sprites_, so sprite()
 * answers later without asking a manager. elementShadowVolumes and elementVisible are indexed by
 * element: prepareLevelShadows rebuilds them for a level, and ContextShadowLink adjusts them as
 * elements are added, removed or culled.
 */
#include "render/ResourceContext.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include "xt/FileSystem.h"
#include "xt/Stream.h"
#include "xt/base/Log.h"
#include "xt/gl/ResourceManager.h"

// The element store's side of the element shadow volumes: they follow the elements as they
// come, go and move down, and the culling pass says which ones are near enough to cast.
class ContextShadowLink final : public ElementShadowLink {
 public:
  // Holds the context by reference, so the context must outlive the link; the context builds it
  // over itself in its constructor and owns it.
  explicit ContextShadowLink(ResourceContext& context) : context_(context) {}
  bool stencilShadows() const override { return context_.stencilShadows; }
  // Does not grow the volume list; it only marks the volumes stale so the next world pass deals
  // with the new element.
  void elementAdded() override { context_.elementShadowsStale = true; }
  // `count` is the element count after the removal. Example: five volumes, index 2 removed, count
  // 4: the erase leaves four and the resize changes nothing. When the lists were shorter than
  // `count`, the resize pads them with empty volumes and flags of 0.
  void elementRemoved(std::int32_t index, std::int32_t count) override {
    // Every later volume moves down with its element, so no element ever casts with
    // another's shape.
    auto& volumes = context_.elementShadowVolumes;
    // An index outside the list erases nothing, but the lists are still resized to `count` below.
    if (index >= 0 && size_t(index) < volumes.size()) {
      volumes[size_t(index)].releaseGeometry();
      volumes.erase(volumes.begin() + index);
    }
    auto& visible = context_.elementVisible;
    if (index >= 0 && size_t(index) < visible.size()) visible.erase(visible.begin() + index);
    // A negative count is taken as 0, which empties both lists.
    const size_t n = size_t(std::max<std::int32_t>(count, 0));
    volumes.resize(n);
    visible.resize(n, 0);
  }
  // Resizes the flags to the element count first, whenever they differ, so an index below `count`
  // always lands in range; new flags start at 0.
  void setShadowVisible(std::int32_t index, std::int32_t count, bool visible) override {
    auto& flags = context_.elementVisible;
    if (count >= 0 && flags.size() != size_t(count)) flags.resize(size_t(count), 0);
    if (index >= 0 && size_t(index) < flags.size()) flags[size_t(index)] = visible ? 1 : 0;
  }

 private:
  ResourceContext& context_;
};

// With a null context, both members keep the values a default WorldServices holds.
WorldServices worldServicesOf(ResourceContext* context) {
  WorldServices world;
  if (context) {
    world.worldResources = context;
    world.elementShadowLink = &context->shadowLink();
  }
  return world;
}

// `stride` is in floats, not bytes. The first point seeds all four bounds, which is why the loop
// starts at 1 and why testing against max only when a point is not a new min still gives correct
// bounds. Example: x values 2, -1, 5 give minX -1, maxX 5 and width 6. Only x and y are read; z is
// ignored.
VertexBounds vertexBounds(const float* positions, int32_t count, int32_t stride) {
  VertexBounds b;
  if (!positions || count <= 0) return b;
  float minX = positions[0], maxX = minX, minY = positions[1], maxY = minY;
  for (int32_t i = 1; i < count; ++i) {
    const float* p = positions + size_t(i) * size_t(stride);
    if (p[0] < minX) {
      minX = p[0];
    } else if (p[0] > maxX) {
      maxX = p[0];
    }
    if (p[1] < minY) {
      minY = p[1];
    } else if (p[1] > maxY) {
      maxY = p[1];
    }
  }
  b.width = std::abs(maxX - minX);
  b.height = std::abs(maxY - minY);
  b.minX = minX;
  b.maxX = maxX;
  return b;
}

// The render queue is made here, before createResourceManagers hands it the first manager. The
// shadow link is built last, over this object.
ResourceContext::ResourceContext(xt::FileSystem& files)
    : renderQueue(std::make_unique<RenderQueue>()),
      textureSystem(files),
      files_(files),
      shadowLink_(std::make_unique<ContextShadowLink>(*this)) {}

ResourceContext::~ResourceContext() {
  // Geometries and textures first, while the managers and the queue still stand.
  dropRetiredTextures();
  menuSceneMeshes.clear();
  for (auto& m : figureMeshes) m.clear();
  for (auto& m : modelMeshes) m.clear();
  for (auto& m : particleMeshes) m.clear();
  bikeMeshes.clear();
  driverMeshes.clear();
  themeBaseMeshes.clear();
  themeElementMeshes.clear();
  elementShadowVolumes.clear();
  for (ShadowVolume& v : shadowVolumes) v.releaseGeometry();
  // The managers are reset before the render queue, so the queue still stands while their textures
  // go.
  macResourceManager.reset();
  resourceManager.reset();
  renderQueue.reset();
}

// Records only. Loading goes on after it, and callers decide whether to stop.
void ResourceContext::missing(const std::string& what) {
  gameLog("[ERROR] Missing resource %s", what.c_str());
  failedResources.push_back(what);
}

// The data path and the home path both start at the resource folder; setDataPath can move the data
// path later and return to the home path.
void ResourceContext::setDirectories(const GameDirectories& dirs) {
  dataPath_.assign(dirs.resource.c_str());
  homePath.assign(dirs.resource.c_str());
  macDataPath.assign(dirs.platformResource.c_str());
  savePath_.assign(dirs.save.c_str());
  textureSystem.basePath.assign(dirs.resource.c_str());
}

void ResourceContext::setDataPath(const std::string& path) {
  // An empty path puts the data path back to the home path. The texture system's base follows the
  // data path either way.
  dataPath_.assign(path.empty() ? homePath.c_str() : path.c_str());
  textureSystem.basePath.assign(dataPath_.c_str());
}

// Must run after setDirectories: the manager paths are copied from homePath and macDataPath here,
// and later changes to those paths do not reach the managers.
void ResourceContext::createResourceManagers() {
  resourceManager = std::make_unique<xt::ResourceManager>(&files_, xt::String(homePath.c_str()));
  macResourceManager = std::make_unique<xt::ResourceManager>(&files_, xt::String(macDataPath.c_str()));
  // The queue ensures model textures through the first manager from the first load on,
  // before the first frame initialises the rest of it.
  renderQueue->state().resources = resourceManager.get();
}

// False when createResourceManagers has not run yet, or when the atlas cannot be loaded.
bool ResourceContext::loadSplash() {
  if (!macResourceManager) return false;
  if (!loadAtlas(*macResourceManager, kSplashAtlas)) return false;
  splashSprite = lookUp(*macResourceManager, kSplashSprite);
  // True only when the looked-up sprite has a texture.
  splashLoaded = splashSprite && splashSprite->texture;
  return splashLoaded;
}

bool ResourceContext::nodeCastsShadow(const char* nodeName, bool dynamicProp) const {
  // A null name is taken as "", which matches neither the outline mark nor any non-empty pattern,
  // so it casts.
  if (!nodeName) nodeName = "";
  // Outlines never cast; the rest of the list are lights, pick-ups and signs that stand
  // still, and a moving one casts like any other prop.
  if (std::strstr(nodeName, kOutlineNodeMark)) return false;
  // Example: "lee_rim" never casts, even on a moving prop. A static "lamp_post" does not cast when
  // "lamp" is among the no-shadow patterns, but casts once the prop is dynamic.
  if (dynamicProp) return true;
  for (const FixedString& pattern : noShadowNames)
    if (!pattern.empty() && std::strstr(nodeName, pattern.c_str())) return false;
  return true;
}

void ResourceContext::prepareLevelShadows(GameData& gd) {
  const int32_t count = gd.elements_size();
  // The volumes are cleared before the resize, so no volume from the last level survives at any
  // index.
  elementShadowVolumes.clear();
  elementShadowVolumes.resize(size_t(count));
  elementVisible.assign(size_t(count), 0);
  for (int32_t i = 0; i < count; ++i) {
    const std::shared_ptr<myElement> element = getElement(gd, i);
    // Elements that are missing, removed, or of a type outside 1..kModelSlots-1 keep an empty
    // volume at their index.
    if (!element || element->type <= 0 || element->removed || element->type >= kModelSlots) continue;
    const PodScene& scene = modelScenes[size_t(element->type)];
    // One volume per element: the first mesh node that may cast.
    const uint32_t nodes = std::min(scene.meshNodeCount, scene.nodeCount);
    for (uint32_t n = 0; n < nodes && scene.nodes; ++n) {
      const char* name = scene.nodes[n].name ? scene.nodes[n].name : "";
      if (!nodeCastsShadow(name, element->dynamic)) continue;
      elementShadowVolumes[size_t(i)].initFromPod(scene, name);
      break;
    }
  }
  elementShadowsStale = true;
}

// Draws two values per entry, angle then offset, so the tables depend on the order of the game's
// random draws.
void ResourceContext::refillRandomTables(GameData& gd) {
  // r / 2^31 lies in [0, 1): angles within plus or minus pi/50, offsets in -100..99.
  constexpr double kScale = 1.0 / 2147483648.0;
  for (int32_t i = 0; i < kRandomTableSize; ++i) {
    const double r = double(gd.rand_Int()) * kScale;
    randomAngles[size_t(i)] = float(r * 0.12566371 - 0.06283186);
    const double r2 = double(gd.rand_Int()) * kScale;
    // The conversion truncates toward zero. Example: r2 = 0.25 gives -50; r2 = 0.4975 gives -0.5,
    // which becomes 0.
    randomOffsets[size_t(i)] = int32_t(r2 * 200.0 - 100.0);
  }
}

// --- files, atlases, sprites ---

bool ResourceContext::loadModel(const char* file, PodMeshList& list, PodScene& scene, const char* errorLine) {
  // Both outputs are emptied first, so any failure leaves an empty list and an empty scene behind.
  list.clear();
  scene.destroy();
  const std::string path = std::string(dataPath_.c_str()) + file;
  std::vector<uint8_t> bytes;
  bool read = false;
  try {
    std::unique_ptr<xt::InStream> stream(files_.openRead(xt::String(path.c_str())));
    const int64_t size = stream ? stream->size() : -1;
    // Empty files and files of 2 GiB or more are not read at all and count as unreadable.
    if (size > 0 && size < int64_t(INT32_MAX)) {
      bytes.resize(size_t(size));
      // A short read counts as a failure.
      read = stream->readAt(bytes.data(), 0, int32_t(size)) == int32_t(size);
    }
  } catch (const std::exception&) {
    read = false;
  }
  if (!read) {
    if (errorLine) gameLog("%s", errorLine);
    missing("file " + path);
    return false;
  }
  // Any non-zero result from the reader means the bytes are not a usable scene. This case is
  // recorded as "model ..." and is not passed through missing().
  if (scene.readFromMemory(bytes.data(), uint32_t(bytes.size())) != 0) {
    if (errorLine) gameLog("%s", errorLine);
    gameLog("[ERROR] %s is not a model the game can read", path.c_str());
    failedResources.push_back("model " + path);
    scene.destroy();
    return false;
  }
  // The mesh list is built from the scene posed at frame 0, and the scene is left at frame 0
  // afterwards as well.
  scene.setFrame(0.0f);
  list.build(scene);
  scene.setFrame(0.0f);
  return true;
}

// Does nothing before createResourceManagers.
void ResourceContext::ensureTextures(const PodScene& scene, bool psdAsPng, std::vector<std::string>* loaded) {
  if (!resourceManager) return;
  for (uint32_t i = 0; i < scene.materialCount; ++i) {
    const int32_t t = scene.materials[i].textureIndex;
    // Materials with no texture, an out-of-range texture index or an unnamed texture are skipped.
    if (t < 0 || uint32_t(t) >= scene.textureCount || !scene.textures[t].name) continue;
    std::string name = scene.textures[t].name;
    if (psdAsPng) {
      const size_t at = name.find(".psd");
      // Only the first ".psd" in the name is replaced.
      if (at != std::string::npos) name.replace(at, 4, ".png");
    }
    std::string record = name;
    const size_t dot = record.rfind('.');
    // Textures are recorded by name without their extension. Example: "rock.psd" with psdAsPng
    // becomes "rock.png" and is recorded as "rock".
    if (dot != std::string::npos) record.resize(dot);
    const xt::Sprite* s = resourceManager->findSpriteOrNull(name.c_str());
    // A texture that some atlas already holds as a sprite with a texture, or that is already
    // loaded loose, is not loaded again and is not added to `loaded`.
    if ((s && s->texture) || resourceManager->getTexture(record.c_str())) continue;
    renderQueue->ensureTexture(name.c_str());
    // Success is judged by whether the record exists after the queue's attempt, not by anything
    // the queue returns.
    if (resourceManager->getTexture(record.c_str())) {
      // `loaded` receives only textures loaded by this call, so its owner can unload exactly those
      // later.
      if (loaded) loaded->push_back(record);
    } else {
      missing("texture " + name);
    }
  }
}

bool ResourceContext::loadAtlas(xt::ResourceManager& manager, const char* name, std::unique_ptr<xt::Texture2D> into) {
  // Because an atlas already loaded returns here, a texture handed in through `into` is not used
  // in that case.
  if (manager.getTexture(name)) return true;  // loaded once, kept once
  try {
    manager.loadAtlas(name, xt::TextureLoadOptions{xt::PF_FromFile, 0, 1}, std::move(into));
  } catch (const std::exception& e) {
    missing(std::string("atlas ") + manager.basePath.c_str() + name + " (" + e.what() + ")");
    return false;
  }
  // A missing ".atlas" list is logged, but the atlas counts as loaded because its texture is
  // already in.
  if (!files_.exists(xt::String((std::string(manager.basePath.c_str()) + "/" + name + ".atlas").c_str()))) {
    missing(std::string("atlas list ") + manager.basePath.c_str() + name + ".atlas");
  }
  return true;
}

void ResourceContext::unloadAtlas(xt::ResourceManager& manager, const char* name) { manager.unloadTexture(name); }

// A missing name is logged and answered with the empty sprite, so callers never get null. Looking
// a name up again replaces its cached handle.
const xt::Sprite* ResourceContext::lookUp(xt::ResourceManager& manager, const char* name) {
  const xt::Sprite* s = manager.findSpriteOrNull(name);
  if (!s) {
    gameLog("[ERROR] Missing sprite %s", name);
    missingSprites.push_back(name);
    s = xt::ResourceManager::emptySprite();
  }
  sprites_[name] = s;
  return s;
}

// Drops both the manager's sprite and the cached handle, so sprite() answers with the empty sprite
// from then on.
void ResourceContext::forgetSprite(xt::ResourceManager& manager, const char* name) {
  manager.removeSprite(name);
  sprites_.erase(name);
}

const xt::Sprite* ResourceContext::sprite(const char* name) const {
  if (name) {
    auto it = sprites_.find(name);
    if (it != sprites_.end()) return it->second;
  }
  return xt::ResourceManager::emptySprite();
}

const xt::Sprite* ResourceContext::interfaceSprite(const char* name) const {
  const xt::Sprite* s = sprite(name);
  // Asks the manager only when the cache gave the empty sprite, there is a name, and the managers
  // exist.
  if (s != xt::ResourceManager::emptySprite() || !name || !resourceManager) return s;
  if (const xt::Sprite* found = resourceManager->findSpriteOrNull(name)) return found;
  return s;
}

// --- start-up ---

std::vector<std::string> ResourceContext::missingEssentialFiles() const {
  std::vector<std::string> out;
  // The paths are checked under the home path, not the data path, so a moved data path does not
  // hide a missing file.
  auto check = [&](const std::string& file) {
    if (!files_.exists(xt::String((std::string(homePath.c_str()) + file).c_str()))) out.push_back(file);
  };
  for (int32_t slot = 0; slot < EffectSlot::Count; ++slot) check(std::string(EffectSlot::fileName(slot)) + ".xtfx");
  for (const char* f : kEssentialFontFiles) check(f);
  return out;
}

bool ResourceContext::loadResources() {
  // The clear colour, the light and the queue's light pointer are reset on every call, so calling
  // it again starts from the same light.
  clearColour = {0.5f, 1.0f, 0.0f, 1.0f};
  light = LightRecord{};
  light.type = 3;
  light.flags = 0;
  renderQueue->setLight(&light);

  loadUiAtlases();
  loadMacAtlas();

  loadCharacter(0);
  // Read right after the first character is loaded, before any later loader can touch the bike
  // scene.
  const bool bikeLoaded = bikeScene.nodeCount > 0;

  loadElementAtlases(lowResAtlases);

  gameLog("[DEBUG] Loading pellino scene.");
  loadFigureScenes();
  gameLog("[DEBUG] Loading coin scene.");
  loadCoinScene();
  gameLog("[DEBUG] Loading golden pellino scene.");
  loadGoldenFigureScene();
  gameLog("[DEBUG] Loading star scenes.");
  loadStarScenes();
  loadEmptyStarScenes();

  // The no-shadow list is refilled here, so nodeCastsShadow treats every static node as casting
  // until loadResources has run.
  noShadowNames.clear();
  for (const char* name : kNoShadowNames) noShadowNames.emplace_back(name);
  defaultShadowLightDir_ = kDefaultShadowLightDir;
  shadowLightDir_ = kDefaultShadowLightDir;

  std::vector<std::string> lacking = missingEssentialFiles();
  if (!bikeLoaded) lacking.push_back(kCharacters[0].bikeModel);
  for (const std::string& file : lacking) {
    gameLog("[ERROR] The game cannot start without %s%s", homePath.c_str(), file.c_str());
  }
  // Every missing file is logged first, so one run lists them all.
  if (!lacking.empty()) {
    gameLog("[ERROR] %d essential resource files are missing; reinstall the game.", int(lacking.size()));
    return false;
  }
  return true;
}

void ResourceContext::addLeObject(int32_t slot, const char* modelPath) {
  // A null path is rejected along with an out-of-range slot.
  if (slot < 0 || slot >= kModelSlots || !modelPath) {
    gameLog("[ERROR] Model slot %d is out of range; %s not loaded", slot, modelPath ? modelPath : "(none)");
    return;
  }
  // Textures are ensured only after a successful load.
  if (loadModel(modelPath, modelMeshes[size_t(slot)], modelScenes[size_t(slot)], nullptr)) {
    ensureTextures(modelScenes[size_t(slot)], false, nullptr);
  }
}

void ResourceContext::addParticleObject(int32_t slot, const char* modelPath) {
  if (slot < 0 || slot >= kParticleSlots || !modelPath) {
    gameLog("[ERROR] Particle slot %d is out of range; %s not loaded", slot, modelPath ? modelPath : "(none)");
    return;
  }
  // Only the mesh list is kept; the scene lives only for this call.
  PodScene scene;
  if (loadModel(modelPath, particleMeshes[size_t(slot)], scene, nullptr)) ensureTextures(scene, false, nullptr);
}

void ResourceContext::loadStartFinish() {
  // The start and finish models go into model slots 7 and 8.
  loadModel("Constant/le_start.pod", modelMeshes[7], modelScenes[7], nullptr);
  if (loadModel("Constant/le_finish_02.pod", modelMeshes[8], modelScenes[8], nullptr)) {
    ensureTextures(modelScenes[8], false, nullptr);
  }
}
