// The goal list over the recording canvas and a recording model source: the labels of
// every goal type, the three columns per checkpoint setting with their colours, the order
// of the columns, the stars (model, transform, depth, meshes) and when nothing is drawn.
#include <gtest/gtest.h>

#include <algorithm>

#include <array>
#include <climits>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "RecordingCanvas.h"
#include "game/state/GameData.h"
#include "game/world/WorldServices.h"
#include "render/RenderQueue.h"
#include "render/ResourceContext.h"
#include "screens/GoalList.h"
#include "screens/LevelSelect.h"
#include "screens/ScreenServices.h"
#include "screens/UiMetrics.h"
#include "xt/FileSystem.h"

namespace {

struct RecordedMesh {
  std::string model;
  int mesh;
  std::string sprite;
  xt::Mat4 matrix;
  float opacity;
};

// Two star models of three meshes each: a body, an outline that is never drawn and a rim.
// Every draw is also entered in the canvas's events, so its order among the mode switches
// can be read.
class RecordingModels final : public OverlayModels {
 public:
  explicit RecordingModels(RecordingCanvas& canvas) : canvas_(canvas) {
    for (const char* file : {kGoalWonStarModel, kGoalOpenStarModel}) {
      PodMeshList& list = lists_[file];
      for (const char* node : {"body", "lee_outline", "rim"}) {
        list.geometries.emplace_back();
        list.names.emplace_back(node);
        list.textureNames.emplace_back(std::string(file) + "." + node + ".png");
        list.matrices.emplace_back();
        list.materialFlags.push_back(0);
      }
    }
  }
  std::vector<RecordedMesh> meshes;
  void forget(const char* file) { lists_.erase(file); }

  const PodMeshList* model(const char* fileName) override {
    auto it = lists_.find(fileName ? fileName : "");
    return it == lists_.end() ? nullptr : &it->second;
  }
  const xt::Sprite* meshSprite(const char* textureName) override {
    auto& s = sprites_[textureName];
    if (!s) {
      s = std::make_unique<xt::Sprite>();
      spriteNames_[s.get()] = textureName;
    }
    return s.get();
  }
  void drawMesh(const PodMeshList& list, std::int32_t mesh, const xt::Sprite* sprite, const xt::Mat4& model,
                float opacity) override {
    std::string name = "?";
    for (const auto& [file, l] : lists_)
      if (&l == &list) name = file;
    meshes.push_back({name, mesh, spriteNames_[sprite], model, opacity});
    canvas_.events.push_back("mesh " + name + " " + std::to_string(mesh));
  }

 private:
  RecordingCanvas& canvas_;
  std::map<std::string, PodMeshList> lists_;
  std::map<std::string, std::unique_ptr<xt::Sprite>> sprites_;
  std::map<const xt::Sprite*, std::string> spriteNames_;
};

constexpr float kW = 1280.0f, kH = 800.0f;

class GoalListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gd = std::make_unique<GameData>();
    gd->setScreen_max_x(static_cast<int>(kW));
    gd->setScreen_max_y(static_cast<int>(kH));
    initUiMetrics(canvas.metrics(), *gd, 0.0);
    info = GameData::freshLevelInfo(12);
    // Row 0: beat 65 s, 3 back flips, reach the finish. Row 2: other goals.
    setGoal(0, 0, 1, 65000.0f);
    setGoal(0, 1, 3, 3.0f);
    setGoal(0, 2, 6, 0.0f);
    setGoal(2, 0, 2, 0.0f);
    setGoal(2, 1, 4, 2.0f);
    setGoal(2, 2, 7, 0.0f);
  }
  void setGoal(int row, int goal, int type, float value) {
    info.goal_type[row][goal] = type;
    info.goal_value[row][goal] = value;
  }
  void draw(GoalListScreen screen = GoalListScreen::kPause, float alpha = 1.0f) {
    drawGoalList(*gd, canvas, info, alpha, screen, models);
  }
  std::vector<std::string> modelsDrawn() const {
    std::vector<std::string> out;
    for (const RecordedMesh& m : models.meshes)
      if (m.mesh == 2) out.push_back(m.model);  // one entry per star: its last mesh comes first
    return out;
  }
  std::unique_ptr<GameData> gd;
  level_info info;
  RecordingCanvas canvas;
  RecordingModels models{canvas};
};

float centreOf(int column) { return kW * 0.5f - 0.26f * kH + static_cast<float>(column) * 0.26f * kH; }

TEST_F(GoalListTest, LabelsOfEveryGoalType) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    int type;
    float value;
    const char* upper;
    const char* lower;
  } cases[] = {
      {1, 65000.0f, "BEAT TIME", "01:05.000"},
      {1, 65000.9f, "BEAT TIME", "01:05.000"},  // whole milliseconds
      {1, 9500.0f, "BEAT TIME", "00:09.500"},
      {2, 0.0f, "PICK UP", "ALL COINS"},
      {3, 3.0f, "3x", "BACKFLIP"},
      {3, 3.9f, "3x", "BACKFLIP"},
      {4, 12.0f, "12x", "FRONTFLIP"},
      {5, 0.0f, "NO CRASH", "TILL FINISH"},
      {6, 0.0f, "REACH", "FINISH"},
      {7, 0.0f, "", "WHEELIE"},
      {8, 0.0f, "DESTROY ALL", "PUMPKINS"},
      // Outside the table: nothing to read, nothing shown.
      {0, 5.0f, "", ""},
      {9, 5.0f, "", ""},
      {-1, 5.0f, "", ""},
      {INT_MIN, 5.0f, "", ""},
      {INT_MAX, 5.0f, "", ""},
      // Values no count can hold.
      {3, nan, "0x", "BACKFLIP"},
      {4, 1e20f, "2147483647x", "FRONTFLIP"},
      {3, -inf, "-2147483648x", "BACKFLIP"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " value " << c.value);
    const GoalLabels labels = goalLabels(*gd, c.type, c.value);
    EXPECT_STREQ(labels.upper.text, c.upper);
    EXPECT_STREQ(labels.lower.text, c.lower);
  }
  // A time goal that is no number, or endless, still reads as a time.
  EXPECT_EQ(goalLabels(*gd, 1, nan).lower.text, gd->intToTime(0.0f));
  EXPECT_EQ(goalLabels(*gd, 1, inf).lower.text, gd->intToTime(inf));
}

TEST_F(GoalListTest, WonGoalsAreGreenWithFilledStarsOpenOnesRedWithEmptyStars) {
  for (bool won : {true, false}) {
    SCOPED_TRACE(won ? "all won" : "none won");
    canvas.clear();
    models.meshes.clear();
    for (int g = 0; g < 3; ++g) info.goal_unlocked[0][g] = won;
    draw();

    // Goal index 2, 1, 0 from left to right: "REACH FINISH", "3x BACKFLIP", "BEAT TIME".
    const char* lines[3][2] = {{"REACH", "FINISH"}, {"3x", "BACKFLIP"}, {"BEAT TIME", "01:05.000"}};
    ASSERT_EQ(canvas.texts.size(), 6u);
    // Won goals in green (136, 221, 15), open ones in red (239, 92, 60).
    const float colour[3] = {(won ? 136.0f : 239.0f) / 255.0f, (won ? 221.0f : 92.0f) / 255.0f,
                             (won ? 15.0f : 60.0f) / 255.0f};
    const float full = 0.06f * kH;
    for (int p = 0; p < 3; ++p) {
      for (int line = 0; line < 2; ++line) {
        const RecordedText& t = canvas.texts[static_cast<std::size_t>(2 * p + line)];
        EXPECT_EQ(t.text, lines[p][line]);
        // A column's two lines share one scale: 0.06 H, or as much less as makes the wider
        // one 0.24 H wide ("BEAT TIME" is wider at 0.06 H; the others fit).
        const float scale = p == 2 ? full * 0.24f * kH / RecordingCanvas::width("BEAT TIME", full) : full;
        EXPECT_NEAR(t.scale, scale, 1e-3f);
        EXPECT_FLOAT_EQ(t.x, centreOf(p) - 0.5f * RecordingCanvas::width(t.text, t.scale));
        EXPECT_FLOAT_EQ(t.y, line == 0 ? 0.42f * kH : 0.37f * kH);
        EXPECT_FLOAT_EQ(t.colour[0], colour[0]);
        EXPECT_FLOAT_EQ(t.colour[1], colour[1]);
        EXPECT_FLOAT_EQ(t.colour[2], colour[2]);
        EXPECT_FLOAT_EQ(t.colour[3], 1.0f);
      }
    }
    const std::string star = won ? kGoalWonStarModel : kGoalOpenStarModel;
    EXPECT_EQ(modelsDrawn(), std::vector<std::string>(3, star));
  }
}

TEST_F(GoalListTest, ColumnsPutWonGoalsFirstEachGroupFromGoalTwoDown) {
  using Order = std::array<std::int32_t, 3>;
  const struct {
    const char* what;
    std::array<bool, 3> won;
    int newStars;
    std::array<int, 3> newIds;
    bool levelFinished;
    Order order;
  } cases[] = {
      {"none won", {false, false, false}, 0, {-1, -1, -1}, false, {2, 1, 0}},
      {"goal 0 won", {true, false, false}, 0, {-1, -1, -1}, false, {0, 2, 1}},
      {"goals 0 and 1 won", {true, true, false}, 0, {-1, -1, -1}, false, {1, 0, 2}},
      {"goal 1 open", {true, false, true}, 0, {-1, -1, -1}, false, {2, 0, 1}},
      // The pause screen does not care what was won in the last race.
      {"pause ignores new stars", {true, true, false}, 1, {1, -1, -1}, false, {1, 0, 2}},
      // Level finished: won before, won in this race, open.
      {"one new", {true, true, false}, 1, {1, -1, -1}, true, {0, 1, 2}},
      {"two new", {true, true, true}, 2, {2, 0, -1}, true, {1, 2, 0}},
      {"only the count's ids count", {true, true, true}, 1, {2, 0, -1}, true, {1, 0, 2}},
      {"three new", {true, true, true}, 3, {0, 1, 2}, true, {2, 1, 0}},
      {"none new", {false, true, false}, 0, {1, 1, 1}, true, {1, 2, 0}},
      // Damaged new-star data still gives each goal one column.
      {"count past three", {true, false, true}, 7, {0, 0, 99}, true, {2, 0, 1}},
      {"negative count", {true, false, true}, -4, {0, 1, 2}, true, {2, 0, 1}},
      {"ids out of range", {true, false, false}, 3, {-5, 3, INT_MAX}, true, {0, 2, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (int g = 0; g < 3; ++g) info.goal_unlocked[1][g] = c.won[static_cast<std::size_t>(g)];
    gd->setNew_stars(c.newStars);
    gd->setNew_star1_id(c.newIds[0]);
    gd->setNew_star2_id(c.newIds[1]);
    gd->setNew_star3_id(c.newIds[2]);
    const NewStars fresh = newStarsOf(*gd);
    EXPECT_EQ(goalColumnOrder(info, 1, c.levelFinished ? &fresh : nullptr), c.order);
  }
}

TEST_F(GoalListTest, TheCheckpointSettingChoosesTheRowOfGoals) {
  info.goal_unlocked[2][1] = true;
  gd->setPlayer_checkpoints(2);
  draw();
  // Row 2: goal 1 (2x FRONTFLIP) won, then goals 2 (WHEELIE, no upper line) and 0 (coins).
  std::vector<std::string> texts;
  for (const RecordedText& t : canvas.texts) texts.push_back(t.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"2x", "FRONTFLIP", "WHEELIE", "PICK UP", "ALL COINS"}));
  EXPECT_FLOAT_EQ(canvas.texts[2].y, 0.37f * kH);
  EXPECT_FLOAT_EQ(canvas.texts[2].x, centreOf(1) - 0.5f * RecordingCanvas::width("WHEELIE", kH * 0.06f));
  EXPECT_FLOAT_EQ(canvas.texts[0].colour[1], 221.0f / 255.0f);  // won: green
  EXPECT_FLOAT_EQ(canvas.texts[2].colour[1], 92.0f / 255.0f);   // open: red
  EXPECT_EQ(modelsDrawn(), (std::vector<std::string>{kGoalWonStarModel, kGoalOpenStarModel, kGoalOpenStarModel}));
}

TEST_F(GoalListTest, StarsAreDrawnMeshByMeshFromTheLastWithoutOutlinesInModeSeven) {
  info.goal_unlocked[0][2] = true;
  draw(GoalListScreen::kPause, 0.6f);
  const std::string won = kGoalWonStarModel, open = kGoalOpenStarModel;
  std::vector<std::string> expected;
  for (const std::string& star : {won, open, open}) {
    for (const char* e : {"mode 7", "+2", "+0", "mode 8"})
      expected.push_back(e[0] == '+' ? "mesh " + star + " " + (e + 1) : e);
  }
  EXPECT_EQ(canvas.events, expected);
  ASSERT_EQ(models.meshes.size(), 6u);
  EXPECT_EQ(models.meshes[0].sprite, won + ".rim.png");
  EXPECT_EQ(models.meshes[1].sprite, won + ".body.png");
  for (const RecordedMesh& m : models.meshes) EXPECT_FLOAT_EQ(m.opacity, 0.6f);
  for (const RecordedText& t : canvas.texts) EXPECT_FLOAT_EQ(t.colour[3], 0.6f);
}

TEST_F(GoalListTest, StarTransformScalesTurnsAndPlacesEachColumn) {
  const float ui = kH / 768.0f;
  auto axisLength = [](const xt::Mat4& m, int c) {
    return std::sqrt(m.m[4 * c] * m.m[4 * c] + m.m[4 * c + 1] * m.m[4 * c + 1] + m.m[4 * c + 2] * m.m[4 * c + 2]);
  };
  for (int p = 0; p < 3; ++p) {
    SCOPED_TRACE(p);
    const float scale = ui * (p == 1 ? 1.3f : 1.2f);
    const xt::Mat4 m = goalStarTransform(canvas.metrics(), p, 42.0f, 0.25f);
    EXPECT_FLOAT_EQ(m.m[12], centreOf(p));
    EXPECT_FLOAT_EQ(m.m[13], (p == 1 ? 0.62f : 0.59f) * kH);  // the middle star stands higher
    EXPECT_FLOAT_EQ(m.m[14], 42.0f);
    // The award's width factor narrows the model's own x axis only.
    EXPECT_NEAR(axisLength(m, 0), scale * 0.25f, 1e-5);
    EXPECT_NEAR(axisLength(m, 1), scale, 1e-5);
    EXPECT_NEAR(axisLength(m, 2), scale, 1e-5);
    // Tipped back: the model's up axis leans away from the viewer.
    EXPECT_LT(m.m[6], 0.0f);
  }
  // By 3 degrees, as the middle star (turned no further) shows.
  EXPECT_NEAR(goalStarTransform(canvas.metrics(), 1, 0, 1).m[6] / (ui * 1.3f), -std::sin(3.0f * 3.14159265f / 180.0f),
              1e-6);
  // The outer stars fan out, mirror images of each other: the left one turned
  // anticlockwise (its x axis rising), the right one clockwise; the middle one level.
  const xt::Mat4 left = goalStarTransform(canvas.metrics(), 0, 0, 1),
                 middle = goalStarTransform(canvas.metrics(), 1, 0, 1),
                 right = goalStarTransform(canvas.metrics(), 2, 0, 1);
  EXPECT_GT(left.m[1], 0.0f);
  EXPECT_NEAR(right.m[1], -left.m[1], 1e-6);
  EXPECT_NEAR(right.m[2], -left.m[2], 1e-6);
  EXPECT_NEAR(middle.m[1], 0.0f, 1e-6);
  EXPECT_NEAR(middle.m[2], 0.0f, 1e-6);
  EXPECT_NEAR(left.m[1] / axisLength(left, 0),
              std::cos(5.0f * 3.14159265f / 180.0f) * std::sin(5.0f * 3.14159265f / 180.0f), 1e-5);
}

TEST_F(GoalListTest, StarDepthFollowsTheScreenFlagsStateAndScreen) {
  using S = GoalListScreen;
  const struct {
    bool retina, pad, won;
    S screen;
    float z;
  } cases[] = {
      {true, true, true, S::kPause, -30},  {true, true, true, S::kLevelFinished, -20},
      {true, true, false, S::kPause, 60},  {true, true, false, S::kLevelFinished, 60},
      {true, false, true, S::kPause, 30},  {true, false, false, S::kLevelFinished, 100},
      {false, true, true, S::kPause, 20},  {false, true, false, S::kLevelFinished, 20},
      {false, false, true, S::kPause, 60}, {false, false, false, S::kLevelFinished, 60},
  };
  for (const auto& c : cases) {
    gd->setIRetina(c.retina);
    gd->setIPad(c.pad);
    EXPECT_EQ(goalStarDepth(*gd, c.won, c.screen), c.z) << c.retina << c.pad << c.won;
  }
  // And the drawn star takes it.
  gd->setIRetina(true);
  gd->setIPad(false);
  draw();
  ASSERT_FALSE(models.meshes.empty());
  EXPECT_FLOAT_EQ(models.meshes[0].matrix.m[14], 100.0f);
}

TEST_F(GoalListTest, NothingIsDrawnForOnlineOrEditorLevelsOrRecordsWithoutGoals) {
  const struct {
    const char* what;
    int online, luid, checkpoints;
    bool editor;
  } cases[] = {
      {"online level", 3, 12, 0, false},
      {"test ride from the editor", 0, 12, 0, true},
      {"negative id", 0, -1, 0, false},
      {"checkpoint setting past the rows", 0, 12, 3, false},
      {"negative checkpoint setting", 0, 12, -1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    gd->setOnline_level(c.online);
    gd->setLe_can_edit(c.editor);
    gd->setPlayer_checkpoints(c.checkpoints);
    info.luid = c.luid;
    canvas.clear();
    draw();
    EXPECT_FALSE(goalListShown(*gd, info));
    EXPECT_TRUE(canvas.texts.empty());
    EXPECT_TRUE(canvas.events.empty());
    EXPECT_TRUE(models.meshes.empty());
  }
  gd->setOnline_level(0);
  gd->setLe_can_edit(false);
  gd->setPlayer_checkpoints(0);
  info.luid = 0;
  EXPECT_TRUE(goalListShown(*gd, info));
}

TEST_F(GoalListTest, AGoalOutsideTheTableShowsOnlyItsStar) {
  setGoal(0, 0, 42, 7.0f);
  setGoal(0, 1, -3, 7.0f);
  setGoal(0, 2, 0, 7.0f);
  draw();
  EXPECT_TRUE(canvas.texts.empty());
  EXPECT_EQ(modelsDrawn().size(), 3u);

  // A column asked for a goal index that is not one draws nothing at all.
  canvas.clear();
  models.meshes.clear();
  for (int goal : {-1, 3, INT_MAX}) {
    drawGoalColumn(*gd, canvas, models, info, 1, goal, true, 1.0f, GoalListScreen::kLevelFinished);
  }
  EXPECT_TRUE(canvas.texts.empty());
  EXPECT_TRUE(canvas.events.empty());
  EXPECT_TRUE(models.meshes.empty());
}

TEST_F(GoalListTest, AStarModelThatIsNotLoadedLeavesTheTextAndTheModes) {
  models.forget(kGoalOpenStarModel);
  draw();
  EXPECT_EQ(canvas.texts.size(), 6u);
  EXPECT_TRUE(models.meshes.empty());
  EXPECT_EQ(canvas.events, (std::vector<std::string>{"mode 7", "mode 8", "mode 7", "mode 8", "mode 7", "mode 8"}));
}

TEST_F(GoalListTest, AlphaIsKeptWithinZeroToOne) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float alpha, expected;
  } cases[] = {{0.0f, 0.0f}, {0.3f, 0.3f}, {4.0f, 1.0f}, {-1.0f, 0.0f}, {nan, 0.0f}};
  for (const auto& c : cases) {
    canvas.clear();
    models.meshes.clear();
    draw(GoalListScreen::kLevelFinished, c.alpha);
    ASSERT_EQ(canvas.texts.size(), 6u);
    for (const RecordedText& t : canvas.texts) EXPECT_FLOAT_EQ(t.colour[3], c.expected) << c.alpha;
    for (const RecordedMesh& m : models.meshes) EXPECT_FLOAT_EQ(m.opacity, c.expected) << c.alpha;
  }
}

TEST_F(GoalListTest, ServicesLeftEmptyDrawNoModelsAndPlayNothing) {
  // Tools and tests may hand the screens no models or sound: stand-ins that do nothing.
  const ScreenServices none;
  OverlayModels& models = none.overlay();
  EXPECT_EQ(models.model(kGoalWonStarModel), nullptr);
  const xt::Sprite* s = models.meshSprite("star.png");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->width, -1);
  none.levelSelect().drawStar(kGoalWonStarModel, xt::Mat4::identity, 1.0f);
  EXPECT_EQ(none.sound().playSfx(1, 1.0f, false), 0);
  EXPECT_TRUE(none.cardAngles.empty());
  drawGoalList(*gd, canvas, info, 1.0f, GoalListScreen::kPause, models);
  EXPECT_EQ(canvas.texts.size(), 6u);
}

TEST_F(GoalListTest, TheGameServicesAreTheContextsModelsByFileNameAndItsCardAngles) {
  xt::IOSFileSystem files;
  auto context = std::make_unique<ResourceContext>(files);
  context->randomAngles[0] = 7.5f;
  SoundSink sound;
  const GameScreenServices game(*context, sound);
  const ScreenServices& services = game.view();
  OverlayModels& models = services.overlay();
  const struct {
    const char* file;
    const PodMeshList* list;
  } cases[] = {
      {"star.pod", &context->starMeshes},
      {"star_silverborder.pod", &context->starBorderMeshes},
      {"star_empty.pod", &context->emptyStarMeshes},
      {"star_silverborder_empty.pod", &context->emptyStarBorderMeshes},
      {"le_coin_gold.pod", &context->coinMeshes},
      {"le_goldenpellino.pod", &context->goldenFigureMeshes},
      {"star", nullptr},
      {"", nullptr},
      {nullptr, nullptr},
  };
  for (const auto& c : cases) EXPECT_EQ(models.model(c.file), c.list) << (c.file ? c.file : "null");
  EXPECT_EQ(&services.sound(), &sound);
  ASSERT_EQ(services.cardAngles.size(), context->randomAngles.size());
  EXPECT_EQ(services.cardAngles.data(), context->randomAngles.data());
  EXPECT_FLOAT_EQ(services.cardAngles[0], 7.5f);
  // Nothing to draw with and nothing to look sprites up in: still no crash, an empty sprite.
  EXPECT_EQ(models.meshSprite("star.png")->width, -1);
  services.levelSelect().drawStar("star.pod", xt::Mat4::identity, 1.0f);
  drawGoalList(*gd, canvas, info, 1.0f, GoalListScreen::kPause, models);
  EXPECT_EQ(canvas.texts.size(), 6u);
}

}  // namespace
