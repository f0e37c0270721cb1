#pragma once
// What the level-finished screen's tests share: star models that record every draw (one
// mesh each, so one draw is one star), a sound that records every effect started, and a
// game state with a level of three goals at a 1280 x 800 screen.
#include <gtest/gtest.h>

#include <initializer_list>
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
#include "screens/StarAward.h"
#include "screens/UiMetrics.h"

struct DrawnStar {
  std::string model;
  xt::Mat4 matrix;
  float opacity;
};

class StarModels final : public OverlayModels {
 public:
  StarModels() {
    for (const char* file : {kGoalWonStarModel, kGoalOpenStarModel, kCounterStarModel}) {
      PodMeshList& list = lists_[file];
      list.geometries.emplace_back();
      list.names.emplace_back("body");
      list.textureNames.emplace_back("star.png");
      list.matrices.emplace_back();
      list.materialFlags.push_back(0);
    }
  }
  std::vector<DrawnStar> stars;
  std::vector<DrawnStar> of(const std::string& model) const {
    std::vector<DrawnStar> out;
    for (const DrawnStar& s : stars)
      if (s.model == model) out.push_back(s);
    return out;
  }

  const PodMeshList* model(const char* fileName) override {
    auto it = lists_.find(fileName ? fileName : "");
    return it == lists_.end() ? nullptr : &it->second;
  }
  const xt::Sprite* meshSprite(const char*) override { return &sprite_; }
  void drawMesh(const PodMeshList& list, std::int32_t, const xt::Sprite*, const xt::Mat4& model,
                float opacity) override {
    for (const auto& [file, l] : lists_)
      if (&l == &list) stars.push_back({file, model, opacity});
  }

 private:
  std::map<std::string, PodMeshList> lists_;
  xt::Sprite sprite_;
};

struct PlayedSound {
  int id;
  float volume;
  bool loop;
  bool operator==(const PlayedSound& o) const { return id == o.id && volume == o.volume && loop == o.loop; }
};

class RecordingSound final : public SoundSink {
 public:
  std::vector<PlayedSound> played;
  int playSfx(int id, float volume, bool loop) override {
    played.push_back({id, volume, loop});
    return 1;
  }
};

inline constexpr float kScreenW = 1280.0f, kScreenH = 800.0f;

// A built-in easy level (1) with three goals in every row, its record stored.
class FinishedScreenFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    gd = std::make_unique<GameData>();
    gd->setScreen_max_x(static_cast<int>(kScreenW));
    gd->setScreen_max_y(static_cast<int>(kScreenH));
    gd->setPolaroid_width(kScreenH * 0.55f * 0.69f);
    initUiMetrics(canvas.metrics(), *gd, 0.0);
    // No pointer anywhere.
    canvas.metrics().pointerFromTop = -1e6f;
    canvas.metrics().pointerFromLeft = -1e6f;
    gd->setActual_luid(1);
    gd->setMenu_levels_tab(0);
    gd->setIsFinished(true);
    gd->setSfx_volume(0.7f);
    info = GameData::freshLevelInfo(1);
    for (int row = 0; row < 3; ++row) {
      info.goal_type[row][0] = 6;  // REACH FINISH
      info.goal_type[row][1] = 3;  // Nx BACKFLIP
      info.goal_value[row][1] = 2.0f;
      info.goal_type[row][2] = 5;  // NO CRASH TILL FINISH
    }
    store();
  }
  void store() { putLevel(info); }
  // Stores a record, appending it when the level has none yet.
  void putLevel(const level_info& record) {
    for (std::int32_t i = 0; i < gd->levels_size(); ++i) {
      if (gd->levels_at(i)->luid == record.luid) {
        *gd->levels_at(i) = record;
        return;
      }
    }
    ASSERT_TRUE(gd->levels_append(record));
  }
  // Goals won in this race, in the order the game found them; the record has them won.
  void winNow(std::initializer_list<int> goals) {
    int n = 0;
    for (int g : goals) {
      info.goal_unlocked[gd->player_checkpoints()][g] = true;
      if (n == 0) gd->setNew_star1_id(g);
      if (n == 1) gd->setNew_star2_id(g);
      if (n == 2) gd->setNew_star3_id(g);
      ++n;
    }
    gd->setNew_stars(n);
    store();
  }

  std::unique_ptr<GameData> gd;
  level_info info;
  RecordingCanvas canvas;
  StarModels models;
  RecordingSound sound;
  StarAwardSoundLatch latch;
};
