// The editor save slots' approval and creator time.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/state/TestSupport.h"

namespace {

TEST(SaveSlotsTest, ApprovalAndItsWithdrawal) {
  auto gd = newStore();
  save_slot_info slot;
  slot.used = true;
  slot.level_uid = "ABC123";
  slot.creator_best_time = 8000;
  gd->save_slots_append(slot);
  gd->setLevelApproved(0, true);
  EXPECT_TRUE(gd->save_slots_at(0)->approved);
  EXPECT_EQ(gd->save_slots_at(0)->level_uid, "ABC123");
  // Not approved: the level must be test-ridden and shared again.
  gd->setLevelApproved(0, false);
  EXPECT_FALSE(gd->save_slots_at(0)->approved);
  EXPECT_EQ(gd->save_slots_at(0)->level_uid, "");
  EXPECT_EQ(gd->save_slots_at(0)->creator_best_time, 2147483647);
}

TEST(SaveSlotsTest, TheCreatorTimeKeepsTheBetterOne) {
  auto gd = newStore();
  gd->save_slots_append(save_slot_info{});
  struct Step {
    float time;
    std::int32_t kept;
  };
  // A stored 0 counts as none; only a strictly better time replaces it, cut to whole ms.
  for (const Step s : {Step{9000.7f, 9000}, Step{9500.0f, 9000}, Step{9000.0f, 9000}, Step{8999.9f, 8999},
                       Step{NAN, 8999}, Step{3.0e9f, 8999}, Step{-5.0f, 8999}}) {
    gd->setSaveSlotCreatorBestTime(0, s.time);
    EXPECT_EQ(gd->save_slots_at(0)->creator_best_time, s.kept) << s.time;
  }
}

TEST(SaveSlotsTest, ASlotNotInUseIsRefusedWithALogLine) {
  auto gd = newStore();
  LogCapture log;
  gd->setLevelApproved(0, true);
  gd->setSaveSlotCreatorBestTime(-1, 100.0f);
  EXPECT_TRUE(log.contains("[ERROR] setLevelApproved: no save slot 0"));
  EXPECT_TRUE(log.contains("[ERROR] setSaveSlotCreatorBestTime: no save slot -1"));
  EXPECT_EQ(gd->save_slots_size(), 0);
}

}  // namespace
