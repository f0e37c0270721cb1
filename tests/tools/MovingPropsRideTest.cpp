// Moving props in the whole game, through the headless harness with the generated models:
// riding into a loose box, a tube (the barrel that rolls) and a big pumpkin, the prop is drawn where its body is on
// every tick, the recording holds its frames, and playing the recording back moves it.
// Level files made to harm are refused without stopping the game, and a level loaded after
// them rides.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/state/GameStates.h"
#include "game/world/ElementStore.h"
#include "game/world/LevelFile.h"
#include "game/world/LevelLoader.h"
#include "game/world/Replay.h"
#include "game/world/ReplayFile.h"
#include "game/world/physics/BodyPosition.h"
#include "platform/PlistFile.h"
#include "render/ElementPose.h"
#include "tests/game/world/GeneratedLevel.h"
#include "tests/game/world/HostileLevels.h"
#include "tools/harness/HeadlessGame.h"
#include "xt/base/Log.h"

namespace {

constexpr std::int32_t kLuid = 9001;  // no built-in level: its file is not hash-checked
constexpr float kDegreesPerRadian = 180.0f / 3.14159265358979323846f;

HeadlessGame::Options withResources() {
  HeadlessGame::Options options;
  options.resources = RV_RESOURCES_DIR;
  return options;
}

// The element of that kind and its index in the store.
std::shared_ptr<myElement> propOfKind(const GameData& gd, std::int32_t type, std::int32_t& index) {
  for (index = 0; index < gd.propCount(); ++index) {
    const auto e = getElement(gd, index);
    if (e && e->type == type) return e;
  }
  return nullptr;
}

// Where the drawing puts an element: the translation of its model matrix (drawing units).
b2Vec2 drawnAt(const GameData& gd, const myElement& e, std::int32_t index) {
  xt::Mat4 m;
  elementTransform(gd, m, e, index);
  return b2Vec2(m.m[12], m.m[13]);
}

struct MovingProp {
  const char* what;
  std::int32_t type;
  float x;  // level units, the bike starts at 100
  float y;  // its origin's height when resting on the ground
  float angle;
};

// Test names and failures name the prop, not the bytes of its record.
void PrintTo(const MovingProp& prop, std::ostream* os) { *os << prop.what; }

class MovingPropsRideTest : public ::testing::TestWithParam<MovingProp> {};

TEST_P(MovingPropsRideTest, DrawnAtItsBodyRecordedAndPlayedBack) {
  const MovingProp prop = GetParam();
  HeadlessGame game(withResources());
  ASSERT_TRUE(game.startUp());
  GameData& gd = game.gd();
  GeneratedLevel level;
  level.start_x = 1.0f;
  level.elements.push_back({prop.type, prop.x, prop.y, prop.angle, 0});
  level.elements.push_back({kElementFinish, 1400.0f, 0.0f, 0.0f, 0});
  const std::string path = game.root() + "/props.dat";
  ASSERT_TRUE(writeGeneratedLevel(path, level));
  ASSERT_EQ(game.loadLevel(path, kLuid), kLevelLoaded);

  std::int32_t index = 0;
  const std::shared_ptr<myElement> e = propOfKind(gd, prop.type, index);
  ASSERT_TRUE(e);
  ASSERT_TRUE(e->dynamic) << "the palette marks the kind as moving";
  ASSERT_NE(e->bBody, nullptr);
  const b2Vec2 placed(e->translation.x, e->translation.y);

  // Ride into it with the throttle held, through the finish; every tick the drawn pose is
  // the body's.
  game.keyDown(gd.key_accelerate());
  float furthest = 0.0f;
  for (int tick = 0; tick < 450 && !gd.isFinished(); ++tick) {
    ASSERT_TRUE(game.tick());
    ASSERT_FALSE(e->removed);
    ASSERT_NE(e->bBody, nullptr);
    const GamePoint body = physics::bodyPosition(e->bBody);
    const b2Vec2 drawn = drawnAt(gd, *e, index);
    ASSERT_NEAR(drawn.x, -100.0f * body.y, 1e-3f) << "tick " << tick;
    ASSERT_NEAR(drawn.y, 100.0f * body.x, 1e-3f) << "tick " << tick;
    ASSERT_NEAR(elementPlace(gd, *e, index).angle, e->angle + physics::bodyRotation(e->bBody) * kDegreesPerRadian,
                1e-3f)
        << "tick " << tick;
    furthest = std::max(furthest, (drawn - placed).Length());
  }
  ASSERT_TRUE(gd.isFinished());
  EXPECT_GT(furthest, 30.0f) << prop.what << " was not pushed: the ride proves nothing";

  // The finish saved the run; its recording holds the prop's frames, and they move.
  ASSERT_EQ(loadReplay(gd, game.world().resources(), kLuid, false), kReplayLoaded);
  std::vector<replay_dynamic_frame> frames;
  for (std::int32_t i = 0; i < gd.replay_dynamic_size(); ++i) {
    if (gd.replay_dynamic_at(i)->prop_id == e->uid) frames.push_back(*gd.replay_dynamic_at(i));
  }
  ASSERT_GE(frames.size(), 10u);
  const b2Vec2 first(frames.front().position.x, frames.front().position.y);
  float recordedTravel = 0.0f;
  for (const auto& f : frames)
    recordedTravel = std::max(recordedTravel, (b2Vec2(f.position.x, f.position.y) - first).Length());
  EXPECT_GT(recordedTravel, 0.3f);

  // Played back from the saved file into a fresh load of the level: the prop follows its
  // recorded frames, not its still body.
  ASSERT_EQ(game.loadLevel(path, kLuid), kLevelLoaded);
  ASSERT_EQ(loadReplay(gd, game.world().resources(), kLuid, false), kReplayLoaded);
  const std::shared_ptr<myElement> again = propOfKind(gd, prop.type, index);
  ASSERT_TRUE(again);
  gd.setGame_frame_count(0);
  gd.setGame_state(kStateReplay);
  float playedTravel = 0.0f;
  const b2Vec2 start = drawnAt(gd, *again, index);
  while (gd.game_state() == kStateReplay) {
    ASSERT_TRUE(game.tick());
    if (gd.game_state() != kStateReplay || again->removed) break;
    replay_dynamic_frame f;
    if (!getDynamicReplayFrame(gd, gd.game_frame_count(), again->uid, f)) continue;
    const b2Vec2 drawn = drawnAt(gd, *again, index);
    ASSERT_NEAR(drawn.x, -100.0f * f.position.y, 1e-3f) << "frame " << gd.game_frame_count();
    ASSERT_NEAR(drawn.y, 100.0f * f.position.x, 1e-3f) << "frame " << gd.game_frame_count();
    playedTravel = std::max(playedTravel, (drawn - start).Length());
  }
  EXPECT_GT(playedTravel, 30.0f);
}

INSTANTIATE_TEST_SUITE_P(Props, MovingPropsRideTest,
                         // The box stands on a corner, so the bike tips it over and shoves
                         // it along instead of stopping against a face.
                         ::testing::Values(MovingProp{"a loose box", 20, 450.0f, 71.0f, 30.0f},
                                           MovingProp{"a rolling tube", 61, 500.0f, 100.0f, 0.0f},
                                           MovingProp{"a big pumpkin", 60, 500.0f, 90.0f, 0.0f}),
                         [](const auto& info) { return std::string("type") + std::to_string(info.param.type); });

// Each hostile file is refused with one error line and the game goes back to its menu; the
// level loaded after them all rides forward.
TEST(HostileLevelRide, RefusedFilesLeaveTheGameRunningAndTheNextLevelRides) {
  HeadlessGame game(withResources());
  ASSERT_TRUE(game.startUp());
  GameData& gd = game.gd();
  GeneratedLevel level;
  level.start_x = 1.0f;
  level.elements = {{11, 600.0f, 0.0f}, {53, 900.0f, 50.0f}};
  const std::string good = game.root() + "/good.dat";
  ASSERT_TRUE(writeGeneratedLevel(good, level));
  std::string xml;
  {
    platform::PlistValue dict;
    ASSERT_EQ(platform::readPlistFile(good, dict), platform::PlistReadStatus::Ok);
    // Every key the table spoils is present.
    dict.setObject("level_finish_angle", platform::PlistValue::real(0.0));
    dict.setObject("light_dir_x", platform::PlistValue::real(0.3));
    dict.setObject("light_dir_y", platform::PlistValue::real(-0.5));
    dict.setObject("light_dir_z", platform::PlistValue::real(-1.0));
    ASSERT_TRUE(platform::plistToXml(dict, xml));
    ASSERT_TRUE(platform::writePlistFile(good, dict));
  }
  std::vector<std::string> keys = hostileHeaderKeys();
  for (int n : {0, 1, 2}) {
    for (const std::string& k : hostileRecordKeys(n)) keys.push_back(k);
  }
  std::vector<std::string> lines;
  setGameLogSink([&lines](const std::string& line) { lines.push_back(line); });
  const std::string hostile = game.root() + "/hostile.dat";
  for (const std::string& key : keys) {
    for (const HostileSpelling& spelling : hostileSpellings()) {
      SCOPED_TRACE(key + " = <" + std::string(spelling.element) + ">" + spelling.text);
      const std::string text = withHostileValue(xml, key, spelling);
      ASSERT_NE(text, xml);
      std::ofstream(hostile, std::ios::binary | std::ios::trunc) << text;
      lines.clear();
      const std::int32_t code = game.loadLevel(hostile, kLuid);
      EXPECT_EQ(code, kLevelFileUnreadable);
      std::int32_t errors = 0;
      for (const std::string& line : lines) errors += line.rfind("[ERROR] ", 0) == 0 ? 1 : 0;
      EXPECT_EQ(errors, 1);
      processLevelFileError(gd, game.world().resources(), code);
      EXPECT_EQ(gd.game_state(), kStateMainMenu);
      ASSERT_TRUE(game.tick());
    }
  }
  setGameLogSink([](const std::string&) {});

  gd.setUi_alert_on(false);
  ASSERT_EQ(game.loadLevel(good, kLuid), kLevelLoaded);
  game.keyDown(gd.key_accelerate());
  for (int tick = 0; tick < 90; ++tick) ASSERT_TRUE(game.tick());
  ASSERT_NE(gd.mainBody(), nullptr);
  EXPECT_GT(-gd.mainBody()->GetPosition().y, level.start_x + 3.0f);  // rode on, metres
  EXPECT_FALSE(gd.isCrashed());
}

}  // namespace
