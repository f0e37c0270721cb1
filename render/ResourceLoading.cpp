// The loaders of the resource context: per character, per theme and per screen.
#include <algorithm>
#include <cstring>
#include <limits>

#include "game/world/ModelPartNames.h"
#include "render/ResourceContext.h"
#include "scene/VertexData.h"
#include "xt/base/Log.h"
#include "xt/gl/ResourceManager.h"

namespace {

// The positions of a mesh node's vertices, 3 floats each.
std::vector<float> nodePositions(const PodScene& scene, uint32_t nodeIndex) {
  // Returns no positions for a node index at or past meshNodeCount, a node whose mesh index is out
  // of range, or a mesh without vertex data. Each vertex takes 3 floats, read at the mesh's own
  // stride. A position with fewer than 3 components keeps 0 in the rest. Example: 2-component
  // positions give z = 0.
  std::vector<float> out;
  if (nodeIndex >= scene.meshNodeCount) return out;
  const int32_t meshIndex = scene.nodes[nodeIndex].objectIndex;
  if (meshIndex < 0 || uint32_t(meshIndex) >= scene.meshCount) return out;
  const SPODMesh& mesh = scene.meshes[meshIndex];
  const uint8_t* data = mesh.dataOf(mesh.sVertex);
  if (!data || mesh.nNumVertex == 0 || mesh.sVertex.n == 0) return out;
  const int components = int(std::min<uint32_t>(mesh.sVertex.n, 3));
  out.resize(size_t(mesh.nNumVertex) * 3, 0.0f);
  for (uint32_t i = 0; i < mesh.nNumVertex; ++i) {
    float v[4] = {0, 0, 0, 0};
    readVertexValue(v, data + size_t(i) * mesh.sVertex.nStride, mesh.sVertex.eType, components);
    out[size_t(i) * 3 + 0] = v[0];
    out[size_t(i) * 3 + 1] = v[1];
    out[size_t(i) * 3 + 2] = v[2];
  }
  return out;
}

// An unnamed node is named "", so the name lookups and strstr calls below never see null.
const char* nodeName(const PodScene& scene, uint32_t i) { return scene.nodes[i].name ? scene.nodes[i].name : ""; }

}  // namespace

// --- atlases that live for the run ---

void ResourceContext::loadUiAtlases() {
  // Logs before the manager check, so the line appears even when nothing is loaded.
  gameLog("Loading buttons and UI textures atlas...");
  if (!resourceManager) return;
  for (const char* atlas : kUiAtlases) loadAtlas(*resourceManager, atlas);
  for (const char* name : kUiSprites) lookUp(*resourceManager, name);
  // Read through the cache, so it is the empty sprite when that name was not among kUiSprites or
  // could not be found.
  leaderboardBackground = sprite("Leaderboards-Background.tga");
}

void ResourceContext::loadMacAtlas() {
  if (!macResourceManager) return;
  loadAtlas(*macResourceManager, kMacAtlas);
  for (const char* name : kMacSprites) lookUp(*macResourceManager, name);
}

void ResourceContext::unloadMacAtlas() {
  if (macResourceManager) unloadAtlas(*macResourceManager, kMacAtlas);
}

void ResourceContext::loadElementAtlases(bool lowRes) {
  gameLog("Loading elements and sprites textures atlas...");
  if (!resourceManager) return;
  // Low resolution loads one atlas; high resolution loads two.
  if (lowRes) {
    gameLog("Low-res");
    loadAtlas(*resourceManager, "20/ElementsAndSpritesAtlasLow");
  } else {
    gameLog("Hi-res");
    loadAtlas(*resourceManager, "20/ElementsAndSpritesAtlas");
    loadAtlas(*resourceManager, "20/ElementsAndSpritesAtlas2");
  }
  // The lists are cleared and refilled in table order. A missing name holds the empty sprite, so
  // indices keep matching the tables.
  materialSprites.clear();
  for (const char* name : kMaterialSprites) materialSprites.push_back(lookUp(*resourceManager, name));
  signSprites.clear();
  for (const char* name : kSignSprites) signSprites.push_back(lookUp(*resourceManager, name));
  for (const char* name : kEffectSprites) lookUp(*resourceManager, name);
  lookUp(*resourceManager, kCheckpointBeamSprite);
  for (const char* name : kMinimapSprites) lookUp(*resourceManager, name);
}

// --- models that live for the run ---

void ResourceContext::loadFigureScenes() {
  static constexpr const char* kAtlases[kFigureCount] = {"20/Pellino", "20/YoungPellino", "20/Skull"};
  static constexpr const char* kModels[kFigureCount] = {"pellino.pod", "YoungPellino.pod", "Skull.pod"};
  static constexpr const char* kErrors[kFigureCount] = {"[ERROR] Could not load pellino.pod file",
                                                        "[ERROR] Could not load YoungPellino.pod file",
                                                        "[ERROR] Could not load Skull.pod file"};
  for (int32_t i = 0; i < kFigureCount; ++i) {
    // The atlas comes before its model, so ensureTextures finds the model's textures as atlas
    // sprites and does not load loose copies.
    if (resourceManager) loadAtlas(*resourceManager, kAtlases[i]);
    if (loadModel(kModels[i], figureMeshes[size_t(i)], figureScenes[size_t(i)], kErrors[i])) {
      ensureTextures(figureScenes[size_t(i)], false, nullptr);
    }
  }
}

namespace {

// One model to load for the run: the mesh list it fills, its file below the data path, and the
// line logged when it fails.
struct TemporaryModel {
  PodMeshList* list;
  const char* file;
  const char* error;
};

}  // namespace

void ResourceContext::loadCoinScene() {
  // Only the coin's mesh list is kept; the scene is local to this call.
  PodScene scene;
  if (loadModel("le_coin_gold.pod", coinMeshes, scene, "[ERROR] Could not load le_coin_gold.pod file")) {
    ensureTextures(scene, false, nullptr);
  }
}

void ResourceContext::loadGoldenFigureScene() {
  PodScene scene;
  if (loadModel("le_goldenpellino.pod", goldenFigureMeshes, scene,
                "[ERROR] Could not load le_goldenpellino.pod file")) {
    ensureTextures(scene, false, nullptr);
  }
}

void ResourceContext::loadStarScenes() {
  for (const TemporaryModel& m : {TemporaryModel{&starMeshes, "star.pod", "[ERROR] Could not load star.pod file"},
                                  TemporaryModel{&starBorderMeshes, "star_silverborder.pod",
                                                 "[ERROR] Could not load star_silverborder.pod file"}}) {
    PodScene scene;
    if (loadModel(m.file, *m.list, scene, m.error)) ensureTextures(scene, false, nullptr);
  }
}

void ResourceContext::loadEmptyStarScenes() {
  for (const TemporaryModel& m :
       {TemporaryModel{&emptyStarMeshes, "star_empty.pod", "[ERROR] Could not load star_empty.pod file"},
        TemporaryModel{&emptyStarBorderMeshes, "star_silverborder_empty.pod",
                       "[ERROR] Could not load star_silverborder_empty.pod file"}}) {
    PodScene scene;
    if (loadModel(m.file, *m.list, scene, m.error)) ensureTextures(scene, false, nullptr);
  }
}

// --- the rider ---

void ResourceContext::loadCharacter(int32_t character) {
  // An out-of-range character still loads a rider: the default driver and bike models, without a
  // character atlas.
  const CharacterResources* c = characterResources(character);
  if (!c) gameLog("[ERROR] Character %d is out of range: the default rider without voices", character);
  // The wheel atlas is loaded for every character, valid or not.
  if (resourceManager) loadAtlas(*resourceManager, kBikeWheelAtlas);
  const char* driverModel = "driver_tolvar.pod";
  const char* bikeModel = "bike_red.pod";
  if (c) {
    driverModel = c->driverModel;
    bikeModel = c->bikeModel;
    if (resourceManager) loadAtlas(*resourceManager, c->atlas);
  }

  gameLog("[DEBUG] Loading bike file.");
  // The part indices are cleared before loading, so a failed load leaves them empty, with no
  // entries from the last rider.
  bikePartIndex.clear();
  if (loadModel(bikeModel, bikeMeshes, bikeScene, "[ERROR] Error loading bike file")) {
    // One part index per node, in node order, taken from the node's name.
    for (uint32_t i = 0; i < bikeScene.nodeCount; ++i)
      bikePartIndex.push_back(bikePartIndexFromName(nodeName(bikeScene, i)));
    // Loose textures loaded for the rider are recorded in riderTextures_, so unloadRiderResources
    // can give back exactly those.
    ensureTextures(bikeScene, false, &riderTextures_);
  }
  gameLog("[DEBUG] Loading driver file.");
  driverPartIndex.clear();
  if (loadModel(driverModel, driverMeshes, driverScene, "[ERROR] Error loading driver file")) {
    for (uint32_t i = 0; i < driverScene.nodeCount; ++i) {
      driverPartIndex.push_back(driverPartIndexFromName(nodeName(driverScene, i)));
    }
    ensureTextures(driverScene, false, &riderTextures_);
  }
}

void ResourceContext::unloadRiderResources() {
  bikeMeshes.clear();
  driverMeshes.clear();
  bikeScene.destroy();
  driverScene.destroy();
  bikePartIndex.clear();
  driverPartIndex.clear();
  if (!resourceManager) return;
  // The atlas of every character is given back, whichever one was loaded.
  for (const CharacterResources& c : kCharacters) unloadAtlas(*resourceManager, c.atlas);
  unloadAtlas(*resourceManager, kBikeWheelAtlas);
  for (const std::string& t : riderTextures_) resourceManager->unloadTexture(t.c_str());
  riderTextures_.clear();
}

// --- the theme ---

void ResourceContext::dropRetiredTextures() {
  // Frees the theme atlas held since releaseTheme, along with its name, so a later load cannot
  // reuse it.
  retiredThemeAtlas_.reset();
  retiredThemeAtlasName_.clear();
}

void ResourceContext::releaseTheme() {
  // Changes nothing when themeResources has no entry for the loaded theme.
  const ThemeResources* t = themeResources(loadedTheme_);
  if (!t) return;
  if (resourceManager) {
    forgetSprite(*resourceManager, t->sky);
    const std::string atlas = t->atlas;
    // An atlas retired earlier is freed first; only one retired atlas is held at a time.
    dropRetiredTextures();
    // The atlas texture leaves the manager but is kept here, so loadThemeResources can refill the
    // same texture if the same theme comes straight back.
    retiredThemeAtlas_ = resourceManager->takeTexture(atlas.c_str());
    if (retiredThemeAtlas_) retiredThemeAtlasName_ = atlas;
    for (const std::string& name : themeTextures_) resourceManager->unloadTexture(name.c_str());
  }
  themeTextures_.clear();
  skySprite = nullptr;
  themeBaseMeshes.clear();
  themeElementMeshes.clear();
  // Cleared last, so the theme's tables stay as they are until the next loadThemeResources
  // rebuilds them.
  loadedTheme_ = -1;
}

bool ResourceContext::loadThemeResources(int theme, int character) {
  const ThemeResources* t = themeResources(theme);
  // An unknown theme leaves everything loaded as it is, including the rider.
  if (!t) {
    gameLog("[ERROR] Level theme %d is out of range (0 to 5); the theme stays as it is", theme);
    return false;
  }
  // Every theme load reloads the rider for the given character, giving back the old rider's
  // atlases and textures first.
  unloadRiderResources();
  loadCharacter(character);
  // A theme loaded over another (the editor opens one save slot after another) gives the
  // old one back first, so its atlas and textures are not kept twice.
  releaseTheme();
  // Set only after releaseTheme, which releases by the old value and resets it to -1.
  loadedTheme_ = theme;

  if (resourceManager) {
    const std::string atlas = t->atlas;
    std::unique_ptr<xt::Texture2D> into;
    // Example: the level list gives theme 2 back and the race screen loads theme 2 again at once:
    // its retired texture is handed to loadAtlas to be filled, and no second texture is made. For
    // any other theme the retired one is freed.
    if (retiredThemeAtlasName_ == atlas) into = std::move(retiredThemeAtlas_);
    dropRetiredTextures();
    loadAtlas(*resourceManager, atlas.c_str(), std::move(into));
    skySprite = lookUp(*resourceManager, t->sky);
  }

  // The base model: per node its tile layer and width, and the depth of its edge.
  PodScene scene;
  // The tables are cleared before loading, so a failed load leaves them empty. The depth keeps its
  // old value unless an "edge" node sets it.
  themeBaseLayer.clear();
  themeBaseWidth.clear();
  themeBaseSlabs.clear();
  if (loadModel(t->baseModel, themeBaseMeshes, scene, "[ERROR] Error loading scene file")) {
    gameLog("[DEBUG] Loading scene file");
    ensureTextures(scene, true, &themeTextures_);
    for (uint32_t i = 0; i < scene.nodeCount; ++i) {
      themeBaseLayer.push_back(tileLayerIndexFromName(nodeName(scene, i)));
      const std::vector<float> positions = nodePositions(scene, i);
      const ToolMATRIXf world = scene.worldMatrix(scene.nodes[i]);
      // The depth is the first vertex's z plus the node's world z translation, taken from any node
      // whose name contains "edge"; when there are several, the last one wins.
      if (std::strstr(nodeName(scene, i), "edge") && !positions.empty()) themeBaseDepth = positions[2] + world.f[14];
      // The width is the x extent of the node's own vertices, before its world placement.
      themeBaseWidth.push_back(vertexBounds(positions.data(), int32_t(positions.size() / 3)).width);
      xt::Mat4 place;
      std::copy(world.f, world.f + 16, place.m);
      themeBaseSlabs.push_back(sceneSlabOf(positions, place));
    }
  }
  scene.destroy();

  // The elements model: per node its tile group, and per group the span in x.
  themeElementGroup.clear();
  // The spans start inverted, so the first node of a group sets both bounds.
  groupMinX.assign(kTileGroups, std::numeric_limits<float>::max());
  groupMaxX.assign(kTileGroups, std::numeric_limits<float>::lowest());
  groupWidth.assign(kTileGroups, 0.0f);
  if (loadModel(t->elementsModel, themeElementMeshes, scene, "[ERROR] Error loading scene elements file")) {
    gameLog("[DEBUG] Loading scene elements file");
    ensureTextures(scene, true, &themeTextures_);
    for (uint32_t i = 0; i < scene.nodeCount; ++i) {
      const int32_t g = tileGroupIndexFromName(nodeName(scene, i));
      themeElementGroup.push_back(g);
      const ToolMATRIXf world = scene.worldMatrix(scene.nodes[i]);
      const std::vector<float> positions = nodePositions(scene, i);
      if (std::strstr(nodeName(scene, i), "edge") && !positions.empty()) {
        themeElementsDepth = positions[2] + world.f[14];
        gameLog("[INFO] Pod center is %f\n", double(themeElementsDepth));
      }
      // Nodes without vertices, or outside groups 0..kTileGroups-1, are left out of the spans but
      // still keep their group entry above.
      if (positions.empty() || g < 0 || g >= kTileGroups) continue;
      const VertexBounds b = vertexBounds(positions.data(), int32_t(positions.size() / 3));
      const float tx = world.f[12];
      // Spans are in world x: local bounds plus the node's x translation. Example: local x -2..3
      // with translation 10 covers 8..13.
      groupMinX[size_t(g)] = std::min(groupMinX[size_t(g)], b.minX + tx);
      groupMaxX[size_t(g)] = std::max(groupMaxX[size_t(g)], b.maxX + tx);
    }
  }
  for (int32_t g = 0; g < kTileGroups; ++g) {
    groupWidth[size_t(g)] = groupMaxX[size_t(g)] - groupMinX[size_t(g)];
    gameLog("width for %d: %f\n", g, double(groupWidth[size_t(g)]));
  }
  scene.destroy();
  // Returns true once the theme was found, even when a model or atlas failed; those failures are
  // in failedResources.
  return true;
}

bool ResourceContext::unloadThemeResources(int theme) {
  // The theme number is only range-checked.
  if (!themeResources(theme)) {
    gameLog("[ERROR] Level theme %d is out of range (0 to 5); nothing to unload", theme);
    return false;
  }
  // What is loaded is released, whichever theme the caller believes it is.
  releaseTheme();
  return true;
}

// --- screens ---

void ResourceContext::loadMainMenuScene(GameData& gd) {
  loadMainMenuScene();
  // The load counter rises only when the managers exist.
  if (resourceManager) gd.setMenu_scene_loads(gd.menu_scene_loads() + 1);
}

void ResourceContext::loadMainMenuScene() {
  if (resourceManager) {
    loadAtlas(*resourceManager, "20/MainMenuCharactersAndBikesAtlas");
    loadAtlas(*resourceManager, kBikeWheelAtlas);
    gameLog("Loading main menu atlas..");
    loadAtlas(*resourceManager, "20/MainMenuSceneAtlas");
  }
  PodScene scene;
  if (loadModel("main_menu_scene_normals.pod", menuSceneMeshes, scene,
                "[ERROR] Could not load main_menu_scene.pod file")) {
    ensureTextures(scene, false, nullptr);
  }
}

void ResourceContext::unloadMainMenuScene() {
  if (resourceManager) {
    unloadAtlas(*resourceManager, "20/MainMenuCharactersAndBikesAtlas");
    unloadAtlas(*resourceManager, kBikeWheelAtlas);
    unloadAtlas(*resourceManager, "20/MainMenuSceneAtlas");
  }
  menuSceneMeshes.clear();
}

void ResourceContext::loadTutorialAtlas() {
  if (!resourceManager) return;
  loadAtlas(*resourceManager, "20/TutorialAtlas");
  for (const char* name : kTutorialSprites) lookUp(*resourceManager, name);
}

void ResourceContext::unloadTutorialAtlas() {
  if (!resourceManager) return;
  // Sprites are forgotten before the atlas goes, so sprite() stops handing out their handles while
  // the atlas is still loaded.
  for (const char* name : kTutorialSprites) forgetSprite(*resourceManager, name);
  unloadAtlas(*resourceManager, "20/TutorialAtlas");
}

void ResourceContext::loadCardsAtlas() {
  if (!resourceManager) return;
  loadAtlas(*resourceManager, "20/CardsAtlas");
  loadAtlas(*resourceManager, "20/CardsAtlas2");
  for (const char* name : kCardSprites) lookUp(*resourceManager, name);
}

void ResourceContext::unloadCardsAtlas() {
  if (!resourceManager) return;
  // Both card atlases are given back after their sprites are forgotten.
  for (const char* name : kCardSprites) forgetSprite(*resourceManager, name);
  unloadAtlas(*resourceManager, "20/CardsAtlas");
  unloadAtlas(*resourceManager, "20/CardsAtlas2");
}

void ResourceContext::loadLevelEditorAtlas() {
  if (!resourceManager) return;
  loadAtlas(*resourceManager, "20/LevelEditorAtlas");
  // The theme icons stand among the editor's sprites; keep each theme's as it comes by.
  for (const char* name : kEditorSprites) {
    // A theme icon missing from the atlas is kept as the empty sprite. A theme whose icon name is
    // not in kEditorSprites keeps the icon it had before.
    auto found = lookUp(*resourceManager, name);
    for (int32_t theme = 0; theme < kThemeCount; ++theme) {
      if (std::strcmp(name, kThemes[size_t(theme)].editorIcon) == 0) themeIcons[size_t(theme)] = found;
    }
  }
}
