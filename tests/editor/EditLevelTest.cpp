// Opening a save slot in the editor: a new level with its gates and a file number of its
// own (a reused number inherits nothing), an existing level read back, the reader's
// failures, and what is refused.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "editor/EditLevel.h"
#include "editor/LevelSave.h"
#include "editor/SaveSlots.h"
#include "game/state/EditorLevels.h"
#include "game/state/GameStates.h"
#include "game/world/Checkpoints.h"
#include "game/world/ReplayFile.h"
#include "platform/PlistFile.h"
#include "tests/editor/EditorTestSupport.h"

namespace {

using platform::PlistValue;

// Each test gets its own temporary folders, world services, log capture and editor store, plus a
// Box2D world attached to the store so that editLevel has a world whose gravity it can set.
// Members are built in declaration order, so `gd` exists when the constructor body runs.
class EditLevelTest : public ::testing::Test {
 protected:
  // A gravity that none of the tests expect, so each gravity check shows that editLevel set it.
  EditLevelTest() : world(b2Vec2(0.0f, -1.0f)) { gd->setMyWorld(&world); }
  // Runs before any member is destroyed, so the store never keeps a pointer to the world after
  // `world` is gone.
  ~EditLevelTest() override { gd->setMyWorld(nullptr); }

  std::string documents(const std::string& name) const { return folders.root + "/Documents/" + name; }
  // A failed read is reported through EXPECT but still returns the empty value, so the caller's
  // own check fails as well and the test goes on.
  PlistValue levelFile(std::int32_t fileId) const {
    PlistValue level;
    EXPECT_EQ(platform::readPlistFile(documents("level_save_" + std::to_string(fileId) + ".dat"), level),
              platform::PlistReadStatus::Ok);
    return level;
  }
  // Only the file's existence matters: the test checks that it gets deleted, not what it contains.
  void touch(const std::string& path) { writeBytes(path, {1, 2, 3}); }

  // Declared first, so it is built before the members that use its paths and destroyed after them.
  TempFolders folders;
  OwnWorldServices own;
  b2World world;
  std::unique_ptr<GameData> gd = editorStore();
  LogCapture log;
};

TEST_F(EditLevelTest, TheFirstFreeSlotGetsANewLevelWrittenAtOnce) {
  gd->setGame_state(kStateUserLevels);
  gd->setLe_cam_type(3);
  gd->setLevel_theme(5);
  gd->setLevelName("old name");
  // Existing slots are numbered from 1 here, so size() + 1 is the first free slot.
  ASSERT_EQ(editor::editLevel(*gd, own.services, gd->save_slots_size() + 1), 0);

  ASSERT_EQ(gd->save_slots_size(), 1);
  const save_slot_info& slot = *gd->save_slots_at(0);
  EXPECT_TRUE(slot.used);
  EXPECT_EQ(slot.save_file_id, 0);
  EXPECT_FALSE(slot.approved);
  // A new slot carries no time by its creator yet, and the level is not approved.
  EXPECT_EQ(slot.creator_best_time, editor::kNoCreatorBestTime);
  // Named "level_save_0" when made; the save then gives it the level's name, which a new
  // level leaves empty until the player names it.
  EXPECT_EQ(slot.level_name, "");
  EXPECT_TRUE(log.contains("new level!"));
  EXPECT_EQ(gd->actual_les(), 0);
  // The level's uid is 401 plus its file number: file 0 gives 401, and file 7 gives 408 in a later
  // test.
  EXPECT_EQ(gd->actual_luid(), 401);

  // The start gate and the finish, 15 m apart.
  ASSERT_EQ(gd->propCount(), 2);
  // Positions are in centimetres: the finish at x 1500 is the 15 m of level_finish, and y 100 is
  // the 1 m of both gates.
  const struct {
    std::int32_t type, userData;
    float x;
  } gates[] = {{7, 4, 0.0f}, {8, 5, 1500.0f}};
  for (std::int32_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const auto e = getElement(*gd, i);
    EXPECT_EQ(e->type, gates[i].type);
    EXPECT_EQ(e->user_data, gates[i].userData);
    EXPECT_EQ(e->translation, (GameVec3{gates[i].x, 100.0f, -2.0f}));
    EXPECT_EQ(e->edge_count, 0);
    EXPECT_EQ(e->name, "le_kind_" + std::to_string(gates[i].type));
  }
  EXPECT_EQ(gd->level_start(), (GamePoint{0.0f, 1.0f}));
  EXPECT_EQ(gd->level_finish(), (GamePoint{15.0f, 1.0f}));

  const PlistValue level = levelFile(0);
  EXPECT_EQ(level.objectForKey("elements_count").intValue(), 2);
  EXPECT_EQ(level.objectForKey("0_type").intValue(), 7);
  EXPECT_EQ(level.objectForKey("1_type").intValue(), 8);
  EXPECT_EQ(level.objectForKey("1_x").floatValue(), 1500.0f);
  // Theme 5 and "old name" were set before the call, but a new level starts from theme 0 with an
  // empty name.
  EXPECT_EQ(level.objectForKey("level_theme").intValue(), 0);
  EXPECT_EQ(level.objectForKey("levelName").stringValue(), "");

  // The editor, at its closest zoom, over a level of normal gravity.
  EXPECT_EQ(gd->game_state(), kStateEditor);
  // Camera type 3, set before the call, is replaced by the editor's closest zoom.
  EXPECT_EQ(gd->le_cam_type(), 1);
  EXPECT_TRUE(gd->show_le_help());
  EXPECT_TRUE(gd->le_can_edit());
  // Theme 0's gravity; the saved theme-5 level in a later test reads back with (-3, 0).
  EXPECT_EQ(world.GetGravity(), b2Vec2(-9.81f, 0.0f));
  EXPECT_EQ(world.GetBodyCount(), 0);
  EXPECT_EQ(gd->checkpoint_count(), 0);
}

// Two calls with 0 make files 0 and 1; removing slot 0 frees number 0, which the next new level
// takes back and must clear of everything that level left.
TEST_F(EditLevelTest, AReusedFileNumberInheritsNothing) {
  ASSERT_EQ(editor::editLevel(*gd, own.services, 0), 0);
  ASSERT_EQ(editor::editLevel(*gd, own.services, 0), 0);
  ASSERT_EQ(gd->save_slots_size(), 2);
  EXPECT_EQ(gd->save_slots_at(0)->save_file_id, 0);
  EXPECT_EQ(gd->save_slots_at(1)->save_file_id, 1);

  // What the level of file number 0 left behind: its archive, thumbnail, a ride's record
  // and its ghost.
  touch(documents("level_save_0.zip"));
  touch(documents("level_save_0.jpg"));
  touch(replayFilePath(own.resources, 401));
  level_info ridden = GameData::freshLevelInfo(401);
  ridden.best_time[0][0] = 4321;
  ridden.goal_type[1][0] = 6;
  gd->setLevelInfo(401, ridden);
  // Slot 1 (file 1) moves to index 0, so the new slot becomes index 1 and actual_les is 1.
  gd->removeSaveSlot(0);

  // Cleared so that the "deleting file" lines checked below can come only from this call.
  log.lines.clear();
  ASSERT_EQ(editor::editLevel(*gd, own.services, gd->save_slots_size() + 1), 0);
  ASSERT_EQ(gd->save_slots_size(), 2);
  EXPECT_EQ(gd->actual_les(), 1);
  EXPECT_EQ(gd->save_slots_at(1)->save_file_id, 0);
  EXPECT_EQ(gd->actual_luid(), 401);
  for (const char* name : {"level_save_0.zip", "level_save_0.jpg"}) {
    EXPECT_FALSE(platform::pathExists(documents(name))) << name;
    EXPECT_TRUE(log.contains("deleting file: " + documents(name))) << name;
  }
  EXPECT_FALSE(platform::pathExists(replayFilePath(own.resources, 401)));
  const level_info fresh = gd->getLevelInfo(401);
  EXPECT_EQ(fresh.best_time[0][0], kNoTime);
  for (std::int32_t mode = 0; mode < 3; ++mode) {
    for (std::int32_t goal = 0; goal < 3; ++goal) EXPECT_EQ(fresh.goal_type[mode][goal], 0);
  }
  // The level file of the new level took the number's place.
  EXPECT_EQ(levelFile(0).objectForKey("elements_count").intValue(), 2);
}

TEST_F(EditLevelTest, AnExistingLevelIsReadWithItsNameGoalsClearedAndGatesInOrder) {
  place(*gd, 7, 0.0f, 100.0f);
  place(*gd, 8, 4000.0f, 100.0f);
  place(*gd, 11, 900.0f, 120.0f, 10.0f);
  place(*gd, 58, 300.0f, 80.0f);
  place(*gd, 41, 600.0f, 50.0f);
  gd->setLevel_theme(5);
  gd->setLevelName("Moon hop");
  openSlot(*gd, 7);
  ASSERT_TRUE(editor::saveLevel(*gd, own.services, false, false).ok());
  // After the save, the slot name, the goal, the level name and the elements are spoiled in
  // memory, so every value checked afterwards can only have come from reading the file.
  editor::setSaveSlotLevelName(*gd, 0, "stale");
  gd->addLevelGoal(0, editorLevelLuid(7), 1, 6, 0.0f);
  gd->setLevelName("");
  clearElements(*gd);

  // Slot number 1 is the slot at index 0, with file 7.
  ASSERT_EQ(editor::editLevel(*gd, own.services, 1), 0);
  EXPECT_EQ(gd->actual_les(), 0);
  EXPECT_EQ(gd->actual_luid(), 408);
  EXPECT_EQ(gd->save_slots_size(), 1);
  EXPECT_EQ(editor::getSaveSlotLevelName(*gd, 0), "Moon hop");
  EXPECT_EQ(gd->propCount(), 5);
  EXPECT_EQ(gd->getLevelInfo(408).goal_type[0][1], 0);
  EXPECT_EQ(world.GetGravity(), b2Vec2(-3.0f, 0.0f));
  // Sorted left to right, whatever order they were placed in.
  ASSERT_EQ(gd->checkpoint_count(), 2);
  // Only kinds 11 and 58 become checkpoints; 58 at x 300 comes before 11 at x 900, although it was
  // placed after it. Positions turn from centimetres into metres by 0.01.
  EXPECT_EQ(getCheckpoint(*gd, 0).type, 58);
  EXPECT_EQ(getCheckpoint(*gd, 0).position, (GamePoint{0.01f * 300.0f, 0.01f * 80.0f}));
  EXPECT_EQ(getCheckpoint(*gd, 1).type, 11);
  EXPECT_EQ(getCheckpoint(*gd, 1).angle, 10.0f);
  EXPECT_EQ(gd->game_state(), kStateEditor);
}

// Garbage gives -1 and a file from a newer editor gives -2. Each round, the game state stays where
// it was, no slot is added and the elements are cleared.
TEST_F(EditLevelTest, ALevelThatDoesNotReadLeavesTheGameWhereItWas) {
  const struct {
    const char* what;
    std::string content;
    std::int32_t code;
  } cases[] = {
      {"garbage", "not a property list", -1},
      {"newer editor",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>level_editor_version</key>"
       "<integer>7</integer></dict></plist>",
       -2},
  };
  openSlot(*gd, 3);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeBytes(documents("level_save_3.dat"), std::vector<std::uint8_t>(c.content.begin(), c.content.end()));
    // Placed anew each round, so the count of 0 shows that this round's failed read cleared it.
    place(*gd, 41, 600.0f, 50.0f);
    gd->setGame_state(kStateUserLevels);
    gd->setActual_les(-1);
    EXPECT_EQ(editor::editLevel(*gd, own.services, 1), c.code);
    EXPECT_EQ(gd->game_state(), kStateUserLevels);
    EXPECT_EQ(gd->actual_les(), 0);
    EXPECT_EQ(gd->propCount(), 0);
    EXPECT_EQ(gd->save_slots_size(), 1);
  }
}

// Neither refusal clears the element placed here or changes the game state.
TEST_F(EditLevelTest, NothingToOpenChangesNothing) {
  gd->setGame_state(kStateUserLevels);
  place(*gd, 41, 600.0f, 50.0f);
  // A slot number past the first free slot.
  EXPECT_EQ(editor::editLevel(*gd, own.services, 3), 0);
  EXPECT_TRUE(log.contains("[ERROR] editLevel: no save slot 3 to open"));
  // Every slot the player may have is taken.
  gd->setLes_max_count(1);
  openSlot(*gd, 0);
  gd->setActual_les(0);
  EXPECT_EQ(editor::editLevel(*gd, own.services, 0), 0);
  EXPECT_TRUE(gd->ui_alert_on());
  EXPECT_EQ(gd->ui_alert_title(), "No Free Slot");
  EXPECT_EQ(gd->save_slots_size(), 1);
  EXPECT_EQ(gd->game_state(), kStateUserLevels);
  EXPECT_EQ(gd->propCount(), 1);
}

// With 205 gates placed at x 0, 100, ..., the first 200 fill the table, ending with i = 199 at
// 19900 cm, and the 5 past it are reported together in one line.
TEST_F(EditLevelTest, GatesPastTheTableAreLeftOutWithOneLine) {
  // A gate taken out of play is no checkpoint.
  place(*gd, 11, 50.0f, 0.0f)->removed = true;
  for (std::int32_t i = 0; i < GameData::checkpoints_capacity + 5; ++i) {
    place(*gd, i % 2 ? 11 : 58, 100.0f * static_cast<float>(i), 0.0f);
  }
  log.lines.clear();
  editor::addCheckpointsOfElements(*gd);
  EXPECT_EQ(gd->checkpoint_count(), GameData::checkpoints_capacity);
  EXPECT_EQ(getCheckpoint(*gd, 199).position.x, 0.01f * 19900.0f);
  std::int32_t errors = 0;
  // rfind at position 0 only matches a prefix, so this counts the lines that begin with "[ERROR]".
  for (const auto& line : log.lines) errors += line.rfind("[ERROR]", 0) == 0 ? 1 : 0;
  EXPECT_EQ(errors, 1);
  EXPECT_TRUE(log.contains("[ERROR] 5 checkpoints left out: a level holds 200"));
}

}  // namespace
