// The menu cases of the game update (difficulty buttons, character panel, level lists),
// the editor's clock and the one-tick start of sharing a level.
#include <cmath>
#include <filesystem>

#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "tests/game/update/MenuFlowTestSupport.h"

namespace ridingtest {
namespace {

class MenuTicksTest : public MenuFlowFixture {
 protected:
  void SetUp() override {
    MenuFlowFixture::SetUp();
    gd->setScreen_max_x(1000);
    gd->setScreen_max_y(1000);  // character cards 350 wide
    gd->setPolaroid_width(200.0f);
  }
};

TEST_F(MenuTicksTest, TheDifficultyButtonsSnapOnOneSideAndGlideOnTheOther) {
  struct Case {
    void (*phase)(GameData&, GameTick&);
    float from;
    float to;
  };
  const Case cases[] = {
      {slideDifficultyButtons, 0.30f, 0.49f},                 // below the main menu's place: at once
      {slideDifficultyButtons, 0.70f, 0.70f - 0.21f / 3.0f},  // above: a third of the way
      {animateLevelList, 1.00f, 0.88f},                       // above the lists' place: at once
      {animateLevelList, 0.40f, 0.40f + 0.48f / 3.0f},        // below: a third of the way
      {slideUserLevelLists, 0.49f, 0.49f + 0.39f / 3.0f},
  };
  for (const Case& c : cases) {
    gd->setLevel_difficulty_buttons_offset(c.from);
    c.phase(*gd, t);
    EXPECT_FLOAT_EQ(gd->level_difficulty_buttons_offset(), c.to) << c.from;
  }
  // Gliding never quite arrives.
  gd->setLevel_difficulty_buttons_offset(0.7f);
  for (int i = 0; i < 10; ++i) slideDifficultyButtons(*gd, t);
  EXPECT_GT(gd->level_difficulty_buttons_offset(), 0.49f);
}

TEST_F(MenuTicksTest, TheCardUnderTheCentreSelectsItsCharacterEvenWhileDragging) {
  gd->setCharacter_menu_on(true);
  gd->setLe_drag_down(true);  // held: no fling or snapping, only the selection
  const float w = 350.0f;
  struct Case {
    float offset;
    std::int32_t character;
  };
  const Case cases[] = {
      {0.5f * w, 5},        {1.5f * w, 1},  {2.5f * w, 4},  {3.5f * w, 3},
      {4.5f * w, 2},        {5.5f * w, 0},  {6.5f * w, 5},                   // past the sixth card: the first again
      {-0.5f * w, 0},       {-1.5f * w, 2}, {-6.5f * w, 0}, {-5.5f * w, 5},  // left of the first: true modulo
      {0.5f * w - 1.0f, 0},                                                  // just before card 0 is card -1
  };
  for (const Case& c : cases) {
    gd->setCharacter_menu_offset(c.offset);
    slideDifficultyButtons(*gd, t);
    EXPECT_EQ(gd->player_character(), c.character) << c.offset;
    EXPECT_EQ(gd->character_menu_offset(), c.offset);
  }
  // A closed panel selects nothing.
  gd->setCharacter_menu_on(false);
  gd->setCharacter_menu_offset(1.5f * w);
  slideDifficultyButtons(*gd, t);
  EXPECT_EQ(gd->player_character(), 0);
}

TEST_F(MenuTicksTest, AFlungCharacterPanelGlidesThenSettlesOnACard) {
  gd->setCharacter_menu_on(true);
  gd->setCharacter_menu_offset(0.0f);
  gd->setDrag_fade(40.0f);
  slideDifficultyButtons(*gd, t);
  EXPECT_FLOAT_EQ(gd->character_menu_offset(), 40.0f);
  EXPECT_FLOAT_EQ(gd->drag_fade(), 40.0f / 1.5f);
  for (int i = 0; i < 200; ++i) slideDifficultyButtons(*gd, t);
  // The fling carried it about 109 on; less than half a card, so it settles back at 0,
  // where the last card (character 0) is under the centre.
  EXPECT_NEAR(gd->character_menu_offset(), 0.0f, 0.1f);
  EXPECT_EQ(gd->player_character(), 0);
}

TEST_F(MenuTicksTest, LevelListsSpringBackPastEitherEnd) {
  gd->setMenu_levels_tab(0);
  // Past the first card: back by a sixth per tick, floored (120 / 1.2 in single precision
  // is just under 100).
  gd->setEasy_level_offset(120.0f);
  animateLevelList(*gd, t);
  EXPECT_FLOAT_EQ(gd->easy_level_offset(), 99.0f);
  // Past the last: 48 levels + none downloaded + 1 card, less the screen.
  const float limit = 49.0f * 200.0f - 1000.0f;
  gd->setEasy_level_offset(-limit - 600.0f);
  animateLevelList(*gd, t);
  EXPECT_FLOAT_EQ(gd->easy_level_offset(), -500.0f - limit);
  // With online levels of that difficulty, they count instead of the downloaded ones.
  gd->online_levels_count[1] = 5;
  gd->setEasy_level_offset(-limit - 600.0f);
  animateLevelList(*gd, t);
  EXPECT_FLOAT_EQ(gd->easy_level_offset(), -limit - 600.0f);  // 5 more cards: still inside

  // A fling moves the tab's list and dies away; a held list does not move.
  gd->setMenu_levels_tab(2);
  gd->setHard_level_offset(-100.0f);
  gd->setDrag_fade(-30.0f);
  animateLevelList(*gd, t);
  EXPECT_FLOAT_EQ(gd->hard_level_offset(), -130.0f);
  EXPECT_FLOAT_EQ(gd->drag_fade(), -20.0f);
  gd->setLe_drag_down(true);
  animateLevelList(*gd, t);
  EXPECT_FLOAT_EQ(gd->hard_level_offset(), -130.0f);
}

TEST_F(MenuTicksTest, TheUnlockAnimationRunsThirtyTicks) {
  gd->setAnimate_level_unlock(true);
  gd->setLevel_unlock_slot_id(7);
  for (int i = 0; i < 30; ++i) animateLevelList(*gd, t);
  EXPECT_TRUE(gd->animate_level_unlock());
  EXPECT_EQ(gd->level_unlock_timer(), 30);
  animateLevelList(*gd, t);
  EXPECT_FALSE(gd->animate_level_unlock());
  EXPECT_EQ(gd->level_unlock_timer(), 0);
  EXPECT_EQ(gd->level_unlock_slot_id(), -1);
}

TEST_F(MenuTicksTest, UserLevelListsSpringBackOnlyOnTheUserTab) {
  gd->setMenu_levels_tab(2);
  gd->setLe_slots_offset(500.0f);
  gd->setDrag_fade(10.0f);
  slideUserLevelLists(*gd, t);
  EXPECT_FLOAT_EQ(gd->le_slots_offset(), 510.0f);
  slideUserLevelLists(*gd, t);
  EXPECT_GT(gd->le_slots_offset(), 510.0f);

  gd->setMenu_levels_tab(4);
  gd->setDrag_fade(0.0f);
  for (int i = 0; i < 10; ++i) gd->save_slots_append(save_slot_info{});
  gd->setLe_slots_offset(600.0f);
  slideUserLevelLists(*gd, t);
  EXPECT_FLOAT_EQ(gd->le_slots_offset(), 499.0f);
  // Ten save slots and nothing downloaded: (10 + 1.1) cards less the screen.
  const float limit = 11.1f * 200.0f - 1000.0f;
  gd->setLe_slots_offset(-limit - 120.0f);
  slideUserLevelLists(*gd, t);
  EXPECT_NEAR(gd->le_slots_offset(), -100.0f - limit, 1.0f);
}

TEST_F(MenuTicksTest, TheEditorCountsEditingTimeOfTheOpenSlot) {
  gd->save_slots_append(save_slot_info{});
  gd->setActual_les(0);
  for (int i = 0; i < 30; ++i) addEditorTime(*gd, t);
  EXPECT_NEAR(gd->save_slots_at(0)->time_spent_editing, 1.0f, 1e-5f);
  gd->setActual_les(5);  // no such slot: nothing to count, nothing written
  addEditorTime(*gd, t);
  EXPECT_EQ(gd->save_slots_size(), 1);
}

TEST_F(MenuTicksTest, SharingSavesWithThumbnailAndArchiveThenUploadsBehindAWaitAlert) {
  save_slot_info slot;
  slot.save_file_id = 17;
  gd->save_slots_append(save_slot_info{});
  gd->save_slots_append(slot);
  gd->setActual_les(1);
  gd->setUpload_fail_count(3);
  gd->setGame_state(kStateSharing);
  shareLevelTick(*gd, t);
  EXPECT_EQ(editor.calls, (std::vector<std::string>{"save 11", "upload 17 1"}));
  EXPECT_TRUE(std::filesystem::exists(GameData::userPrefsPath()));
  EXPECT_EQ(gd->game_state(), kStateEditorMenu);
  EXPECT_TRUE(logged("Uploading level.."));
  EXPECT_EQ(gd->upload_fail_count(), 0);
  EXPECT_EQ(gd->actual_save_slot_id(), 1);
  EXPECT_TRUE(gd->ui_alert_on());
  EXPECT_EQ(gd->ui_alert_title(), "Sharing Level");
  EXPECT_EQ(gd->ui_alert_message(), "Please Wait...");
  EXPECT_EQ(gd->ui_alert_ok_button_title(), "");
  EXPECT_EQ(gd->ui_alert_cancel_button_title(), "");
}

TEST_F(MenuTicksTest, SharingAfterAFailedSaveUploadsNothingAndSaysWhy) {
  save_slot_info slot;
  slot.save_file_id = 17;
  slot.used = true;
  gd->save_slots_append(slot);
  gd->setActual_les(0);
  gd->setGame_state(kStateSharing);
  editor.saveResult = SaveLevelResult{true, true, false};
  shareLevelTick(*gd, t);
  EXPECT_EQ(editor.calls, (std::vector<std::string>{"save 11"}));
  EXPECT_EQ(gd->game_state(), kStateEditorMenu);
  EXPECT_FALSE(logged("Uploading level.."));
  EXPECT_TRUE(gd->ui_alert_on());
  EXPECT_EQ(gd->ui_alert_action(), -1);
  EXPECT_EQ(gd->ui_alert_title(), "Upload Failed");
  EXPECT_EQ(gd->ui_alert_message(), editor.saveResult.cause());
  EXPECT_EQ(gd->ui_alert_ok_button_title(), "OK");
}

}  // namespace
}  // namespace ridingtest
