// The save-slot table: its operations, a full table, and file numbers that stay unique.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "editor/SaveSlots.h"
#include "tests/editor/EditorTestSupport.h"

namespace {

using namespace editor;

TEST(SaveSlots, OperationsOfAUsedSlot) {
  auto gd = editorStore();
  openSlot(*gd, 7);
  EXPECT_TRUE(isSlotUsed(*gd, 0));
  EXPECT_EQ(getSaveSlotFileId(*gd, 0), 7);
  setSaveSlotLevelName(*gd, 0, "Dunes");
  EXPECT_EQ(getSaveSlotLevelName(*gd, 0), "Dunes");
  setSaveSlotLevelUid(*gd, 0, "AB3D");
  EXPECT_EQ(getSaveSlotLevelUid(*gd, 0), "AB3D");
  addSaveSlotEditTime(*gd, 0, 1.0f / 30.0f);
  addSaveSlotEditTime(*gd, 0, 1.0f / 30.0f);
  EXPECT_FLOAT_EQ(getSaveSlotEditTime(*gd, 0), 2.0f / 30.0f);
  EXPECT_EQ(getSaveSlotCreatorBestTime(*gd, 0), kNoCreatorBestTime);

  gd->setLevelApproved(0, true);
  gd->setSaveSlotCreatorBestTime(0, 51234.9f);
  EXPECT_TRUE(isLevelApproved(*gd, 0));
  EXPECT_EQ(getSaveSlotCreatorBestTime(*gd, 0), 51234);
  EXPECT_EQ(getSaveSlotLevelUid(*gd, 0), "AB3D");
  gd->setLevelApproved(0, false);
  EXPECT_FALSE(isLevelApproved(*gd, 0));
  EXPECT_EQ(getSaveSlotLevelUid(*gd, 0), "");
  EXPECT_EQ(getSaveSlotCreatorBestTime(*gd, 0), kNoCreatorBestTime);
}

// Whatever a save file put in a slot, its creator time reads as a whole millisecond count
// that goes into an int as it is: what the store counts as no time reads as none.
TEST(SaveSlots, TheCreatorTimeReadsSafelyWhateverTheSaveHeld) {
  struct Case {
    std::int32_t stored;
    std::int32_t read;
  };
  const Case cases[] = {
      {51234, 51234},
      {1, 1},
      {2147483646, 2147483646},
      {kNoCreatorBestTime, kNoCreatorBestTime},
      {0, kNoCreatorBestTime},
      {-1, kNoCreatorBestTime},
      {-2147483647 - 1, kNoCreatorBestTime},
  };
  auto gd = editorStore();
  openSlot(*gd, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    gd->save_slots_at(0)->creator_best_time = c.stored;
    EXPECT_EQ(getSaveSlotCreatorBestTime(*gd, 0), c.read);
  }
  EXPECT_EQ(getSaveSlotCreatorBestTime(*gd, 1), kNoCreatorBestTime);
}

// The edit time a damaged save may hold reads as a count of seconds that goes into an
// int, as sharing sends it; what the editor counted reads as it is.
TEST(SaveSlots, TheEditTimeReadsSafelyWhateverTheSaveHeld) {
  struct Case {
    float stored;
    float read;
  };
  const float inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {12.5f, 12.5f},
      {0.0f, 0.0f},
      {-5.0f, 0.0f},
      {std::nanf(""), 0.0f},
      {inf, 0.0f},
      {-inf, 0.0f},
      {1.0e30f, kLongestEditTime},
      {2147483520.0f, 2147483520.0f},
  };
  auto gd = editorStore();
  openSlot(*gd, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    gd->save_slots_at(0)->time_spent_editing = c.stored;
    const float read = getSaveSlotEditTime(*gd, 0);
    EXPECT_EQ(read, c.read);
    EXPECT_LT(read, 2147483648.0f);  // its whole seconds fit an int
  }
}

TEST(SaveSlots, SlotsOutsideTheTableReadAsUnusedAndChangeNothing) {
  auto gd = editorStore();
  openSlot(*gd, 0);
  for (std::int32_t slot : {-1, 1, 999, 1000, 5000}) {
    SCOPED_TRACE(slot);
    EXPECT_FALSE(isSlotUsed(*gd, slot));
    EXPECT_EQ(getSaveSlotFileId(*gd, slot), -1);
    EXPECT_EQ(getSaveSlotLevelName(*gd, slot), "");
    EXPECT_FALSE(isLevelApproved(*gd, slot));
    EXPECT_FALSE(setSaveSlotFileId(*gd, slot, 3));
    setSaveSlotLevelName(*gd, slot, "x");
    addSaveSlotEditTime(*gd, slot, 1.0f);
    EXPECT_EQ(getSaveSlotEditTime(*gd, slot), 0.0f);
  }
  EXPECT_EQ(gd->save_slots_count(), 1);
}

TEST(SaveSlots, NoTwoSlotsShareAFileNumber) {
  OwnWorldServices own;
  auto gd = editorStore();
  openSlot(*gd, 0);
  openSlot(*gd, 1);
  openSlot(*gd, 3);
  EXPECT_FALSE(setSaveSlotFileId(*gd, 1, 3));
  EXPECT_FALSE(setSaveSlotFileId(*gd, 1, -1));
  EXPECT_EQ(getSaveSlotFileId(*gd, 1), 1);
  EXPECT_TRUE(setSaveSlotFileId(*gd, 1, 1));
  EXPECT_TRUE(setSaveSlotFileId(*gd, 1, 9));

  // A new slot takes the smallest number no slot has: 1 (freed above), then 2, then 4.
  EXPECT_EQ(newSaveSlot(*gd, own.resources), 3);
  EXPECT_EQ(getSaveSlotFileId(*gd, 3), 1);
  EXPECT_EQ(getSaveSlotLevelName(*gd, 3), "level_save_1");
  EXPECT_FALSE(isLevelApproved(*gd, 3));
  EXPECT_EQ(getSaveSlotCreatorBestTime(*gd, 3), kNoCreatorBestTime);
  EXPECT_EQ(newSaveSlot(*gd, own.resources), 4);
  EXPECT_EQ(getSaveSlotFileId(*gd, 4), 2);
  EXPECT_EQ(newSaveSlot(*gd, own.resources), 5);
  EXPECT_EQ(getSaveSlotFileId(*gd, 5), 4);
}

TEST(SaveSlots, AFullTableRefusesNewSlotsAndRemovesWithinItsEntries) {
  OwnWorldServices own;
  auto gd = editorStore();
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(newSaveSlot(*gd, own.resources), i);
  EXPECT_EQ(gd->save_slots_count(), 1000);
  EXPECT_EQ(getSaveSlotFileId(*gd, 999), 999);

  // Full: refused with a message to the player, nothing written past the table.
  EXPECT_EQ(newSaveSlot(*gd, own.resources), -1);
  EXPECT_EQ(gd->save_slots_count(), 1000);
  EXPECT_TRUE(gd->ui_alert_on());
  EXPECT_EQ(gd->ui_alert_title(), "No Free Slot");

  // Removing the last of 1000 reads no entry past the end (the sanitizers would tell).
  gd->removeSaveSlot(999);
  EXPECT_EQ(gd->save_slots_count(), 999);
  EXPECT_FALSE(isSlotUsed(*gd, 999));
  gd->removeSaveSlot(0);
  EXPECT_EQ(gd->save_slots_count(), 998);
  EXPECT_EQ(getSaveSlotFileId(*gd, 0), 1);
  EXPECT_EQ(getSaveSlotFileId(*gd, 997), 998);
  // The freed numbers come back, smallest first.
  EXPECT_EQ(newSaveSlot(*gd, own.resources), 998);
  EXPECT_EQ(getSaveSlotFileId(*gd, 998), 0);

  // A player's limit below the table's is the limit.
  auto small = editorStore();
  small->setLes_max_count(2);
  EXPECT_EQ(newSaveSlot(*small, own.resources), 0);
  EXPECT_EQ(newSaveSlot(*small, own.resources), 1);
  EXPECT_EQ(newSaveSlot(*small, own.resources), -1);
}

TEST(SaveSlots, RemovingClosesTheGap) {
  auto gd = editorStore();
  for (std::int32_t id : {10, 11, 12}) openSlot(*gd, id);
  gd->removeSaveSlot(0);
  EXPECT_EQ(gd->save_slots_count(), 2);
  EXPECT_EQ(getSaveSlotFileId(*gd, 0), 11);
  EXPECT_EQ(getSaveSlotFileId(*gd, 1), 12);
  EXPECT_FALSE(isSlotUsed(*gd, 2));
  gd->removeSaveSlot(1);
  EXPECT_EQ(gd->save_slots_count(), 1);
  EXPECT_FALSE(isSlotUsed(*gd, 1));
}

TEST(SaveSlots, CutTextKeepsWholeCharacters) {
  struct Case {
    std::string text;
    std::size_t bytes;
    std::string cut;
  };
  const Case cases[] = {
      {"", 25, ""},
      {"abc", 2, "ab"},
      {"\xC3\xA4\xC3\xA4", 3, "\xC3\xA4"},
      {"\xE2\x82\xAC\xE2\x82\xAC", 5, "\xE2\x82\xAC"},
      {"a\xED\xA0\x80z", 25, "a"},      // a surrogate is no character
      {"a\xF4\x90\x80\x80z", 25, "a"},  // past the last code point
      {"a\x80z", 25, "a"},              // a lone continuation byte
      {"tab\there\nline", 25, "tab\there\nline"},
      {"del\x7Fx", 25, "del"},
  };
  for (const Case& c : cases) EXPECT_EQ(cutText(c.text, c.bytes), c.cut) << c.text;
}

}  // namespace
