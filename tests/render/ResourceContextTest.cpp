// The resource context over a file layer that serves and records every read and the
// recording GL: what start-up, themes and characters load, in which order, what a missing
// file does, and that switching back and forth leaks nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "FakeDevice.h"
#include "ResourceTestSupport.h"
#include "render/Rallyvane.h"
#include "render/ResourceContext.h"
#include "tests/render/LogCapture.h"
#include "xt/MemoryStream.h"
#include "xt/base/Log.h"
#include "xt/gl/ResourceManager.h"

namespace {

using restest::CallLog;

// The root of the files the recording layer serves, and the data directory below it that the
// context reads from. Error lines name files under kData.
constexpr const char* kRoot = "/res/";
constexpr const char* kData = "/res/myResources/";

// Each test gets a context over the recording file layer, with its four directories set and its
// resource managers created. Every file read is appended to log, and game log lines go to
// gameLines.
class ResourceContextTest : public FakeDevice {
 protected:
  void SetUp() override {
    FakeDevice::SetUp();
    // A one-box model, asserted non-empty so that a broken model builder stops set-up at once.
    files.defaultModel = restest::modelFile({restest::box("le_body", -50, 50, 0)});
    ASSERT_FALSE(files.defaultModel.empty());
    context = std::make_unique<ResourceContext>(files);
    // The third directory is the data path, and loaded files are found under it.
    context->setDirectories({"/support", "/support/Data/", kData, "/res/myResourcesMAC/"});
    context->createResourceManagers();
  }
  // The context is destroyed before the device is torn down.
  void TearDown() override {
    context.reset();
    FakeDevice::TearDown();
  }

  // The entries of the call log that begin with one of the prefixes.
  std::vector<std::string> entries(std::initializer_list<const char*> prefixes) const {
    std::vector<std::string> out;
    for (const std::string& e : log) {
      for (const char* p : prefixes) {
        if (e.rfind(p, 0) == 0) {
          out.push_back(e);
          break;
        }
      }
    }
    return out;
  }
  // The number of texture records in the context's resource manager.
  int32_t textureCount() const { return context->resourceManager->records.count(); }

  // Constructed before the other members and destroyed after them, so it captures lines for the
  // test's whole run.
  LogCapture gameLines;
  CallLog log;
  // Takes log, which must be declared above it so that it is constructed first.
  restest::RecordingFiles files{log, kRoot};
  std::unique_ptr<ResourceContext> context;
};

// Start-up must open exactly these atlases and models in this order. It must also set the light,
// clear colour and shadow directions, and fill the sprite tables without logging an error line.
TEST_F(ResourceContextTest, StartUpLoadOpensEveryFileInItsOrder) {
  ASSERT_TRUE(context->loadResources());

  std::vector<std::string> expected = {"atlas 20/ButtonsAndUIAtlas", "atlas 20/ButtonsAndUIAtlas2",
                                       "atlas 20/ButtonsAndUIAtlas3", "atlas MacAtlas"};
  for (const char* e :
       {"atlas 20/BikeWheelAtlas", "atlas 20/YoungTolvarAndBikeAtlas", "model bike_american.pod",
        "model driver_youngtolvar.pod", "atlas 20/ElementsAndSpritesAtlas", "atlas 20/ElementsAndSpritesAtlas2",
        "atlas 20/Pellino", "model pellino.pod", "atlas 20/YoungPellino", "model YoungPellino.pod", "atlas 20/Skull",
        "model Skull.pod", "model le_coin_gold.pod", "model le_goldenpellino.pod", "model star.pod",
        "model star_silverborder.pod", "model star_empty.pod", "model star_silverborder_empty.pod"}) {
    expected.push_back(e);
  }
  // The whole log is compared, so an extra or reordered read fails the test.
  EXPECT_EQ(log, expected);

  const LightRecord& l = context->light;
  EXPECT_EQ(l.type, 3);
  EXPECT_EQ(std::vector<float>(l.position, l.position + 3), (std::vector<float>{10, 0, 50}));
  EXPECT_EQ(std::vector<float>(l.direction, l.direction + 3), (std::vector<float>{-1, -1, 0}));
  EXPECT_EQ(l.flags, 0u);
  EXPECT_EQ(context->renderQueue->state().light, &context->light);
  EXPECT_EQ(context->clearColour, (std::array<float, 4>{0.5f, 1.0f, 0.0f, 1.0f}));
  // After start-up, the current shadow direction still equals the default one.
  for (const GameVec3& d : {context->shadowLightDir(), context->defaultShadowLightDir()}) {
    EXPECT_EQ(d, (GameVec3{-0.442525f, -0.990755f, -0.728824f}));
  }
  std::vector<std::string> names;
  for (const FixedString& n : context->noShadowNames) names.push_back(n.c_str());
  EXPECT_EQ(names, (std::vector<std::string>{"lee_", "le_gold_coin", "le_start_01", "le_jetpack", "le_sign",
                                             "le_checkpoint_active_light_01", "le_checkpoint_active_light_02",
                                             "le_checkpoint_active_handle_01", "le_Tavern-Hat", "le_Tavern-Stool-05",
                                             "le_Tavern-Mug", "le_Tavern-Zadodiz", "le_Tavern-Counter", "Glow"}));
  EXPECT_TRUE(context->failedResources.empty());
  EXPECT_TRUE(context->missingSprites.empty());
  EXPECT_EQ(context->materialSprites.size(), 5u);
  EXPECT_EQ(context->signSprites.size(), 25u);
  EXPECT_NE(context->sprite("Leaderboards-Background.tga")->texture, nullptr);
  EXPECT_FALSE(gameLines.has("[ERROR]"));
}

// With lowResAtlases set, the only elements atlas read is the Low one, and a line saying so is
// logged.
TEST_F(ResourceContextTest, LowResolutionLoadsOnlyTheLowElementAtlas) {
  context->lowResAtlases = true;
  ASSERT_TRUE(context->loadResources());
  const auto atlases = entries({"atlas 20/Elements"});
  EXPECT_EQ(atlases, (std::vector<std::string>{"atlas 20/ElementsAndSpritesAtlasLow"}));
  EXPECT_TRUE(gameLines.has("Low-res"));
}

// Missing non-essential files are logged with their paths and skipped. The star meshes stay empty,
// and failedResources counts the two that failed.
TEST_F(ResourceContextTest, MissingResourcesAreLoggedAndStartUpGoesOnWithoutThem) {
  files.missing = {"star.pod", "20/Skull.png", "20/CardsAtlas.atlas"};
  ASSERT_TRUE(context->loadResources());
  EXPECT_TRUE(gameLines.has("[ERROR] Could not load star.pod file"));
  EXPECT_TRUE(gameLines.has("[ERROR] Missing resource file /res/myResources/star.pod"));
  EXPECT_TRUE(gameLines.has("[ERROR] Missing resource atlas /res/myResources/20/Skull"));
  EXPECT_EQ(context->starMeshes.size(), 0);
  EXPECT_EQ(context->failedResources.size(), 2u);

  // An atlas without its list keeps its texture and names the list.
  context->loadCardsAtlas();
  // Logged with the list's full path, including the .atlas extension.
  EXPECT_TRUE(gameLines.has("[ERROR] Missing resource atlas list /res/myResources/20/CardsAtlas.atlas"));
}

// Each essential file, when it alone is missing, makes loadResources return false, name the file
// with its full path, and report a count of one.
TEST_F(ResourceContextTest, MissingEssentialFilesStopStartUpWithTheirNames) {
  struct Case {
    const char* file;
    const char* line;
  };
  for (const Case& c :
       {Case{"bike_american.pod", "cannot start without /res/myResources/bike_american.pod"},
        Case{"Effects/Shadow_mac.xtfx", "cannot start without /res/myResources/Effects/Shadow_mac.xtfx"},
        Case{"Fonts/Aldo_0.fnt", "cannot start without /res/myResources/Fonts/Aldo_0.fnt"}}) {
    SCOPED_TRACE(c.file);
    // Cleared for each case, so a line left by an earlier case cannot satisfy this one.
    gameLines.lines.clear();
    // Replaces the list, so only this case's file is missing.
    files.missing = {c.file};
    EXPECT_FALSE(context->loadResources());
    EXPECT_TRUE(gameLines.has(c.line));
    EXPECT_TRUE(gameLines.has("1 essential resource files are missing"));
  }
}

// Theme numbers outside the table are refused before any file is read, and neither load nor unload
// changes the loaded theme.
TEST_F(ResourceContextTest, ThemesOutsideTheTableAreRefused) {
  ASSERT_TRUE(context->loadResources());
  ASSERT_TRUE(context->loadThemeResources(1, 0));
  const int32_t baseNodes = context->themeBaseMeshes.size();
  // Values just past the table, negative, and the lowest int.
  for (int theme : {6, -1, std::numeric_limits<int>::min()}) {
    SCOPED_TRACE(theme);
    log.clear();
    EXPECT_FALSE(context->loadThemeResources(theme, 0));
    EXPECT_TRUE(log.empty());  // nothing is read
    EXPECT_EQ(context->themeBaseMeshes.size(), baseNodes);
    EXPECT_EQ(context->loadedTheme(), 1);
    EXPECT_FALSE(context->unloadThemeResources(theme));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(context->loadedTheme(), 1);
  }
}

// Loads theme 2 from the served models and checks the measurements it takes from them.
TEST_F(ResourceContextTest, AThemeLoadsItsAtlasSkyAndModels) {
  // Elements: group G1 twice (one moved by its node), G3 once with the edge; no G2.
  files.served["level_elements_desert.pod"] =
      restest::modelFile({restest::box("G1_rock", -10, 10, 0, 100), restest::box("G1_bush", -40, -20, 0),
                          restest::box("G3_edge", 0, 30, 7)});
  files.served["level_base_desert.pod"] =
      restest::modelFile({restest::box("tile_01", -25, 25, 0), restest::box("edge_base", -5, 5, -3)});
  ASSERT_TRUE(context->loadResources());
  log.clear();
  ASSERT_TRUE(context->loadThemeResources(2, 0));

  const auto reads = entries({"atlas 20/Theme", "model level_"});
  EXPECT_EQ(reads, (std::vector<std::string>{"atlas 20/ThemeDesertAtlas", "model level_base_desert.pod",
                                             "model level_elements_desert.pod"}));
  ASSERT_NE(context->skySprite, nullptr);
  EXPECT_NE(context->skySprite->texture, nullptr);
  EXPECT_EQ(context->themeBaseMeshes.size(), 2);
  // Widths of the base meshes: tile_01 spans -25 to 25, giving 50, and edge_base spans -5 to 5,
  // giving 10.
  EXPECT_EQ(context->themeBaseWidth, (std::vector<float>{50.0f, 10.0f}));
  // Equal to edge_base's depth of -3, while tile_01 sits at 0.
  EXPECT_EQ(context->themeBaseDepth, -3.0f);
  // The group index of each element: G1 gives 0 and G3 gives 2.
  EXPECT_EQ(context->themeElementGroup, (std::vector<int32_t>{0, 0, 2}));
  EXPECT_EQ(context->themeElementsDepth, 7.0f);
  EXPECT_EQ(context->groupMinX[0], -40.0f);
  // G1_rock's 10 plus its node's 100 gives 110; with G1_bush's -40, the group is 150 wide.
  EXPECT_EQ(context->groupMaxX[0], 110.0f);
  EXPECT_EQ(context->groupWidth[0], 150.0f);
  EXPECT_EQ(context->groupMinX[2], 0.0f);
  EXPECT_EQ(context->groupMaxX[2], 30.0f);
  // Groups without elements keep the float limits as empty bounds, with min at the largest float
  // and max at its negative.
  for (size_t g : {1u, 3u, 4u, 5u}) {
    EXPECT_EQ(context->groupMinX[g], 3.4028235e38f);
    EXPECT_EQ(context->groupMaxX[g], -3.4028235e38f);
  }
  EXPECT_TRUE(gameLines.has("[INFO] Pod center is 7.000000"));
  EXPECT_TRUE(gameLines.has("width for 0: 150.000000"));

  // Unloading clears both mesh lists and drops the theme atlas and its sky sprite from the
  // resource manager.
  EXPECT_TRUE(context->unloadThemeResources(2));
  EXPECT_EQ(context->themeBaseMeshes.size(), 0);
  EXPECT_EQ(context->themeElementMeshes.size(), 0);
  EXPECT_EQ(context->resourceManager->getTexture("20/ThemeDesertAtlas"), nullptr);
  EXPECT_EQ(context->resourceManager->findSpriteOrNull("Desert-Sky.png"), nullptr);
}

// Character 5 reads its own atlas and models. Numbers outside the table fall back to the default
// rider, without a character atlas.
TEST_F(ResourceContextTest, CharactersLoadTheirModelsAndAtlas) {
  context->loadCharacter(0);
  log.clear();
  context->unloadRiderResources();
  context->loadCharacter(5);
  EXPECT_EQ(
      entries({"model", "atlas 20/MrCool"}),
      (std::vector<std::string>{"atlas 20/MrCoolAndBikeAtlas", "model bike_cool.pod", "model driver_mrcool.pod"}));

  // Outside the table: the default rider, no character atlas.
  for (int32_t c : {6, -1}) {
    SCOPED_TRACE(c);
    log.clear();
    context->unloadRiderResources();
    context->loadCharacter(c);
    EXPECT_EQ(entries({"model", "atlas"}),
              (std::vector<std::string>{"atlas 20/BikeWheelAtlas", "model bike_red.pod", "model driver_tolvar.pod"}));
  }
}

// Fifty loads of varied themes and characters are run, with every third one preceded by an unload.
// Returning to theme 0 and character 0 must then leave as many texture records as the first load
// did.
TEST_F(ResourceContextTest, FiftyThemeAndCharacterSwitchesLeaveTexturesAsTheyWere) {
  ASSERT_TRUE(context->loadResources());
  ASSERT_TRUE(context->loadThemeResources(0, 0));
  const int32_t textures = textureCount();
  for (int i = 1; i <= 50; ++i) {
    if (i % 3 == 0) context->unloadThemeResources(context->loadedTheme());  // left for the menus
    // The modulo operations keep both numbers inside their tables.
    ASSERT_TRUE(context->loadThemeResources(i % kThemeCount, (i * 5) % kCharacterCount));
  }
  context->unloadThemeResources(context->loadedTheme());
  ASSERT_TRUE(context->loadThemeResources(0, 0));
  EXPECT_EQ(textureCount(), textures);
}

// A theme atlas unloaded and reloaded before retired textures are dropped comes back as the same
// texture with the same GL name, although its file is read again. Once the texture is dropped, or
// another theme loads instead, the atlas gets a new GL name.
TEST_F(ResourceContextTest, AThemeGivenBackAndLoadedAgainInOneTickRefillsItsAtlasTexture) {
  ASSERT_TRUE(context->loadResources());
  ASSERT_TRUE(context->loadThemeResources(2, 0));
  const xt::Texture2D* first = context->resourceManager->getTexture("20/ThemeDesertAtlas");
  ASSERT_NE(first, nullptr);
  const auto glNameOf = [](const xt::Texture2D* t) { return static_cast<const xt::Texture2D_GLES2*>(t)->glName; };
  const uint32_t firstName = glNameOf(first);

  // The race screen loads what the level list has just given back: the atlas is read and
  // uploaded afresh, into the texture the driver already holds.
  ASSERT_TRUE(context->unloadThemeResources(2));
  EXPECT_EQ(context->resourceManager->getTexture("20/ThemeDesertAtlas"), nullptr);
  log.clear();
  fake.clearCalls();
  ASSERT_TRUE(context->loadThemeResources(2, 0));
  EXPECT_EQ(entries({"atlas 20/Theme"}), std::vector<std::string>{"atlas 20/ThemeDesertAtlas"});
  const xt::Texture2D* again = context->resourceManager->getTexture("20/ThemeDesertAtlas");
  ASSERT_EQ(again, first);
  EXPECT_EQ(glNameOf(again), firstName);
  ASSERT_NE(context->skySprite, nullptr);
  EXPECT_EQ(context->skySprite->texture, again);

  // Given back and not taken again within the tick, it is deleted when the tick ends; so
  // is one given back for another theme at once.
  for (int32_t next : {2, 3}) {
    SCOPED_TRACE(next);
    // The GL name of the current theme's atlas, kept to compare with the fresh one.
    const uint32_t held = glNameOf(context->resourceManager->getTexture(themeResources(context->loadedTheme())->atlas));
    ASSERT_TRUE(context->unloadThemeResources(context->loadedTheme()));
    // For next == 2 the retired atlas is dropped first, so reloading the same theme must create a
    // new texture.
    if (next == 2) context->dropRetiredTextures();
    ASSERT_TRUE(context->loadThemeResources(next, 0));
    const xt::Texture2D* fresh = context->resourceManager->getTexture(themeResources(next)->atlas);
    ASSERT_NE(fresh, nullptr);
    // Case 2 differs because the old texture was dropped; case 3 because theme 2's atlas was given
    // back for a different theme.
    EXPECT_NE(glNameOf(fresh), held);
  }
  const int32_t textures = textureCount();
  context->dropRetiredTextures();
  // Dropping leaves the record count unchanged, so retired textures are not among the counted
  // records.
  EXPECT_EQ(textureCount(), textures);
}

// The random tables are filled from the game's generator. A source returning the lowest draw twice
// and then the highest draw twice gives the ends of each range, and twenty refills from an empty
// source must stay within those ends.
TEST_F(ResourceContextTest, RandomTablesStayInTheirRanges) {
  GameData gd;
  // The table's ends: the lowest and the highest draw of the game's generator.
  gd.setRandomSource([n = 0u]() mutable { return n++ % 4 < 2 ? 0u : 0x7fffffffu; });
  context->refillRandomTables(gd);
  // The lowest draws give the lower ends, -0.06283186 and -100.
  EXPECT_FLOAT_EQ(context->randomAngles[0], -0.06283186f);
  EXPECT_EQ(context->randomOffsets[0], -100);
  // The highest draws approach the upper ends but stay inside them: the angle is within 1e-6 of
  // its end and the offset is 99.
  EXPECT_NEAR(context->randomAngles[1], 0.06283186f, 1e-6f);
  EXPECT_EQ(context->randomOffsets[1], 99);
  gd.setRandomSource({});
  for (int round = 0; round < 20; ++round) {
    context->refillRandomTables(gd);
    for (float a : context->randomAngles) {
      // Angles are half-open, so the upper end is never reached.
      ASSERT_GE(a, -0.06283186f);
      ASSERT_LT(a, 0.06283186f);
    }
    for (int32_t o : context->randomOffsets) {
      ASSERT_GE(o, -100);
      ASSERT_LE(o, 99);
    }
  }
}

// vertexBounds reads a count of x, y, z points and reports the x and y spans and the x extremes;
// zero points give all zeros.
TEST(VertexBounds, TracksTheExtremesOfEveryPoint) {
  struct Case {
    const char* what;
    std::vector<float> points;
    VertexBounds expected;
  };
  // Expected values are in the order width, height, minX, maxX. For example, the falling case
  // spans x from -2 to 5 (width 7) and y from -1 to 5 (height 6).
  const std::vector<Case> cases = {
      {"none", {}, {0, 0, 0, 0}},
      {"one point", {3, 4, 5}, {0, 0, 3, 3}},
      {"a rising run", {0, 0, 0, 1, 2, 0, 5, 3, 0}, {5, 3, 0, 5}},
      {"a falling first", {5, 5, 0, -2, -1, 0, 1, 1, 0}, {7, 6, -2, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Three floats per point; z never enters the bounds.
    const VertexBounds b = vertexBounds(c.points.data(), int32_t(c.points.size() / 3));
    EXPECT_EQ(b.width, c.expected.width);
    EXPECT_EQ(b.height, c.expected.height);
    EXPECT_EQ(b.minX, c.expected.minX);
    EXPECT_EQ(b.maxX, c.expected.maxX);
  }
}

}  // namespace

// The application object has no context until createContext, which builds one over the object's
// files. Each call replaces the previous context, and NullRallyvane makes none.
TEST_F(ResourceContextTest, TheApplicationObjectOwnsTheContextItMakesOverItsFiles) {
  const GameDirectories dirs{"/support", "/support/Data/", kData, "/res/myResourcesMAC/"};
  Rallyvane app(files);
  EXPECT_EQ(app.context(), nullptr);
  app.createContext(dirs, true);
  ResourceContext* first = app.context();
  ASSERT_NE(first, nullptr);
  // The second argument of createContext sets stencilShadows.
  EXPECT_TRUE(first->stencilShadows);
  EXPECT_EQ(first->dataPath(), kData);
  EXPECT_EQ(&first->files(), &files);
  // The texture system reads through the same file layer.
  EXPECT_EQ(first->textureSystem.files, &files);
  // A second context takes the place of the first.
  app.createContext(dirs, false);
  ASSERT_NE(app.context(), nullptr);
  EXPECT_FALSE(app.context()->stencilShadows);

  NullRallyvane none;
  none.createContext(dirs, true);
  EXPECT_EQ(none.context(), nullptr);
}

// A sprite named only in an atlas list is not found by sprite(), but interfaceSprite() finds it by
// its .tga name even though the list names it without that extension. Unknown and null names give
// the empty sprite.
TEST_F(ResourceContextTest, InterfaceSpritesWithoutAHandleAreFoundInTheLoadedAtlases) {
  // The character panel's portraits have no loader's handle: only the atlas lists name them.
  const std::string list =
      "atlas name=Panel w=512 h=512 texeloffset=0\n  name=Store-Selector-Character-Santa x=0 y=0 w=120 h=140\n";
  xt::MemoryInStream stream(list.data(), static_cast<int32_t>(list.size()));
  // Adds the one-sprite atlas list to the context's resource manager.
  context->resourceManager->loadAtlasInfo(stream, nullptr);

  const char* portrait = "Store-Selector-Character-Santa.tga";
  EXPECT_EQ(context->sprite(portrait), xt::ResourceManager::emptySprite());
  const xt::Sprite* found = context->interfaceSprite(portrait);
  ASSERT_NE(found, xt::ResourceManager::emptySprite());
  EXPECT_EQ(found->width, 120);
  EXPECT_EQ(found->height, 140);
  // A name no atlas holds is the empty sprite, never null.
  EXPECT_EQ(context->interfaceSprite("Nothing-Of-That-Name.tga"), xt::ResourceManager::emptySprite());
  EXPECT_EQ(context->interfaceSprite(nullptr), xt::ResourceManager::emptySprite());

  // The game's button sizes go through the same lookup, in the application object's context.
  Rallyvane game(files);
  game.createContext({"/support", "/support/Data/", kData, "/res/myResourcesMAC/"}, false);
  xt::MemoryInStream again(list.data(), static_cast<int32_t>(list.size()));
  game.context()->resourceManager->loadAtlasInfo(again, nullptr);
  float w = 0.0f, h = 0.0f;
  // spriteSize fills the width and height and returns true when the sprite is found, and returns
  // false otherwise.
  EXPECT_TRUE(game.spriteSize(portrait, w, h));
  EXPECT_EQ(w, 120.0f);
  EXPECT_EQ(h, 140.0f);
  EXPECT_FALSE(game.spriteSize("Nothing-Of-That-Name.tga", w, h));
}
