// The 139 built-in levels as the game loads them: every one loads and passes its built-in
// hash check in every checkpoint mode, matches the catalogue, holds the coins, pumpkins,
// checkpoints and golden figure its goals and the catalogue ask for, starts the bike clear
// of every prop above the ground, and keeps its finish inside the world. A ride that only
// holds the throttle must finish the first level within its time; the others are reported.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "game/state/GameData.h"
#include "game/world/ContactRules.h"
#include "game/world/ElementStore.h"
#include "game/world/LevelLoader.h"
#include "game/world/WorldResources.h"
#include "game/world/WorldServices.h"
#include "game/world/myElement.h"
#include "tests/game/state/TestSupport.h"
#include "tools/levels/LevelCatalogue.h"
#include "tools/levels/LevelSource.h"
#include "tools/levels/LevelWorld.h"

namespace {

constexpr int kGoalCoins = 2, kGoalPumpkins = 8, kGoalTime = 1, kGoalBackflips = 3, kGoalFrontflips = 4;

struct Level {
  std::int32_t d, n;
  std::string stem() const { return levels::levelStem(d, n); }
  std::int32_t luid() const { return levels::catalogueLuid(d, n); }
};

std::vector<Level> allLevels() {
  std::vector<Level> out;
  for (std::int32_t d = 0; d < 4; ++d)
    for (std::int32_t n = 1; n <= levels::levelCount(d); ++n) out.push_back({d, n});
  return out;
}

bool hasGoal(const level_info& info, int type) {
  for (int g = 0; g < 3; ++g)
    if (info.goal_type[0][g] == type) return true;
  return false;
}

class BuiltInLevels : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists(std::string(RV_RESOURCES_DIR) + "/myResources/Levels/easy_01.dat"))
        << "the build wrote no built-in levels";
    platform::setResourcesDirOverride(RV_RESOURCES_DIR);
    resources.setDataPath(std::string(RV_RESOURCES_DIR) + "/myResources/");
    ASSERT_TRUE(levels::registerElementCatalogue(*gd, resources.dataPath()));
    gd->initLevelGoals();
    gd->initGoldenPellinos();
    world.SetContactListener(&listener);
    gd->setMyWorld(&world);
  }
  void TearDown() override {
    gd->setMyWorld(nullptr);
    platform::setResourcesDirOverride("");
  }

  std::int32_t load(const Level& l, std::int32_t mode) {
    gd->setActual_luid(l.luid());
    gd->setMenu_levels_tab(l.d);
    gd->setPlayer_checkpoints(mode);
    return loadLevel(*gd, services, std::string(RV_RESOURCES_DIR) + "/myResources/Levels/" + l.stem() + ".dat", true,
                     true);
  }

  levels::LevelSource source(const Level& l) {
    std::ifstream in(std::string(RV_LEVEL_SOURCES_DIR) + "/" + l.stem() + ".lvl");
    std::stringstream text;
    text << in.rdbuf();
    levels::LevelSource s;
    std::string error;
    EXPECT_TRUE(levels::parseLevelSource(text.str(), s, error)) << l.stem() << ": " << error;
    return s;
  }

  // Whether a point lies inside a solid that is not the bike.
  bool insideSolid(const b2Vec2& p) {
    for (b2Body* b = world.GetBodyList(); b; b = b->GetNext()) {
      if (b == gd->mainBody() || b == gd->frontWheelBody() || b == gd->backWheelBody() ||
          b == gd->driverCollisionBody() || b == gd->driverPickupBody())
        continue;
      for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
        if (!f->IsSensor() && f->TestPoint(p)) return true;
    }
    return false;
  }
  int countOf(std::int32_t type, std::int32_t texture = -1) {
    int n = 0;
    for (std::int32_t i = 0; i < gd->propCount(); ++i) {
      const auto e = getElement(*gd, i);
      if (e && e->type == type && (texture < 0 || e->texture_id == texture)) ++n;
    }
    return n;
  }
  // Whether the game's figure table names the level: marking a figure found answers only
  // for a level in the table. Every figure is left not found again.
  bool hidesFigure(std::int32_t luid) {
    gd->setGoldenPellino(luid, true);
    const bool named = gd->isGoldenPellinoUnlocked(luid);
    gd->resetGoldenPellinos();
    return named;
  }
  int countTexture(std::int32_t texture) {
    int n = 0;
    for (std::int32_t i = 0; i < gd->propCount(); ++i) {
      const auto e = getElement(*gd, i);
      if (e && e->can_change_texture && e->texture_id == texture) ++n;
    }
    return n;
  }

  TempFolders folders;  // the ghost replays are looked for here
  WorldResources resources;
  WorldServices services{nullptr, &resources};
  std::unique_ptr<GameData> gd = newStore();
  b2World world{b2Vec2(0.0f, 0.0f)};
  myContactListener listener{*gd};
};

TEST_F(BuiltInLevels, EveryLevelLoadsWithItsCatalogueEntryInEveryCheckpointMode) {
  for (const Level& l : allLevels()) {
    SCOPED_TRACE(l.stem());
    const levels::LevelSource src = source(l);
    EXPECT_EQ(src.kind, levels::catalogueKind(l.d, l.n));
    EXPECT_EQ(src.menu, levels::catalogueMenuPosition(l.d, l.n));
    std::int32_t checkpoints[3] = {};
    for (std::int32_t mode = 0; mode < 3; ++mode) {
      ASSERT_EQ(load(l, mode), kLevelLoaded) << "mode " << mode;
      checkpoints[mode] = gd->checkpoint_count();
    }
    EXPECT_EQ(gd->levelName(), levels::catalogueTitle(l.d, l.n));
    EXPECT_EQ(gd->levelDifficulty(), l.d);
    // Some checkpoints in mode 0, more with extra checkpoints, none without, except on the
    // levels that keep theirs in every mode.
    EXPECT_GE(checkpoints[0], 1);
    EXPECT_GT(checkpoints[1], checkpoints[0]);
    const bool keeps = l.luid() == 132 || l.luid() == 303 || l.luid() == 305;
    EXPECT_EQ(checkpoints[2], keeps ? checkpoints[0] : 0);
  }
}

TEST_F(BuiltInLevels, GoalsHaveWhatTheyCountAndTitlesTheirCharacter) {
  for (const Level& l : allLevels()) {
    SCOPED_TRACE(l.stem());
    ASSERT_EQ(load(l, 1), kLevelLoaded);
    const level_info info = gd->getLevelInfo(l.luid());
    if (hasGoal(info, kGoalCoins)) {
      EXPECT_GE(gd->race_all_coins_count(), 5);
    }
    // A pumpkin level is full of them.
    if (hasGoal(info, kGoalPumpkins)) {
      EXPECT_GE(gd->race_all_pumpkins_count(), 8);
    }
    // Flips need kickers: a steep ramp or a tilted plank for every flip pair asked for.
    int flips = 0;
    for (int g = 0; g < 3; ++g)
      if (info.goal_type[0][g] == kGoalBackflips || info.goal_type[0][g] == kGoalFrontflips)
        flips += static_cast<int>(info.goal_value[0][g]);
    if (flips > 0) {
      EXPECT_GE(countOf(47) + countOf(46), (flips + 1) / 2);
    }
    EXPECT_EQ(countOf(kElementGoldenFigure), hidesFigure(l.luid()) ? 1 : 0);
    const std::string title = levels::catalogueTitle(l.d, l.n);
    const bool icy = title.find("ICE") != std::string::npos || title.find("SNOW") != std::string::npos ||
                     title.find("FROZEN") != std::string::npos || title.find("WINTER") != std::string::npos;
    if (icy) {
      EXPECT_EQ(gd->level_theme(), 1);
      EXPECT_GE(countTexture(3), 4);
    }
  }
}

TEST_F(BuiltInLevels, TheBikeStartsClearAboveTheGroundAndTheFinishLiesInTheWorld) {
  for (const Level& l : allLevels()) {
    SCOPED_TRACE(l.stem());
    ASSERT_EQ(load(l, 1), kLevelLoaded);
    EXPECT_GE(gd->level_start().y, 0.9f);
    EXPECT_GT(gd->level_finish().x, gd->level_start().x + 60.0f);
    EXPECT_LT(gd->level_finish().x, 2390.0f);  // the world's wall stands at 2400 m
    EXPECT_GT(gd->level_start().x, -990.0f);
    // No solid prop touches a bike body where it stands.
    for (b2Body* bike : {gd->mainBody(), gd->frontWheelBody(), gd->backWheelBody(), gd->driverCollisionBody()}) {
      ASSERT_NE(bike, nullptr);
      for (b2Fixture* bf = bike->GetFixtureList(); bf; bf = bf->GetNext())
        for (b2Body* b = world.GetBodyList(); b; b = b->GetNext()) {
          if (b == gd->edgeBody() || b == gd->mainBody() || b == gd->frontWheelBody() || b == gd->backWheelBody() ||
              b == gd->driverCollisionBody() || b == gd->driverPickupBody())
            continue;
          for (b2Fixture* pf = b->GetFixtureList(); pf; pf = pf->GetNext()) {
            if (pf->IsSensor()) continue;
            EXPECT_FALSE(b2TestOverlap(bf->GetShape(), 0, pf->GetShape(), 0, bike->GetTransform(), b->GetTransform()))
                << "a prop overlaps the bike at the start";
          }
        }
    }
  }
}

// The first solid a ray meets, and the face's normal there.
class FirstSolid : public b2RayCastCallback {
 public:
  FirstSolid(const GameData& gd, bool staticOnly) : gd_(gd), static_only_(staticOnly) {}
  float ReportFixture(b2Fixture* f, const b2Vec2&, const b2Vec2& normal, float fraction) override {
    const b2Body* b = f->GetBody();
    if (f->IsSensor() || b == gd_.mainBody() || b == gd_.frontWheelBody() || b == gd_.backWheelBody() ||
        b == gd_.driverCollisionBody() || b == gd_.driverPickupBody() ||
        (static_only_ && b->GetType() != b2_staticBody))
      return -1.0f;
    hit = true;
    this->normal = normal;
    return fraction;
  }
  bool hit = false;
  b2Vec2 normal{0.0f, 0.0f};

 private:
  const GameData& gd_;
  bool static_only_;
};

TEST_F(BuiltInLevels, ARestartAtAnyGateLeavesTheBikeAWayOn) {
  // A restart puts the bike just above the gate it last passed. A gate in a jump's pit
  // restarts it facing the landing ramp's wall, one under a raised road or on a prop
  // restarts it inside or under the road: both end the race for anyone who restarts there.
  for (const Level& l : allLevels()) {
    ASSERT_EQ(load(l, 1), kLevelLoaded) << l.stem();
    std::string faults;
    for (std::int32_t i = 0; i < gd->checkpoints_size(); ++i) {
      const GamePoint gate = gd->checkpoints_at(i)->position;
      // Level (x, y) metres is the physics point (y, -x).
      FirstSolid above(*gd, false);
      world.RayCast(&above, b2Vec2(gate.y + 0.05f, -gate.x), b2Vec2(gate.y + 4.0f, -gate.x));
      // A ray starting inside a solid does not see it: the restart spot is tested on its own.
      for (float h : {0.1f, 0.65f, 1.5f}) above.hit = above.hit || insideSolid(b2Vec2(gate.y + h, -gate.x));
      bool walled = false;
      for (float h : {0.3f, 0.9f}) {
        // Loose things ahead (barrels, bombs, tubes) are knocked away; the ground's shape stays.
        FirstSolid ahead(*gd, true);
        world.RayCast(&ahead, b2Vec2(gate.y + h, -gate.x), b2Vec2(gate.y + h, -gate.x - 25.0f));
        // A face looking back along the track, standing upright: a wall, not a ramp's slope.
        walled = walled || (ahead.hit && ahead.normal.y > 0.9f);
      }
      if (above.hit || walled) {
        char line[96];
        std::snprintf(line, sizeof line, " gate %d at %.2f m%s", static_cast<int>(i), static_cast<double>(gate.x),
                      above.hit ? " has something over it" : " faces a wall");
        faults += line;
      }
    }
    EXPECT_TRUE(faults.empty()) << l.stem() << ":" << faults;
  }
}

TEST_F(BuiltInLevels, HazardsThickenAlongEachTabsMenuOrder) {
  // What can end a ride or knock the bike about: barrels, bombs, bomb pumpkins, tubes and
  // the animals and stools.
  auto obstacle = [](std::int32_t type) {
    for (std::int32_t t : {10, 28, 57, 61, 30, 31, 32})
      if (type == t) return true;
    return false;
  };
  for (std::int32_t d = 0; d < 4; ++d) {
    // The second half of a tab's menu has more of them per 100 m, on average, than the first.
    double first = 0, second = 0;
    const std::int32_t count = levels::levelCount(d);
    for (std::int32_t n = 1; n <= count; ++n) {
      const levels::LevelSource s = source({d, n});
      const double n_obstacles = static_cast<double>(
          std::count_if(s.elements.begin(), s.elements.end(), [&](const auto& e) { return obstacle(e.type); }));
      (s.menu < count / 2 ? first : second) += 100.0 * n_obstacles / (s.finish_x - s.start_x);
    }
    EXPECT_GT(second / (count - count / 2), first / (count / 2)) << levels::difficultyName(d);
  }
}

TEST_F(BuiltInLevels, HoldingAccelerateFinishesTheFirstLevelInTime) {
  std::string report;
  int finished = 0;
  for (const Level& l : allLevels()) {
    ASSERT_EQ(load(l, 1), kLevelLoaded) << l.stem();
    const levels::HoldRide ride = levels::rideHoldingAccelerate(*gd, 30 * 180);
    char line[160];
    std::snprintf(line, sizeof line, "%-10s %-22s %-8s %6.1f s  %6.1f / %6.1f m\n", l.stem().c_str(),
                  levels::catalogueTitle(l.d, l.n).c_str(),
                  ride.finished  ? "finished"
                  : ride.crashed ? "crashed"
                                 : "stuck",
                  ride.ticks / 30.0, ride.furthest_x, gd->level_finish().x);
    report += line;
    finished += ride.finished ? 1 : 0;
    if (l.luid() == 1) {
      EXPECT_TRUE(ride.finished) << "BABY I must be finished by holding accelerate";
      const level_info info = gd->getLevelInfo(1);
      EXPECT_EQ(info.goal_type[0][1], kGoalTime);
      EXPECT_LT(ride.ticks * 1000.0f / 30.0f, info.goal_value[0][1]) << "and within its time";
    }
  }
  std::printf("Holding accelerate finishes %d of %zu levels:\n%s", finished, allLevels().size(), report.c_str());
}

}  // namespace
