#pragma once
// Every loaded resource of the game for the whole run, in one object the application object
// owns and the shell hands down (render/RenderServices.h): the render queue, the two resource managers, the light and
// clear colour, the texture system, the folders, every model (menu scene, figures, coin, stars, the 200 level-object
// models, particle pieces, bike, driver, theme base and elements), the sprite handles of every atlas and two tables
// of random values. The loaders here fill it: once at start-up, per character, per theme and per screen. It is also
// the pictures half of the level world's resource interface (the shell adds the sounds of the sound bank).
//
// Every file is read through the file layer it was made with, so tests can watch and
// serve the reads. A file that cannot be read is logged ("[ERROR] Missing resource ...")
// and listed in `failedResources`; loading goes on with an empty model, a zero handle or
// the empty sprite, all of which draw and play nothing.
//
// Render thread only.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/world/ElementStore.h"
#include "game/world/WorldResources.h"
#include "game/world/WorldServices.h"
#include "render/LevelThumbnails.h"
#include "render/RenderQueue.h"
#include "render/ResourceTables.h"
#include "render/SceneSlabs.h"
#include "render/ShadowVolume.h"
#include "render/TextureSystem.h"
#include "scene/PodScene.h"
#include "xt/Mat4.h"
#include "xt/base/FixedString.h"
#include "xt/gl/Texture.h"

namespace xt {
class FileSystem;
class ResourceManager;
struct Sprite;
}  // namespace xt

using ResourcePath = FixedStringN<512>;

inline constexpr int32_t kModelSlots = 200;
inline constexpr int32_t kParticleSlots = 6;
inline constexpr int32_t kFigureCount = 3;
inline constexpr int32_t kTileGroups = 6;
inline constexpr int32_t kRandomTableSize = 1000;
// Volumes 0..9 the rider parts, 10..17 the bike parts, 18 the golden figure.
inline constexpr int32_t kShadowVolumeCount = 19;
inline constexpr int32_t kBikeShadowVolumeBase = 10;
inline constexpr int32_t kFigureShadowVolume = 18;
// The mark of outline nodes, which never cast.
inline constexpr const char* kOutlineNodeMark = "lee_";

// The game's folders, each ending in "/".
struct GameDirectories {
  std::string applicationSupport;  // no trailing "/": the platform's folder as it is
  std::string save;                // <application support>/qd.games.mac.Rallyvane/Data/
  std::string resource;            // <resources>/myResources/
  std::string platformResource;    // <resources>/myResourcesMAC/
};

// The smallest and largest x and the extents of a run of 3-float points (`stride` floats
// apart). With one point, or none, the widths are 0 and both x values the first point's
// (0 when there is none).
struct VertexBounds {
  float width = 0.0f;
  float height = 0.0f;
  float minX = 0.0f;
  float maxX = 0.0f;
};
VertexBounds vertexBounds(const float* positions, int32_t count, int32_t stride = 3);

class ResourceContext final : public WorldResources {
 public:
  // `files` is where every model, atlas and texture list is read; not owned, it must outlive
  // the context.
  explicit ResourceContext(xt::FileSystem& files);
  ~ResourceContext() override;
  ResourceContext(const ResourceContext&) = delete;
  ResourceContext& operator=(const ResourceContext&) = delete;

  // Start-up: the folders, then the two resource managers over them, then the splash.
  void setDirectories(const GameDirectories& dirs);
  void createResourceManagers();
  // "MacSplashScreenAtlas" and its "SplashScreen.png" from the second manager.
  [[nodiscard]] bool loadSplash();

  // Everything that lives for the whole run. False when an essential resource is missing
  // (an effect file, a game font, the first bike): the game cannot run, and the log says
  // which file it lacks.
  [[nodiscard]] bool loadResources();
  // The effect files and game fonts that are missing, as paths below the resource folder.
  std::vector<std::string> missingEssentialFiles() const;

  void addLeObject(int32_t slot, const char* modelPath);
  void addParticleObject(int32_t slot, const char* modelPath);
  void loadStartFinish();

  void loadCharacter(int32_t character);
  void unloadRiderResources();
  void loadUiAtlases();
  void loadMacAtlas();
  void unloadMacAtlas();
  void loadElementAtlases(bool lowRes);
  void loadFigureScenes();
  void loadCoinScene();
  void loadGoldenFigureScene();
  void loadStarScenes();
  void loadEmptyStarScenes();

  // The level world's interface.
  std::string dataPath() const override { return dataPath_.c_str(); }
  void setDataPath(const std::string& path) override;
  std::string savePath() const override { return savePath_.c_str(); }
  GameVec3 shadowLightDir() const override { return shadowLightDir_; }
  void setShadowLightDir(const GameVec3& dir) override { shadowLightDir_ = dir; }
  GameVec3 defaultShadowLightDir() const override { return defaultShadowLightDir_; }
  // Makes one fresh volume per element and reads each casting element's volume from the
  // first mesh node of its model that is not on the no-shadow list; the next world pass
  // extrudes them.
  void prepareLevelShadows(GameData& gd) override;
  void markElementShadowsStale() override { elementShadowsStale = true; }
  void setLevelShadows(bool on) override { stencilShadows = on; }
  [[nodiscard]] bool loadThemeResources(int theme, int character) override;
  bool unloadThemeResources(int theme) override;
  // Deletes the theme atlas given back during this tick and not loaded again; the shell
  // calls it once the tick's game update is done, before anything is drawn.
  void dropRetiredTextures();
  void refillRandomTables(GameData& gd) override;
  void loadTutorialAtlas() override;
  void unloadTutorialAtlas() override;
  void loadScreenshotTexture(const char*) override {}
  void loadMainMenuScene(GameData& gd) override;
  void loadMainMenuScene();
  void unloadMainMenuScene() override;
  void loadCardsAtlas() override;
  void unloadCardsAtlas() override;
  void loadLevelEditorAtlas() override;

  // The handle a loader looked up under this name, or the empty sprite (never null).
  const xt::Sprite* sprite(const char* name) const;
  // The sprite the interface shows under this name: the loader's handle, or else (for the
  // sprites no loader keeps a handle of, such as the character panel's) the one of that name
  // in the loaded interface atlases; the empty sprite when neither has it (never null). The
  // one lookup of the overlay and of the game's button sizes.
  const xt::Sprite* interfaceSprite(const char* name) const;
  xt::FileSystem& files() const { return files_; }
  // The own levels' thumbnails the user levels screen shows on their cards.
  LevelThumbnails& levelThumbnails() { return levelThumbnails_; }
  // Whether a prop's mesh node of that name casts a shadow: never an outline ("lee_"); for a
  // static prop, none of the no-shadow patterns either.
  bool nodeCastsShadow(const char* nodeName, bool dynamicProp) const;
  // What the element store tells the volumes through.
  ElementShadowLink& shadowLink() { return *shadowLink_; }
  // The theme whose resources are loaded; -1 none.
  int32_t loadedTheme() const { return loadedTheme_; }

  // Members, in the order they are built.
  bool lowResAtlases = false;
  std::unique_ptr<RenderQueue> renderQueue;
  std::unique_ptr<xt::ResourceManager> resourceManager;
  std::unique_ptr<xt::ResourceManager> macResourceManager;
  xt::Mat4 viewMatrix = xt::Mat4::identity;
  xt::Mat4 lightViewMatrix = xt::Mat4::identity;
  std::array<float, 4> clearColour{0.0f, 0.0f, 0.0f, 0.0f};
  LightRecord light;
  bool stencilShadows = false;
  bool elementShadowsStale = true;
  bool splashLoaded = false;
  const xt::Sprite* splashSprite = nullptr;
  // The last frame's triangles and draw calls, of the 3D pass and of the overlay.
  uint32_t triangles3d = 0;
  uint32_t drawCalls3d = 0;
  uint32_t triangles2d = 0;
  uint32_t drawCalls2d = 0;
  std::array<ShadowVolume, kShadowVolumeCount> shadowVolumes;
  std::vector<FixedString> noShadowNames;
  // One per level element, by element index; kept in step with the element store through
  // the shadow link.
  std::vector<ShadowVolume> elementShadowVolumes;
  std::vector<uint8_t> elementVisible;
  TextureSystem textureSystem;
  ResourcePath homePath;
  ResourcePath macDataPath;

  PodMeshList menuSceneMeshes;
  const xt::Sprite* leaderboardBackground = nullptr;
  std::array<PodMeshList, kFigureCount> figureMeshes;
  std::array<PodScene, kFigureCount> figureScenes;
  PodMeshList coinMeshes, goldenFigureMeshes, starMeshes, starBorderMeshes, emptyStarMeshes, emptyStarBorderMeshes;
  std::array<PodMeshList, kModelSlots> modelMeshes;
  std::array<PodScene, kModelSlots> modelScenes;
  std::array<PodMeshList, kParticleSlots> particleMeshes;
  std::vector<const xt::Sprite*> materialSprites;
  std::vector<const xt::Sprite*> signSprites;
  std::array<const xt::Sprite*, kThemeCount> themeIcons{};
  const xt::Sprite* skySprite = nullptr;

  PodMeshList bikeMeshes;
  PodScene bikeScene;
  std::vector<int32_t> bikePartIndex;
  PodMeshList driverMeshes;
  PodScene driverScene;
  std::vector<int32_t> driverPartIndex;

  PodMeshList themeBaseMeshes;
  std::vector<int32_t> themeBaseLayer;
  std::vector<float> themeBaseWidth;
  // Per node, the slab it is drawn as, before its tile's place.
  std::vector<SceneSlab> themeBaseSlabs;
  float themeBaseDepth = 0.0f;
  PodMeshList themeElementMeshes;
  std::vector<int32_t> themeElementGroup;
  std::vector<float> groupMinX, groupMaxX, groupWidth;
  float themeElementsDepth = 0.0f;

  std::array<float, kRandomTableSize> randomAngles{};
  std::array<int32_t, kRandomTableSize> randomOffsets{};

  // Every file or atlas a loader could not read, and every sprite name an atlas lacked,
  // in the order they were met.
  std::vector<std::string> failedResources;
  std::vector<std::string> missingSprites;

 private:
  // Reads dataPath + file into the scene (emptied first) and builds the mesh list from it.
  // False, with the loader's line and the missing-file line logged, when it cannot.
  bool loadModel(const char* file, PodMeshList& list, PodScene& scene, const char* errorLine);
  // The textures the scene's materials name, loaded when no atlas holds them; with
  // `psdAsPng` a ".psd" name is taken as its ".png". Names newly loaded are added to `loaded`.
  void ensureTextures(const PodScene& scene, bool psdAsPng, std::vector<std::string>* loaded);
  // Loads an atlas through a manager once: a name already loaded is kept as it is. A
  // texture handed in is filled instead of a new one being made.
  bool loadAtlas(xt::ResourceManager& manager, const char* name, std::unique_ptr<xt::Texture2D> into = nullptr);
  void unloadAtlas(xt::ResourceManager& manager, const char* name);
  const xt::Sprite* lookUp(xt::ResourceManager& manager, const char* name);
  void forgetSprite(xt::ResourceManager& manager, const char* name);
  void releaseTheme();
  void missing(const std::string& what);
  friend class ContextShadowLink;

  xt::FileSystem& files_;
  ResourcePath dataPath_;
  ResourcePath savePath_;
  GameVec3 shadowLightDir_ = kDefaultShadowLightDir;
  GameVec3 defaultShadowLightDir_ = kDefaultShadowLightDir;
  std::unordered_map<std::string, const xt::Sprite*> sprites_;
  int32_t loadedTheme_ = -1;
  std::vector<std::string> themeTextures_;  // loose textures the theme's models brought
  // The theme atlas releaseTheme gave back, owned here (no record, no sprite lookup reaches
  // it) until the same atlas is loaded again or the tick ends. The race screen reloads the
  // theme the level list has just given back, and the software driver keeps a deleted
  // texture's storage until its next draw: a fresh texture then held the atlas twice.
  std::unique_ptr<xt::Texture2D> retiredThemeAtlas_;
  std::string retiredThemeAtlasName_;
  std::vector<std::string> riderTextures_;  // the same for the bike and driver
  std::unique_ptr<ElementShadowLink> shadowLink_;
  LevelThumbnails levelThumbnails_;
};

// The level world's services over a context: its resources and its element shadow link
// (no sound); all empty for no context.
WorldServices worldServicesOf(ResourceContext* context);
