// The finish: its time, the best times, checkpoint splits and ghost it settles, the cheer
// and the celebration, the goals won as stars, editor levels and the end of a test ride.
#include <filesystem>

#include "game/state/GameStates.h"
#include "game/world/Checkpoints.h"
#include "game/world/ElementStore.h"
#include "game/world/LevelState.h"
#include "game/world/Replay.h"
#include "game/world/ReplayFile.h"
#include "game/world/myElement.h"
#include "tests/game/update/RaceResultsSupport.h"

namespace ridingtest {
namespace {

class FinishLineTest : public RaceResultsFixture {
 protected:
  // The race clock at `frame`, the frame moving forward at `speed` and the finish line
  // just behind the bike, so every body has crossed it.
  bool finishAt(std::int32_t frame, float speed) {
    gd->animator()->setFrame(frame);
    gd->mainBody()->SetLinearVelocity(b2Vec2(0.0f, -speed));
    gd->setLevel_finish({-gd->mainBody()->GetPosition().y - 5.0f, 0.7f});
    return handleFinishLine(*gd, services);
  }
  // A new race on the same level and store: the finish not yet taken.
  void nextRace() {
    gd->setIsFinished(false);
    gd->setControls_enabled(true);
    sound.calls.clear();
  }
  std::int32_t bestTime() { return gd->getActualLevelInfo().best_time[0][0]; }
};

TEST_F(FinishLineTest, TheTimeIsTheClockLessWhatTheSpeedEarns) {
  struct Case {
    std::int32_t frame;
    float speed;
    float ms;
  };
  // Up to one tick is credited at 20 m/s and more; the first tick never goes below 0.
  for (const Case c : {Case{300, 10.0f, 9983.0f}, Case{300, 25.0f, 9966.0f}, Case{300, 20.0f, 9966.0f},
                       Case{300, 0.0f, 10000.0f}, Case{1, 20.0f, 0.0f}, Case{0, 10.0f, 0.0f}}) {
    EXPECT_EQ(raceTimeMs(c.frame, c.speed), c.ms) << c.frame << " " << c.speed;
  }

  EXPECT_TRUE(finishAt(300, 10.0f));
  EXPECT_TRUE(gd->isFinished());
  EXPECT_EQ(gd->race_finished_frame(), 300);
  EXPECT_EQ(gd->race_finished_time(), 9983.0f);
  EXPECT_EQ(bestTime(), 9983);

  restart();
  finishAt(300, 25.0f);
  EXPECT_EQ(gd->race_finished_time(), 9966.0f);
}

TEST_F(FinishLineTest, AnyOneOfTheThreeBodiesCrossingFinishes) {
  using Getter = b2Body* (GameData::*)() const;
  for (const Getter body : {&GameData::mainBody, &GameData::frontWheelBody, &GameData::backWheelBody}) {
    restart();
    // The line 3 m ahead of the bike: nobody has crossed it yet.
    const float line = -gd->mainBody()->GetPosition().y + 3.0f;
    gd->setLevel_finish({line, 0.7f});
    EXPECT_TRUE(handleFinishLine(*gd, services));
    EXPECT_FALSE(gd->isFinished());
    // One body alone just past it (the finish runs along the world's -y axis).
    b2Body* b = ((*gd).*body)();
    b->SetTransform(b2Vec2(b->GetPosition().x, -(line + 0.01f)), b->GetAngle());
    EXPECT_TRUE(handleFinishLine(*gd, services));
    EXPECT_TRUE(gd->isFinished());
  }
}

TEST_F(FinishLineTest, TheFinishStopsTheRaceAndCelebrates) {
  gd->setAcc_down(true);
  gd->setRight_down(true);
  gd->setTotal_times_finished(4);
  finishAt(300, 10.0f);
  EXPECT_TRUE(gd->race_finished());
  EXPECT_FALSE(gd->controls_enabled());
  EXPECT_FALSE(gd->acc_down());
  EXPECT_FALSE(gd->right_down());
  EXPECT_EQ(gd->total_times_finished(), 5);
  EXPECT_EQ(sound.count("finish 0.5"), 1);
  EXPECT_EQ(sound.count("engine-down 1 0.5"), 1);
  // Thirty fireworks, each one also in the replay.
  EXPECT_EQ(gd->replay_particle_size(), 30);
  const replay_particle_frame& first = *gd->replay_particle_at(0);
  EXPECT_EQ(first.texture_id, 94);
  EXPECT_EQ(first.type, 1);
  EXPECT_FLOAT_EQ(first.direction.x, 1.0f);
  EXPECT_FLOAT_EQ(first.direction.z, -0.01532f);
  EXPECT_GE(first.speed, 0.15f);
  EXPECT_LE(first.speed, 0.35f);

  // Once taken, the finish is not taken again.
  sound.calls.clear();
  EXPECT_TRUE(handleFinishLine(*gd, services));
  EXPECT_EQ(gd->total_times_finished(), 5);
  EXPECT_TRUE(sound.calls.empty());
}

TEST_F(FinishLineTest, ANewRecordOrATieIsCheeredASlowerRunIsNot) {
  gd->setRandomSource(scriptedDraws({1}));
  finishAt(300, 0.0f);  // the first finish is a record: 10000
  EXPECT_EQ(voices(), (std::vector<std::string>{"voice 0 27 1.5 0"}));
  // The cheer comes after the ghost was taken: it is the first sound of the replay left.
  ASSERT_EQ(gd->replay_sfx_size(), 1);
  EXPECT_EQ(gd->replay_sfx_at(0)->sfx_id, 27);
  EXPECT_EQ(gd->replay_sfx_at(0)->sfx_volume, 3.0f);

  nextRace();
  finishAt(300, 0.0f);  // a tie
  EXPECT_EQ(voices().size(), 1u);

  nextRace();
  finishAt(330, 0.0f);  // slower
  EXPECT_TRUE(voices().empty());

  // The deeper voices cheer with lines 21 and 22; the sixth rider says nothing.
  nextRace();
  gd->setPlayer_character(4);
  finishAt(200, 0.0f);
  EXPECT_EQ(voices(), (std::vector<std::string>{"voice 4 22 1.5 0"}));
  nextRace();
  gd->setPlayer_character(5);
  finishAt(100, 0.0f);
  EXPECT_TRUE(voices().empty());
}

TEST_F(FinishLineTest, TheFirstFinishKeepsTheCheckpointSplitsASlowerOneDoesNot) {
  editLevel([](level_info& info) { info.checkpoint_count[0] = 2; });
  auto splits = [&] {
    const level_info info = gd->getActualLevelInfo();
    return std::vector<std::int32_t>{info.checkpoint_times[0][0], info.checkpoint_times[0][1]};
  };
  addCheckpointTimeToQueue(*gd, 0, 1000);
  addCheckpointTimeToQueue(*gd, 1, 2000);
  finishAt(300, 0.0f);
  EXPECT_EQ(splits(), (std::vector<std::int32_t>{1000, 2000}));

  nextRace();
  addCheckpointTimeToQueue(*gd, 0, 1500);
  addCheckpointTimeToQueue(*gd, 1, 2500);
  finishAt(330, 0.0f);
  EXPECT_EQ(splits(), (std::vector<std::int32_t>{1000, 2000}));
  EXPECT_EQ(bestTime(), 10000);

  nextRace();
  addCheckpointTimeToQueue(*gd, 0, 900);
  addCheckpointTimeToQueue(*gd, 1, 1900);
  finishAt(270, 0.0f);
  EXPECT_EQ(splits(), (std::vector<std::int32_t>{900, 1900}));
  EXPECT_EQ(bestTime(), 9000);
}

TEST_F(FinishLineTest, TheGhostIsSavedWhenAskedOrWhenTheRunIsAtLeastAsFast) {
  struct Case {
    const char* name;
    bool asked;
    std::int32_t ghostTime;
    bool saved;
  };
  for (const Case c :
       {Case{"no ghost yet", false, kNoTime, true}, Case{"faster", false, 12000, true},
        Case{"as fast", false, 10000, true}, Case{"slower", false, 9000, false}, Case{"asked", true, 9000, true}}) {
    SCOPED_TRACE(c.name);
    restart();
    std::filesystem::remove(replayFilePath(services.resources(), 7));
    log.clear();
    gd->setSave_ghost_replay(c.asked);
    gd->setGhost_replay_time(c.ghostTime);
    addReplayFrame(*gd, 1);
    addReplayFrame(*gd, 2);
    finishAt(300, 0.0f);
    EXPECT_EQ(std::filesystem::exists(replayFilePath(services.resources(), 7)), c.saved);
    EXPECT_EQ(logged("[INFO] Saved replay."), c.saved);
    EXPECT_FALSE(gd->save_ghost_replay() && c.saved);
    EXPECT_EQ(gd->ghost_replay_time(), c.saved ? 10000 : c.ghostTime);
    EXPECT_EQ(gd->replay_ghost_position_size(), c.saved ? 2 : 0);
    EXPECT_EQ(gd->replay_position_size(), c.saved ? 0 : 2);
  }
}

TEST_F(FinishLineTest, AGhostThatCannotBeStoredIsNotTakenEither) {
  // The save folder is a file: the replay cannot be written.
  std::filesystem::remove_all(services.resources().savePath());
  std::filesystem::path folderAsFile = services.resources().savePath();
  folderAsFile = folderAsFile.parent_path();
  {
    std::FILE* f = std::fopen(folderAsFile.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  gd->setGhost_replay_time(kNoTime);
  addReplayFrame(*gd, 1);
  finishAt(300, 0.0f);
  EXPECT_FALSE(logged("[INFO] Saved replay."));
  EXPECT_EQ(gd->ghost_replay_time(), kNoTime);
  EXPECT_EQ(gd->replay_ghost_position_size(), 0);
  EXPECT_EQ(bestTime(), 10000);  // the time itself is kept
}

TEST_F(FinishLineTest, AnEditorLevelOnlyKeepsItsCreatorTime) {
  save_slot_info slot;
  slot.used = true;
  gd->save_slots_append(slot);
  gd->save_slots_append(slot);
  gd->setActual_luid(450);
  gd->setActual_les(1);
  finishAt(300, 10.0f);
  EXPECT_EQ(gd->save_slots_at(1)->creator_best_time, 9983);
  EXPECT_EQ(gd->save_slots_at(0)->creator_best_time, 0);
  EXPECT_EQ(bestTime(), kNoTime);
  EXPECT_FALSE(std::filesystem::exists(replayFilePath(services.resources(), 450)));
  EXPECT_FALSE(gd->save_slots_at(1)->approved);  // only a test ride approves

  nextRace();
  finishAt(330, 0.0f);  // slower: the creator's time stays
  EXPECT_EQ(gd->save_slots_at(1)->creator_best_time, 9983);
  nextRace();
  finishAt(240, 0.0f);
  EXPECT_EQ(gd->save_slots_at(1)->creator_best_time, 8000);
}

// The editor's help says to finish a level once to share it: a ride the editor's TEST button
// started (le_can_edit) approves the edited slot when it reaches the finish, as the sharing
// panel's test ride does; a plain ride of a level does not.
TEST_F(FinishLineTest, TheEditorsTestRideApprovesTheEditedLevelToo) {
  for (const bool fromEditor : {true, false}) {
    SCOPED_TRACE(fromEditor);
    gd->save_slots_clear();
    save_slot_info slot;
    slot.used = true;
    gd->save_slots_append(slot);
    gd->save_slots_append(slot);
    gd->setActual_luid(450);
    gd->setActual_les(1);
    gd->setLe_can_edit(fromEditor);
    nextRace();
    finishAt(300, 10.0f);
    EXPECT_EQ(gd->save_slots_at(1)->approved, fromEditor);
    EXPECT_FALSE(gd->save_slots_at(0)->approved);
  }
}

// Every file number a save slot can have (401 + 0 to 999) is an editor level; the built-in
// levels below and any id past them keep best times.
TEST_F(FinishLineTest, EveryFileNumberOfASlotIsAnEditorLevel) {
  save_slot_info slot;
  slot.used = true;
  slot.creator_best_time = 2147483647;
  gd->save_slots_append(slot);
  gd->setActual_les(0);
  const struct {
    std::int32_t luid;
    bool editor;
  } cases[] = {{399, false}, {400, true}, {401, true}, {499, true}, {500, true}, {1400, true}, {1401, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.luid);
    gd->save_slots_at(0)->creator_best_time = 2147483647;
    gd->setActual_luid(c.luid);
    nextRace();
    finishAt(300, 10.0f);
    EXPECT_EQ(gd->save_slots_at(0)->creator_best_time, c.editor ? 9983 : 2147483647);
    EXPECT_EQ(bestTime(), c.editor ? kNoTime : 9983);
  }
}

TEST_F(FinishLineTest, ATestRideFinishApprovesTheLevelAndReturnsToTheEditor) {
  save_slot_info slot;
  slot.used = true;
  gd->save_slots_append(slot);
  gd->setActual_luid(400);
  gd->setActual_les(0);
  gd->setLe_testing_level(true);
  gd->setLe_prev_cam(2);
  gd->setNew_stars(-1);
  editLevel([](level_info& info) { info.goal_type[0][0] = 6; });
  // The edited level: one element when the ride began, taken away during it.
  auto e = std::make_shared<myElement>();
  e->type = 40;
  addElement(*gd, e);
  saveLevelState(*gd);
  removeElement(*gd, 0);
  ASSERT_EQ(gd->propCount(), 0);
  gd->setGame_frame_count(299);
  gd->animator()->setFrame(300);
  gd->setLevel_finish({-gd->mainBody()->GetPosition().y - 5.0f, 0.7f});

  runRidingTick(*gd, services);

  EXPECT_TRUE(gd->save_slots_at(0)->approved);
  EXPECT_EQ(gd->save_slots_at(0)->creator_best_time, 10000);
  EXPECT_EQ(gd->game_state(), kStateEditorMenu);
  EXPECT_FALSE(gd->le_testing_level());
  EXPECT_TRUE(gd->le_sharing_menu_on());
  EXPECT_EQ(gd->le_cam_type(), 2);
  EXPECT_EQ(gd->le_selected_element(), -1);
  EXPECT_EQ(gd->game_frame_count(), 0);
  EXPECT_EQ(gd->animator()->getFrame(), 0);
  EXPECT_EQ(world->GetBodyCount(), 0);
  EXPECT_EQ(gd->mainBody(), nullptr);
  EXPECT_EQ(gd->frontWheelBody(), nullptr);
  EXPECT_EQ(gd->propCount(), 1);  // the editor's elements as they were
  // No goals, and nothing of the tick after the finish ran.
  EXPECT_EQ(gd->new_stars(), -1);
  EXPECT_EQ(gd->replay_position_size(), 0);
  EXPECT_EQ(sound.count("engine-stop"), 2);
}

TEST_F(FinishLineTest, GoalsOfEachTypeBecomeStars) {
  struct Case {
    const char* name;
    std::int32_t type;
    float value;
    void (*setUp)(GameData&);
    bool won;
  };
  const Case cases[] = {
      {"time, inside", 1, 10000.9f, [](GameData&) {}, true},
      {"time, outside", 1, 9999.0f, [](GameData&) {}, false},
      {"all coins", 2, 0.0f,
       [](GameData& g) {
         g.setRace_all_coins_count(5);
         g.setRace_coins_count(3);
         g.setRace_coins_queued_count(2);
       },
       true},
      {"a coin short", 2, 0.0f,
       [](GameData& g) {
         g.setRace_all_coins_count(5);
         g.setRace_coins_count(4);
       },
       false},
      {"backflips", 3, 2.5f,
       [](GameData& g) {
         g.setRace_backflip_count(1);
         g.setRace_backflip_queued_count(1);
       },
       true},
      {"a backflip short", 3, 3.0f, [](GameData& g) { g.setRace_backflip_count(2); }, false},
      {"frontflips", 4, 1.0f, [](GameData& g) { g.setRace_frontflip_queued_count(1); }, true},
      {"no frontflip", 4, 1.0f, [](GameData&) {}, false},
      {"no retry", 5, 0.0f, [](GameData&) {}, true},
      {"a retry", 5, 0.0f, [](GameData& g) { g.setRace_retry_count(1); }, false},
      {"finish", 6, 0.0f, [](GameData&) {}, true},
      {"an unknown type", 7, 0.0f, [](GameData&) {}, false},
      {"all pumpkins", 8, 0.0f,
       [](GameData& g) {
         g.setRace_all_pumpkins_count(2);
         g.setRace_pumpkins_queued_count(2);
       },
       true},
      {"a pumpkin short", 8, 0.0f, [](GameData& g) { g.setRace_all_pumpkins_count(1); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    gd->setStars_bank(10);
    editLevel([&](level_info& info) {
      info.goal_type[0][1] = c.type;
      info.goal_value[0][1] = c.value;
    });
    c.setUp(*gd);
    finishAt(300, 0.0f);  // 10000 ms
    EXPECT_EQ(gd->new_stars(), c.won ? 1 : 0);
    EXPECT_EQ(gd->stars_bank(), c.won ? 11 : 10);
    EXPECT_EQ(gd->getActualLevelInfo().goal_unlocked[0][1], c.won);
    if (c.won) {
      EXPECT_EQ(gd->new_star1_id(), 1);
    }
  }
}

TEST_F(FinishLineTest, OneFinishCanWinAllThreeGoalsOnce) {
  gd->setPlayer_checkpoints(1);
  gd->setStars_bank(4);
  gd->setStars_unlocked(20);
  editLevel([](level_info& info) {
    info.goal_type[1][0] = 6;
    info.goal_type[1][1] = 1;
    info.goal_value[1][1] = 20000.0f;
    info.goal_type[1][2] = 5;
  });
  finishAt(300, 0.0f);
  EXPECT_EQ(gd->new_stars(), 3);
  EXPECT_EQ(gd->new_star1_id(), 0);
  EXPECT_EQ(gd->new_star2_id(), 1);
  EXPECT_EQ(gd->new_star3_id(), 2);
  EXPECT_EQ(gd->stars_bank(), 7);
  EXPECT_EQ(gd->stars_unlocked(), 23);
  const level_info info = gd->getActualLevelInfo();
  EXPECT_TRUE(info.goal_unlocked[1][0] && info.goal_unlocked[1][1] && info.goal_unlocked[1][2]);
  EXPECT_FALSE(info.goal_unlocked[0][0]);
  EXPECT_EQ(info.best_time[1][0], 10000);  // the record written back holds the new time

  // Won goals are not won again.
  nextRace();
  finishAt(200, 0.0f);
  EXPECT_EQ(gd->new_stars(), 0);
  EXPECT_EQ(gd->stars_bank(), 7);
}

TEST_F(FinishLineTest, AModeOutsideTheRecordsKeepsNothingButStillFinishes) {
  gd->setPlayer_checkpoints(3);
  editLevel([](level_info& info) { info.goal_type[0][0] = 6; });
  finishAt(300, 0.0f);
  EXPECT_TRUE(gd->isFinished());
  EXPECT_EQ(gd->new_stars(), 0);
  EXPECT_TRUE(logged("[ERROR] handleFinishLine: no checkpoint mode 3, the time is not kept"));
  for (int m = 0; m < 3; ++m) EXPECT_EQ(gd->getActualLevelInfo().best_time[m][0], kNoTime);
}

}  // namespace
}  // namespace ridingtest
