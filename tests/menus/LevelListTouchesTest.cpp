// The level selection under the pointer: which card a tap means, playing, unlocking with a
// star, the jokers, the downloaded levels, the row's drag and the tabs.
#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/Plist.h"
#include "screens/LevelSelect.h"
#include "tests/menus/TouchTestSupport.h"

using touchtest::TouchScreen;

namespace {

constexpr float kCard = 200.0f;  // polaroid_width
// The row band is 0.25 H .. 0.9 H: on 1024 x 768 a tap at this height is on the cards.
constexpr float kRowY = 400.0f;

// A level list at 1024 x 768 showing `tab`, scrolled so that card k lies under x = 100.
// The progress is a first start's: levels 1, 2, 3 and 29 open, no star won.
void showCard(TouchScreen& t, std::int32_t tab, std::int32_t k) {
  t.gd->resetGameProgress(false);
  t.log.clear();
  t.menuPictures();
  t.gd->setGame_state(kStateLevelSelect);
  t.gd->setPolaroid_width(kCard);
  t.gd->setMenu_levels_tab(tab);
  setLevelTabOffset(*t.gd, tab, -static_cast<float>(k - 1) * kCard);
}

void winAllStars(GameData& gd, std::int32_t luid, std::int32_t won = 3) {
  level_info info = gd.getLevelInfo(luid);
  for (std::int32_t g = 0; g < 3; ++g) info.goal_unlocked[0][g] = g < won;
  gd.setLevelInfo(luid, info);
}

void unlock(GameData& gd, std::int32_t luid) { gd.unlockLevel(luid); }

enum class Outcome { Plays, Unlocks, Alert, Online, Nothing };

struct CardCase {
  const char* what;
  std::int32_t tab, card, bank;
  void (*setup)(GameData&);
  Outcome outcome;
  std::int32_t luid;  // the level played or unlocked
  const char* title;  // the alert's title
};

const CardCase kCardCases[] = {
    {"easy card 18 is the joker level 7: all stars of the 17 cards before it open it", 0, 18, 0,
     [](GameData& gd) {
       for (std::int32_t p = 0; p < 17; ++p) winAllStars(gd, levelMenuOrder(0)[p]);
     },
     Outcome::Plays, 7, nullptr},
    {"the joker with one star short, and stars in the bank", 0, 18, 5,
     [](GameData& gd) {
       for (std::int32_t l : {1, 2, 3, 29, 44}) winAllStars(gd, l);
       winAllStars(gd, 30, 2);
     },
     Outcome::Alert, 0, "Joker Card"},
    {"the joker's rule counts the levels ahead of level 7, not of card 18", 0, 18, 0,
     [](GameData& gd) {
       for (std::int32_t l : {1, 2, 3, 29, 44}) winAllStars(gd, l);
       for (std::int32_t l : {40, 5, 6, 27}) winAllStars(gd, l);
     },
     Outcome::Alert, 0, "Joker Card"},
    {"extreme card 1 is level 4", 3, 1, 0, [](GameData& gd) { unlock(gd, 304); }, Outcome::Plays, 304, nullptr},
    {"hard card 3 is level 28", 2, 3, 0, [](GameData& gd) { unlock(gd, 228); }, Outcome::Plays, 228, nullptr},
    {"a locked level with one star in the bank", 0, 7, 1, [](GameData&) {}, Outcome::Unlocks, 40, nullptr},
    {"a locked level with no star", 0, 7, 0, [](GameData&) {}, Outcome::Alert, 0, "Can't unlock level"},
    {"the first card after the built-in ones is the first downloaded level", 0, 49, 0,
     [](GameData& gd) {
       gd.addLevelToDownloadedList(platform::PlistValue::dictionary({{"difficulty", platform::PlistValue::integer(0)},
                                                                     {"id", platform::PlistValue::integer(4321)},
                                                                     {"ids", platform::PlistValue::string("QX7A")}}));
     },
     Outcome::Online, 4321, nullptr},
    {"a card past the downloaded levels", 0, 50, 0, [](GameData&) {}, Outcome::Nothing, 0, nullptr},
    {"left of the first card", 0, 0, 3, [](GameData&) {}, Outcome::Nothing, 0, nullptr},
};

}  // namespace

TEST(LevelListTouches, TapOnACard) {
  for (const CardCase& c : kCardCases) {
    SCOPED_TRACE(c.what);
    TouchScreen t;
    showCard(t, c.tab, c.card);
    t.gd->setStars_bank(c.bank);
    c.setup(*t.gd);
    t.tap(100, kRowY);

    EXPECT_EQ(t.gd->fade_in() && t.gd->fade_function() == 2, c.outcome == Outcome::Plays);
    // A downloaded level not on disk yet is fetched behind the wait box (or, with no way
    // for an answer to come back, the player is told so).
    EXPECT_EQ(t.gd->ui_alert_on(), c.outcome == Outcome::Alert || c.outcome == Outcome::Online);
    EXPECT_EQ(t.sound.count("sfx 57"), c.outcome == Outcome::Unlocks ? 1 : 0);
    EXPECT_EQ(t.gd->stars_bank(), c.outcome == Outcome::Unlocks ? c.bank - 1 : c.bank);
    EXPECT_EQ(std::filesystem::exists(GameData::userPrefsPath()), c.outcome == Outcome::Unlocks);
    EXPECT_EQ(t.gd->game_state(), kStateLevelSelect);
    switch (c.outcome) {
      case Outcome::Plays:
        EXPECT_EQ(t.gd->actual_luid(), c.luid);
        EXPECT_EQ(t.gd->menu_levels_slot_orderd(), c.card);
        EXPECT_TRUE(t.gd->getLevelInfo(c.luid).unlocked);
        EXPECT_NE(t.gd->loadlevel_a_file_path(), "");
        EXPECT_FALSE(t.gd->actual_level_name().empty());
        break;
      case Outcome::Unlocks:
        EXPECT_EQ(t.gd->actual_luid(), c.luid);
        EXPECT_TRUE(t.gd->getLevelInfo(c.luid).unlocked);
        EXPECT_TRUE(t.gd->animate_level_unlock());
        EXPECT_EQ(t.gd->level_unlock_slot_id(), c.card);
        break;
      case Outcome::Alert:
        EXPECT_EQ(t.gd->ui_alert_title(), c.title);
        EXPECT_EQ(t.gd->ui_alert_ok_button_title(), "OK");
        EXPECT_EQ(t.gd->ui_alert_cancel_button_title(), "");
        EXPECT_EQ(t.gd->ui_alert_action(), -1);
        EXPECT_FALSE(t.gd->getLevelInfo(7).unlocked);
        EXPECT_FALSE(t.gd->getLevelInfo(40).unlocked);
        break;
      case Outcome::Online:
        EXPECT_EQ(t.gd->online_id(), c.luid);
        EXPECT_EQ(t.gd->online_ids(), "QX7A");
        EXPECT_TRUE(t.logged("play online level"));
        break;
      case Outcome::Nothing:
        EXPECT_FALSE(t.logged("play online level"));
        break;
    }
    EXPECT_EQ(t.errorLines(), 0);
  }
}

// Each tab's joker levels, shown and tapped with the same progress: a card drawn uncovered
// must open under a tap, and a card still showing its percentage must refuse, whatever the
// bank holds. The levels numbered below a joker are fewer than the cards before it: their
// stars alone leave it covered, and so closed.
TEST(LevelListTouches, JokerCardOpensExactlyWhenItIsDrawnUncovered) {
  struct Joker {
    std::int32_t tab, level;
  };
  const Joker jokers[] = {{0, 7}, {0, 14}, {1, 7}, {1, 15}, {2, 6}, {2, 12}, {3, 3}};
  enum class Stars { AllCardsBefore, AllButOneBefore, LevelsNumberedBelow };
  const Stars kinds[] = {Stars::AllCardsBefore, Stars::AllButOneBefore, Stars::LevelsNumberedBelow};
  for (const Joker& j : jokers) {
    const std::int32_t* order = levelMenuOrder(j.tab);
    const std::int32_t count = levelCountOfDifficulty(j.tab);
    const std::int32_t position = static_cast<std::int32_t>(std::find(order, order + count, j.level) - order);
    ASSERT_LT(position, count);
    const std::int32_t luid = 100 * j.tab + j.level;
    ASSERT_TRUE(isSpecialLevel(luid, j.tab));
    for (const Stars kind : kinds) {
      SCOPED_TRACE(testing::Message() << "tab " << j.tab << " level " << j.level << " at card " << position + 1
                                      << " stars " << static_cast<int>(kind));
      TouchScreen t;
      showCard(t, j.tab, position + 1);
      t.gd->setStars_bank(3);
      switch (kind) {
        case Stars::AllCardsBefore:
          for (std::int32_t p = 0; p < position; ++p) winAllStars(*t.gd, 100 * j.tab + order[p]);
          break;
        case Stars::AllButOneBefore:
          for (std::int32_t p = 0; p < position; ++p) winAllStars(*t.gd, 100 * j.tab + order[p], p == 0 ? 2 : 3);
          break;
        case Stars::LevelsNumberedBelow:
          ASSERT_LT(j.level - 1, position);
          for (std::int32_t p = 0; p < j.level - 1; ++p) winAllStars(*t.gd, 100 * j.tab + order[p]);
          break;
      }
      const LevelCard shown = levelCard(*t.gd, levelSelectRow(*t.gd), position);
      ASSERT_EQ(shown.level, j.level);
      const bool uncovered = kind == Stars::AllCardsBefore;
      EXPECT_EQ(shown.percentHidden, !uncovered);
      EXPECT_EQ(shown.locked, !uncovered);

      t.tap(100, kRowY);
      EXPECT_EQ(t.gd->getLevelInfo(luid).unlocked, uncovered);
      EXPECT_EQ(t.gd->fade_in() && t.gd->fade_function() == 2, uncovered);
      EXPECT_EQ(t.gd->actual_luid() == luid, uncovered);
      EXPECT_EQ(t.gd->ui_alert_on(), !uncovered);
      if (!uncovered) {
        EXPECT_EQ(t.gd->ui_alert_title(), "Joker Card");
      }
      EXPECT_EQ(t.gd->stars_bank(), 3);  // a joker is never bought with a star
      EXPECT_EQ(t.errorLines(), 0);
    }
  }
}

// A joker opened before (by the stars of an older rule, or any other way) keeps what its
// stored flag says: shown uncovered and opened by a tap with no star won.
TEST(LevelListTouches, JokerOpenedOnceStaysUncovered) {
  TouchScreen t;
  showCard(t, 3, 10);
  t.gd->unlockLevel(303);
  const LevelCard shown = levelCard(*t.gd, levelSelectRow(*t.gd), 9);
  EXPECT_FALSE(shown.percentHidden);
  EXPECT_FALSE(shown.locked);
  t.tap(100, kRowY);
  EXPECT_EQ(t.gd->actual_luid(), 303);
  EXPECT_FALSE(t.gd->ui_alert_on());
}

TEST(LevelListTouches, UnlockedLevelPlaysOnTheNextTap) {
  TouchScreen t;
  showCard(t, 0, 7);
  t.gd->setStars_bank(1);
  t.tap(100, kRowY);
  ASSERT_TRUE(t.gd->getLevelInfo(40).unlocked);
  EXPECT_FALSE(t.gd->fade_in());
  t.tap(100, kRowY);
  EXPECT_TRUE(t.gd->fade_in());
  EXPECT_EQ(t.gd->actual_luid(), 40);
}

// The row's drag: how far it moves, when a press is still a tap, when a glide eats the tap.
TEST(LevelListTouches, DragRules) {
  struct Case {
    const char* what;
    float pressX, moveX, releaseX;
    float glide;   // drag_fade left before the release
    float offset;  // the easy row's offset after it
    bool taps;
  };
  const Case cases[] = {
      {"a still press taps", 100, 100, 100, 0.0f, -1200.0f, true},
      {"a wobble of ten units is still a tap", 100, 110, 105, 0.0f, -1195.0f, true},
      {"eleven units make it a drag for good, even back where it began", 100, 111, 100, 0.0f, -1200.0f, false},
      {"a long drag moves the row by the pointer's way", 300, 120, 120, 0.0f, -1380.0f, false},
      {"a row still gliding is not tapped", 100, 100, 100, 0.5f, -1200.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TouchScreen t;
    showCard(t, 0, 7);  // offset -1200: level 40's card under x = 100
    t.gd->setStars_bank(1);
    t.press(c.pressX, kRowY);
    EXPECT_TRUE(t.gd->le_drag_down());
    t.move(c.moveX, kRowY);
    t.move(c.releaseX, kRowY);
    t.move(c.releaseX, kRowY);  // held still for a tick: no glide left
    if (c.glide != 0.0f) t.gd->setDrag_fade(c.glide);
    t.release(c.releaseX, kRowY);
    EXPECT_FLOAT_EQ(t.gd->easy_level_offset(), c.offset);
    EXPECT_FALSE(t.gd->le_drag_down());
    EXPECT_EQ(t.gd->animate_level_unlock(), c.taps);
  }
}

TEST(LevelListTouches, TabsKeepTheirOwnOffsetAndIgnoreADragEndingOnThem) {
  TouchScreen t;
  showCard(t, 0, 7);
  t.gd->setMedium_level_offset(-400.0f);
  // The medium tab, standing on the bottom edge, second of the four.
  const float mediumX = 350, tabY = 80;
  t.tap(mediumX, tabY);
  EXPECT_EQ(t.gd->menu_levels_tab(), 1);
  EXPECT_FLOAT_EQ(t.gd->easy_level_offset(), -1200.0f);
  EXPECT_FLOAT_EQ(t.gd->medium_level_offset(), -400.0f);
  EXPECT_EQ(t.sound.calls, (std::vector<std::string>{"press 0.5", "release 0.5"}));

  // A drag of the row let go over the easy tab stays on medium.
  t.press(500, kRowY);
  t.move(100, 100);
  t.release(100, 100);
  EXPECT_EQ(t.gd->menu_levels_tab(), 1);
  EXPECT_FLOAT_EQ(t.gd->medium_level_offset(), -800.0f);
}

// On the game's window the row's band reaches down to 0.15 H, over the tabs' labels: a tap on
// a label (a fifth of a card below its top) is the tab's, on the level list and on the user
// levels alike, and between the cards and the tabs nothing is tapped. No level starts and
// no star is spent, wherever the row stands.
TEST(LevelListTouches, TabLabelsOverTheRowsBandAnswerAsTheirTabs) {
  // At 1280 x 800: the tabs' middles, their labels' height, and the gap under the cards.
  const float tabX[5] = {250, 470, 688, 905, 1086};
  const float labelY = 128, gapY = 190;
  for (const std::int32_t from : {kStateLevelSelect, kStateUserLevels}) {
    for (std::int32_t tab = 0; tab < 5; ++tab) {
      for (const std::int32_t card : {1, 5, 7}) {
        SCOPED_TRACE(std::to_string(from) + " tab " + std::to_string(tab) + " card " + std::to_string(card));
        TouchScreen t(1280, 800);
        showCard(t, 3 - tab % 2, card);  // extreme or hard, their locked cards over the band
        t.gd->setGame_state(from);
        t.gd->setIPad(true);
        t.gd->setStars_bank(3);
        t.gd->setLevel_difficulty_buttons_offset(0.88f);
        t.gd->setPolaroid_width(800.0f * 0.55f * 0.69f);
        const std::int32_t before = t.gd->menu_levels_tab();
        t.tap(tabX[tab], gapY);
        EXPECT_EQ(t.gd->game_state(), from);
        EXPECT_EQ(t.gd->menu_levels_tab(), before);
        t.tap(tabX[tab], labelY);
        if (tab < 4) {
          EXPECT_EQ(t.gd->game_state(), kStateLevelSelect);
          EXPECT_EQ(t.gd->menu_levels_tab(), tab);
        } else {
          EXPECT_EQ(t.gd->game_state(), kStateUserLevels);
        }
        EXPECT_EQ(t.gd->stars_bank(), 3);
        EXPECT_EQ(t.gd->level_slot_clicks(), 0);
        EXPECT_FALSE(t.gd->fade_in());
        EXPECT_FALSE(t.gd->ui_alert_on());
      }
    }
  }
}

TEST(LevelListTouches, BackAndUserLevelsTabLeaveTheList) {
  {
    TouchScreen t;
    showCard(t, 2, 1);
    t.gd->setMenu_pod_center({3.0f, 4.0f});
    t.tap(60, 700);  // the back button in the top-left corner
    EXPECT_EQ(t.gd->game_state(), kStateMainMenu);
    EXPECT_EQ(t.gd->le_cam_pos(), (GamePoint{3.0f, 4.0f}));
    EXPECT_FALSE(t.gd->ui_alert_on());
  }
  {
    TouchScreen t;
    showCard(t, 2, 1);
    t.gd->setActual_les(3);
    t.tap(950, 80);  // the editor card at the bar's right end
    EXPECT_EQ(t.gd->game_state(), kStateUserLevels);
    EXPECT_EQ(t.gd->menu_levels_tab(), 4);
    EXPECT_EQ(t.gd->actual_les(), 0);
    EXPECT_TRUE(t.gd->le_can_edit());
  }
}

// No ghost taps: a press made under an alert, on another screen, or while the list fades
// away to a level, presses nothing of the list.
TEST(LevelListTouches, NoGhostTaps) {
  {
    TouchScreen t;
    showCard(t, 0, 7);
    t.gd->setStars_bank(2);
    t.openAlert("OK", "", -1);
    t.press(100, kRowY);
    t.gd->setUi_alert_on(false);  // its owner closes it under the held pointer
    t.release(100, kRowY);
    EXPECT_FALSE(t.gd->getLevelInfo(40).unlocked);
    EXPECT_EQ(t.gd->stars_bank(), 2);
  }
  {
    TouchScreen t;
    showCard(t, 0, 7);
    t.gd->setStars_bank(2);
    t.gd->setGame_state(kStateMainMenu);
    t.press(100, kRowY);
    t.gd->setGame_state(kStateLevelSelect);
    t.release(100, kRowY);
    EXPECT_FALSE(t.gd->getLevelInfo(40).unlocked);
  }
  {
    TouchScreen t;
    showCard(t, 0, 1);
    t.gd->setStars_bank(2);
    unlock(*t.gd, 1);
    t.tap(100, kRowY);  // level 1 starts: the list fades away
    ASSERT_TRUE(t.gd->fade_in());
    setLevelTabOffset(*t.gd, 0, -1200.0f);
    t.tap(100, kRowY);  // level 40's card, before the fade has covered the list
    EXPECT_FALSE(t.gd->getLevelInfo(40).unlocked);
    EXPECT_EQ(t.gd->actual_luid(), 1);
    EXPECT_EQ(t.gd->stars_bank(), 2);
  }
}
