#pragma once
// A riding world for the tests of the finish, the checkpoints and the flips: the bike on
// flat ground, level 7 of no list, checkpoint mode 0, its saves in a folder of its own and
// the rider's remembered lines forgotten.
#include <box2d/box2d.h>

#include <cstdint>
#include <string>

#include "game/state/GameStates.h"
#include "game/update/RaceResults.h"
#include "game/world/Animations.h"
#include "game/world/HudMessages.h"
#include "game/world/WorldResources.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "tests/TempFolder.h"
#include "tests/game/update/RidingTestSupport.h"
#include "xt/base/Log.h"

namespace ridingtest {

class RaceResultsFixture : public RidingFixture {
 protected:
  void SetUp() override {
    RidingFixture::SetUp();
    platform::setApplicationSupportDirOverride(folder.path() + "/support");
    EXPECT_TRUE(platform::makeDirectories(services.resources().savePath()));
    setGameLogSink([this](const std::string& line) { log.push_back(line); });
    prepare();
  }
  void TearDown() override {
    setGameLogSink(nullptr);
    platform::setApplicationSupportDirOverride("");
    RidingFixture::TearDown();
  }

  // The bike on the ground and the race under way.
  void prepare() {
    buildGroundAndBike();
    gd->setActual_luid(7);
    gd->setPlayer_checkpoints(0);
    gd->setPlayer_character(0);
    gd->setGame_state(kStateRiding);
    gd->setControls_enabled(true);
  }
  // A new world with the bike where it started.
  void restart() {
    reset(b2Vec2(-9.81f, 0.0f));
    prepare();
  }

  // The level's record, changed by `edit` and stored back.
  template <typename Edit>
  void editLevel(Edit edit) {
    level_info info = gd->getActualLevelInfo();
    edit(info);
    gd->setActualLevelInfo(info);
  }

  // The live bubble of that type; null when none.
  const bubble* findBubble(std::int32_t type) {
    for (std::int32_t i = 0; i < 100; ++i) {
      found = getBubble(*gd, i);
      if (found.active && found.type == type) return &found;
    }
    return nullptr;
  }
  bool logged(const std::string& line) const {
    for (const auto& l : log)
      if (l == line) return true;
    return false;
  }
  std::vector<std::string> voices() const {
    std::vector<std::string> v;
    for (const auto& c : sound.calls)
      if (c.rfind("voice", 0) == 0) v.push_back(c);
    return v;
  }

  TempFolder folder{"race"};
  std::vector<std::string> log;
  bubble found;
};

}  // namespace ridingtest
