// The editor's level menu and the player's own levels under the pointer: the rectangles at
// 1024 x 768, the level codes and their refusals, the card a tap means, deleting, copying,
// theme and difficulty, sharing's steps.
#include <box2d/box2d.h>

#include <filesystem>
#include <string>
#include <vector>

#include "editor/LevelSave.h"
#include "editor/SaveSlots.h"
#include "game/state/KeyRefusals.h"
#include "game/state/LevelCode.h"
#include "menus/LevelMenuTouches.h"
#include "platform/MainQueue.h"
#include "platform/Paths.h"
#include "platform/Plist.h"
#include "platform/PlistFile.h"
#include "sharing/EditorStore.h"
#include "tests/TempFolder.h"
#include "tests/menus/TouchTestSupport.h"
#include "tests/platform/FakeGameService.h"

using touchtest::TouchScreen;

namespace {

// The level file of file number `fileId`, read back.
platform::PlistValue savedLevel(std::int32_t fileId) {
  platform::PlistValue level;
  EXPECT_EQ(platform::readPlistFile(editor::levelSavePath(fileId, "dat"), level), platform::PlistReadStatus::Ok);
  return level;
}

constexpr float kCard = 200.0f;  // polaroid_width

// The pictures of these screens at sizes of their own, as a loaded atlas would answer.
void levelPictures(TouchScreen& t) {
  t.menuPictures();
  auto& s = t.shell.sizes;
  s["Level-Editor-LevelName-InputArea.png"] = {400.0f, 60.0f};
  const float themeWidths[6] = {110.0f, 120.0f, 100.0f, 115.0f, 105.0f, 125.0f};
  for (std::size_t k = 0; k < 6; ++k) s[kThemeIcons[k]] = {themeWidths[k], 100.0f};
  for (const char* d : kDifficultyIcons) s[d] = {90.0f, 90.0f};
  s["Button-Blue-Thick.png"] = {300.0f, 80.0f};
  s["Button-Blue-Thin.png"] = {300.0f, 50.0f};
  s["Button-Create.tga"] = {180.0f, 70.0f};
  s["Button-Download.tga"] = {180.0f, 70.0f};
  s["le_icon_delete2.png"] = {40.0f, 40.0f};
  s["le_icon_edit.png"] = {40.0f, 40.0f};
  s["Menu-Item-Download.tga"] = {220.0f, 80.0f};
}

UiMetrics metrics1024() {
  UiMetrics m;
  m.screenWidth = 1024.0f;
  m.screenHeight = 768.0f;
  m.uiScale = 1.0f;
  m.baseFontSize = 0.06f * 768.0f;
  m.cardWidth = kCard / 0.69f;
  return m;
}

class ShellSizes final : public SpriteSizes {
 public:
  explicit ShellSizes(TouchScreen& t) : t_(t) {}
  OverlaySize spriteSize(const char* name) override {
    OverlaySize size;
    t_.shell.spriteSize(name, size.w, size.h);
    return size;
  }

 private:
  TouchScreen& t_;
};

// The middle of a rectangle, as a pointer position.
struct Spot {
  float x, y;
};
Spot middle(const OverlayRect& r) { return {r.x + 0.5f * r.w, r.y - 0.5f * r.h}; }

void tapOn(TouchScreen& t, const OverlayRect& r) {
  const Spot p = middle(r);
  t.tap(p.x, p.y);
}

// A level menu over the edited level of slot 0 (file number 3), with the real editor store.
struct LevelMenu {
  explicit LevelMenu(const char* name = "Hill climb") {
    levelPictures(t);
    t.tick.services.editor = &store;
    t.gd->setLes_max_count(1000);
    t.gd->setPolaroid_width(kCard);
    save_slot_info slot;
    slot.used = true;
    slot.save_file_id = 3;
    slot.level_name = name;
    slot.creator_best_time = editor::kNoCreatorBestTime;
    t.gd->save_slots_append(slot);
    t.gd->setActual_les(0);
    t.gd->setLevelName(name);
    t.gd->setActual_level_name(name);
    t.gd->setGame_state(kStateEditorMenu);
  }
  LevelMenuLayout layout() {
    ShellSizes sizes(t);
    return levelMenuLayout(*t.gd, metrics1024(), sizes);
  }
  TouchScreen t;
  sharing::EditorStore store;
};

}  // namespace

// ---- Level codes --------------------------------------------------------------------------------

TEST(LevelCodes, TypedCodeTable) {
  struct Case {
    const char* typed;
    std::int32_t id;  // -1: refused
    const char* refusal;
  };
  const char* kLength = "Level code must be four characters long.";
  const char* kAlphabet = "Level codes use the letters a to z without l and the digits 2 to 9.";
  const Case cases[] = {
      {"abcd", 1158, nullptr},
      {"aaab", 1, nullptr},
      {"aaaa", 0, nullptr},
      {"9999", 1185920, nullptr},
      {"WXYZ", 779418, nullptr},
      {"abc", -1, kLength},
      {"abcde", -1, kLength},
      {"", -1, kLength},
      {"ab0d", -1, kAlphabet},
      {"a1cd", -1, kAlphabet},
      {"abld", -1, kAlphabet},
      {"ab d", -1, kAlphabet},
      {"ab-d", -1, kAlphabet},
      {"\xc3\xa9"
       "ab",
       -1, kAlphabet},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const TypedCode typed = readTypedLevelCode(c.typed);
    if (c.id >= 0) {
      ASSERT_TRUE(typed.id.has_value());
      EXPECT_EQ(*typed.id, c.id);
      EXPECT_EQ(typed.refusal, "");
    } else {
      EXPECT_FALSE(typed.id.has_value());
      EXPECT_EQ(typed.refusal, c.refusal);
    }
  }
}

// The code panel's download button, with the code as typed: capitals are taken, a wrong
// code alerts and keeps the panel for another try, a good one fetches the level.
TEST(LevelCodes, DownloadButtonTakesOrRefuses) {
  struct Case {
    const char* typed;
    std::int32_t id;  // -1: refused
  };
  // "WXYZ" and "zYxZ" hold the capitals at the end of the alphabet, "AB0Z" a capital in a
  // refused code: each is stored back in lower case all the same.
  const Case cases[] = {{"ABCD", 1158}, {"aaab", 1},   {"9999", 1185920}, {"WXYZ", 779418}, {"zYxZ", 888285},
                        {"abc", -1},    {"abcde", -1}, {"ab0d", -1},      {"l234", -1},     {"AB0Z", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    TouchScreen t;
    levelPictures(t);
    t.gd->setPolaroid_width(kCard);
    t.gd->setGame_state(kStateUserLevels);
    t.gd->setLe_download_menu_on(true);
    t.gd->setLevelCodeDownload(c.typed);
    ShellSizes sizes(t);
    tapOn(t, userLevelPanels(*t.gd, metrics1024(), sizes).codeOk.area);

    EXPECT_EQ(t.sound.count("release"), 1);
    if (c.id >= 0) {
      // The level is fetched behind the wait box (or, with no way for an answer to come
      // back, the player is told so).
      EXPECT_TRUE(t.gd->ui_alert_on());
      EXPECT_EQ(t.gd->online_id(), c.id);
      EXPECT_EQ(t.gd->online_unofficial_level(), 1);
      EXPECT_FALSE(t.gd->online_edit());
      EXPECT_TRUE(t.logged("play online level"));
      EXPECT_FALSE(t.gd->le_download_menu_on());
      EXPECT_EQ(t.gd->menu_levels_tab(), 4);
    } else {
      EXPECT_TRUE(t.gd->ui_alert_on());
      EXPECT_EQ(t.gd->ui_alert_title(), "Wrong Code Entered");
      EXPECT_EQ(t.gd->ui_alert_action(), -1);
      EXPECT_EQ(t.gd->ui_alert_ok_button_title(), "OK");
      EXPECT_EQ(t.gd->ui_alert_cancel_button_title(), "");
      EXPECT_FALSE(t.logged("play online level"));
      EXPECT_TRUE(t.gd->le_download_menu_on());
    }
    // Stored back in lower case, as the log shows it.
    std::string lower = c.typed;
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(t.gd->levelCodeDownload(), lower);
    EXPECT_TRUE(t.logged("gd.levelCodeDownload: " + lower));
  }
}

// ---- The level menu's rectangles ---------------------------------------------------------------

TEST(LevelMenuTouches, RectanglesAt1024x768) {
  LevelMenu menu;
  const LevelMenuLayout release = menu.layout();
  struct Case {
    const char* what;
    OverlayRect r;
    float left, width;
  };
  const Case cases[] = {
      {"release copy", release.copy, 402.29f, 230.4f},
      {"release share", release.share, 691.2f, 230.4f},
      {"release back", release.quit, 166.4f, 230.4f},
      {"release theme row", release.themes[0], 70.4f, 0.957f * 110.0f},
      {"release test", release.test.area, 108.16f, 307.2f},
      {"release upload", release.upload.area, 549.76f, 307.2f},
      {"release tweet", release.tweet, 549.76f, 307.2f},
      {"release e-mail", release.mail, 549.76f, 307.2f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(c.r.x, c.left, 0.01f);
    EXPECT_NEAR(c.r.w, c.width, 0.01f);
  }
  // The row takes each icon's size from the theme it shows (the moon before the rocks).
  EXPECT_FLOAT_EQ(release.themes[4].w, 0.957f * 125.0f);
  EXPECT_FLOAT_EQ(release.themes[5].w, 0.957f * 105.0f);
  EXPECT_FLOAT_EQ(release.themes[1].x, release.themes[0].x + release.themes[0].w);
  EXPECT_FLOAT_EQ(release.test.area.y, 0.3f * 768.0f);
  EXPECT_FLOAT_EQ(release.tweet.y, 0.38f * 768.0f);
  EXPECT_FLOAT_EQ(release.mail.y, 0.26f * 768.0f);
}

// ---- The level page ---------------------------------------------------------------------------

TEST(LevelMenuTouches, ThemeButtonsSelectTheirTheme) {
  const std::int32_t expected[6] = {0, 1, 2, 3, 5, 4};
  for (std::size_t k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    LevelMenu menu;
    b2World world(b2Vec2(-9.81f, 0.0f));
    menu.t.gd->setMyWorld(&world);
    menu.t.gd->setLevel_theme(k == 0 ? 1 : 0);
    tapOn(menu.t, menu.layout().themes[k]);
    EXPECT_EQ(menu.t.gd->level_theme(), expected[k]);
    EXPECT_FLOAT_EQ(world.GetGravity().x, expected[k] == 5 ? -3.0f : -9.81f);
    EXPECT_EQ(menu.t.sound.count("release"), 1);
    // Saved: the level file holds the theme.
    EXPECT_EQ(savedLevel(3).objectForKey("level_theme").intValue(), expected[k]);
    menu.t.gd->setMyWorld(nullptr);
  }
}

// A test ride approves the level as it was ridden. What changes the ride takes the approval,
// its code and its creator time away, so that no level is shared untested: a theme of
// another gravity, that is into or out of the moon (5). What does not keeps them: another
// theme of the same gravity (only the scenery changes), the same theme again, the
// difficulty, the name.
TEST(LevelMenuTouches, ATestRidesApprovalLastsOnlyWhileTheRideIsTheSame) {
  // kCleared[a][b]: whether choosing theme b on a level of theme a clears the approval.
  constexpr bool kCleared[6][6] = {
      //  0      1      2      3      4      5
      {false, false, false, false, false, true},  // 0 green hills
      {false, false, false, false, false, true},  // 1 cold mountains
      {false, false, false, false, false, true},  // 2 desert
      {false, false, false, false, false, true},  // 3 blue night
      {false, false, false, false, false, true},  // 4 hard rocks
      {true, true, true, true, true, false},      // 5 the moon
  };
  struct Case {
    std::string what;
    std::int32_t themeBefore;
    const char* control;  // "theme", "difficulty" or "name"
    std::int32_t theme;   // the theme chosen
    bool approvedAfter;
  };
  std::vector<Case> cases = {{"the difficulty", 0, "difficulty", 0, true}, {"the name field", 0, "name", 0, true}};
  for (std::int32_t a = 0; a < 6; ++a) {
    for (std::int32_t b = 0; b < 6; ++b)
      cases.push_back({"theme " + std::to_string(a) + " to " + std::to_string(b), a, "theme", b, !kCleared[a][b]});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LevelMenu menu;
    GameData& gd = *menu.t.gd;
    gd.setLevel_theme(c.themeBefore);
    save_slot_info& slot = *gd.save_slots_at(0);
    slot.approved = true;
    slot.level_uid = "QX7A";
    slot.creator_best_time = 12345;
    const LevelMenuLayout l = menu.layout();
    const std::string control = c.control;
    std::size_t icon = 0;
    while (icon + 1 < kLevelMenuThemes.size() && kLevelMenuThemes[icon] != c.theme) ++icon;
    tapOn(menu.t, control == "theme" ? l.themes[icon] : control == "difficulty" ? l.difficulty : l.name);
    if (control == "theme") {
      EXPECT_EQ(gd.level_theme(), c.theme);
    }
    EXPECT_EQ(slot.approved, c.approvedAfter);
    EXPECT_EQ(slot.level_uid, c.approvedAfter ? "QX7A" : "");
    EXPECT_EQ(slot.creator_best_time, c.approvedAfter ? 12345 : editor::kNoCreatorBestTime);
    EXPECT_EQ(sharingStep(gd, 0), c.approvedAfter ? SharingStep::Shared : SharingStep::TestFirst);
  }
}

TEST(LevelMenuTouches, DifficultyCyclesAndSaves) {
  LevelMenu menu;
  menu.t.gd->setLevelDifficulty(0);
  for (std::int32_t want : {1, 2, 3, 0, 1}) {
    tapOn(menu.t, menu.layout().difficulty);
    EXPECT_EQ(menu.t.gd->levelDifficulty(), want);
    EXPECT_EQ(savedLevel(3).objectForKey("levelDifficulty").intValue(), want);
  }
}

TEST(LevelMenuTouches, CopyNames) {
  struct Case {
    const char* name;
    const char* copy;
  };
  const Case cases[] = {
      {"Hill", "Hill copy"},
      {"Fifteen chars!!", "Fifteen chars!! copy"},
      {"Sixteen chars!!!", "Sixteen chars!! copy"},
      {"A very long level name indeed", "A very long lev copy"},
      {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
       "\xc3\xa9\xc3\xa9\xc3\xa9",
       "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
       "\xc3\xa9\xc3\xa9 copy"},
  };
  for (const Case& c : cases) EXPECT_EQ(editor::levelCopyName(c.name), c.copy) << c.name;
}

TEST(LevelMenuTouches, CopyMakesANewSlotAndStaysOnTheOriginal) {
  LevelMenu menu("Sixteen chars!!!");
  GameData& gd = *menu.t.gd;
  gd.save_slots_at(0)->time_spent_editing = 42.0f;
  gd.save_slots_at(0)->approved = true;
  gd.save_slots_at(0)->level_uid = "QX7A";
  tapOn(menu.t, menu.layout().copy);

  ASSERT_EQ(gd.save_slots_count(), 2);
  EXPECT_EQ(gd.actual_les(), 0);
  EXPECT_EQ(gd.levelName(), "Sixteen chars!!!");
  const save_slot_info& copy = *gd.save_slots_at(1);
  EXPECT_TRUE(copy.used);
  EXPECT_EQ(copy.level_name, "Sixteen chars!! copy");
  EXPECT_NE(copy.save_file_id, 3);
  EXPECT_FLOAT_EQ(copy.time_spent_editing, 42.0f);
  // A copy is a level of its own: never approved or shared until it is ridden and shared.
  EXPECT_FALSE(copy.approved);
  EXPECT_EQ(copy.level_uid, "");
  EXPECT_TRUE(std::filesystem::exists(editor::levelSavePath(copy.save_file_id, "dat")));
  EXPECT_TRUE(gd.ui_alert_on());
  EXPECT_EQ(gd.ui_alert_title(), "Level copy created");
  EXPECT_EQ(gd.ui_alert_message(), "The copy of current level was created successfully.");
  EXPECT_EQ(gd.game_state(), kStateEditorMenu);
  EXPECT_TRUE(std::filesystem::exists(GameData::userPrefsPath()));
}

TEST(LevelMenuTouches, CopyWithEverySlotTakenMakesNoCopy) {
  LevelMenu menu;
  menu.t.gd->setLes_max_count(1);
  tapOn(menu.t, menu.layout().copy);
  EXPECT_EQ(menu.t.gd->save_slots_count(), 1);
  EXPECT_NE(menu.t.gd->ui_alert_title(), "Level copy created");
  EXPECT_EQ(menu.t.gd->actual_les(), 0);
}

TEST(LevelMenuTouches, ShareNeedsAName) {
  for (const char* name : {"", "Hill"}) {
    SCOPED_TRACE(name);
    LevelMenu menu;
    menu.t.gd->setLevelName(name);
    tapOn(menu.t, menu.layout().share);
    const bool empty = std::string(name).empty();
    EXPECT_EQ(menu.t.gd->le_sharing_menu_on(), !empty);
    EXPECT_EQ(menu.t.gd->ui_alert_on(), empty);
    if (empty) {
      EXPECT_EQ(menu.t.gd->ui_alert_title(), "Level name can't be empty");
      EXPECT_EQ(menu.t.gd->ui_alert_message(), "Please type in level name before sharing.");
      EXPECT_EQ(menu.t.gd->ui_alert_action(), 3);
    }
  }
}

TEST(LevelMenuTouches, BackGoesToTheUserLevelsAtTheEditedCard) {
  LevelMenu menu;
  tapOn(menu.t, menu.layout().quit);
  EXPECT_EQ(menu.t.gd->game_state(), kStateUserLevels);
  EXPECT_EQ(menu.t.gd->menu_levels_tab(), 4);
  EXPECT_FALSE(menu.t.gd->le_can_edit());
  EXPECT_FLOAT_EQ(menu.t.gd->le_slots_offset(), 0.25f * kCard);
  EXPECT_TRUE(std::filesystem::exists(editor::levelSavePath(3, "dat")));
}

// A press in a margin leaves the whole menu for the editor, sharing panel or not; the
// sharing panel's back button closes only the panel. The margins are what lies beside the
// panel as it is drawn, 1.2 H wide and 0.9 H high in the middle of the screen: at 1024 x 768
// from 51.2 to 972.8 across and from 38.4 to 729.6 up.
TEST(LevelMenuTouches, MarginsAndCloseButton) {
  struct Case {
    const char* what;
    bool sharing;
    float x, y;
    bool toEditor;
    bool sharingAfter;
  };
  const Case cases[] = {
      {"top margin", false, 512, 760, true, false},
      {"left margin", false, 50, 400, true, false},
      {"bottom margin", false, 512, 30, true, false},
      {"right margin", false, 1000, 400, true, false},
      {"top margin under the sharing panel", true, 512, 760, true, false},
      {"inside the panel", false, 512, 500, false, false},
      {"inside the sharing panel", true, 512, 500, false, true},
      {"just inside the panel's left edge", false, 56, 400, false, false},
      {"just beside its left edge", false, 46, 400, true, false},
      {"just inside its right edge", false, 968, 400, false, false},
      {"just beside its right edge", false, 978, 400, true, false},
      {"just inside its top edge", false, 512, 725, false, false},
      {"just above its top edge", false, 512, 734, true, false},
      {"just inside its bottom edge", false, 512, 43, false, false},
      {"just below its bottom edge", false, 512, 34, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LevelMenu menu;
    menu.t.gd->setLe_sharing_menu_on(c.sharing);
    menu.t.tap(c.x, c.y);
    EXPECT_EQ(menu.t.gd->game_state(), c.toEditor ? kStateEditor : kStateEditorMenu);
    EXPECT_EQ(menu.t.gd->le_sharing_menu_on(), c.sharingAfter);
    if (c.toEditor) {
      EXPECT_TRUE(menu.t.gd->le_can_edit());
      EXPECT_EQ(menu.t.sound.count("press"), 1);
    }
  }
  LevelMenu menu;
  menu.t.gd->setLe_sharing_menu_on(true);
  // The back sprite lies in the top margin's corner: it closes the panel alone.
  const OverlayRect close = menu.layout().close;
  menu.t.tap(close.x + 5.0f, close.y - 5.0f);
  EXPECT_FALSE(menu.t.gd->le_sharing_menu_on());
  EXPECT_EQ(menu.t.gd->game_state(), kStateEditorMenu);
}

// What the sharing panel's second step does for each state of the slot's code.
TEST(LevelMenuTouches, SharingSteps) {
  struct Case {
    bool approved;
    const char* code;
    std::int32_t state;
  };
  const Case cases[] = {{true, "", kStateSharing},
                        {true, "0", kStateSharing},
                        {true, "(null)", kStateSharing},
                        {true, "QX7A", kStateEditorMenu},
                        {false, "", kStateEditorMenu}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    LevelMenu menu;
    menu.t.gd->setLe_sharing_menu_on(true);
    menu.t.gd->save_slots_at(0)->approved = c.approved;
    menu.t.gd->save_slots_at(0)->level_uid = c.code;
    tapOn(menu.t, menu.layout().upload.area);
    EXPECT_EQ(menu.t.gd->game_state(), c.state);
    EXPECT_EQ(menu.t.logged("[INFO] Sharing level."), c.approved);
  }
}

TEST(LevelMenuTouches, TestButtonStartsTheTestRide) {
  LevelMenu menu;
  menu.t.gd->setLe_sharing_menu_on(true);
  tapOn(menu.t, menu.layout().test.area);
  EXPECT_TRUE(menu.t.logged("[INFO] Testing level."));
  EXPECT_TRUE(menu.t.gd->le_testing_level());
}

// What EMAIL FRIEND hands to the desktop.
struct Clipboard final : platform::UrlOpener {
  bool openUrl(const std::string&) override { return false; }
  bool copyToClipboard(const std::string& text) override {
    copied.push_back(text);
    return works;
  }
  bool works = true;
  std::vector<std::string> copied;
};

// EMAIL FRIEND of the sharing panel: the code and a line about it go on the clipboard, and
// the alert says so; without a clipboard the alert gives the code to pass on by hand.
TEST(LevelMenuTouches, EmailFriendCopiesTheCodeAndSaysSo) {
  for (const bool works : {true, false}) {
    SCOPED_TRACE(works);
    LevelMenu menu;
    Clipboard clipboard;
    clipboard.works = works;
    menu.t.tick.services.urlOpener = &clipboard;
    menu.t.gd->setLe_sharing_menu_on(true);
    menu.t.gd->save_slots_at(0)->approved = true;
    menu.t.gd->save_slots_at(0)->level_uid = "QX7A";
    tapOn(menu.t, menu.layout().upload.area);
    ASSERT_EQ(clipboard.copied, (std::vector<std::string>{levelCodeMessage("QX7A")}));
    EXPECT_NE(clipboard.copied[0].find("QX7A"), std::string::npos);
    EXPECT_NE(clipboard.copied[0].find("DOWNLOAD"), std::string::npos);
    ASSERT_TRUE(menu.t.gd->ui_alert_on());
    EXPECT_EQ(menu.t.gd->ui_alert_title(), works ? "Code Copied" : "Could Not Copy");
    EXPECT_NE(menu.t.gd->ui_alert_message().find("QX7A"), std::string::npos);
    EXPECT_EQ(menu.t.gd->ui_alert_ok_button_title(), "OK");
    EXPECT_EQ(menu.t.gd->game_state(), kStateEditorMenu);
  }
}

// ---- The user levels -----------------------------------------------------------------------

// The reshare panel: EMAIL FRIEND copies the panel's code, its back button and a release
// beside the panel close it, a release elsewhere on it does nothing.
TEST(UserLevelsTouches, ResharePanel) {
  struct Case {
    const char* what;
    int where;  // 0 EMAIL FRIEND, 1 back, 2 beside the panel, 3 the panel's title
    bool copied, open;
  };
  const Case cases[] = {{"email friend", 0, true, true},
                        {"back", 1, false, false},
                        {"beside the panel", 2, false, false},
                        {"the title", 3, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TouchScreen t;
    levelPictures(t);
    Clipboard clipboard;
    t.tick.services.urlOpener = &clipboard;
    t.gd->setPolaroid_width(kCard);
    t.gd->setGame_state(kStateUserLevels);
    t.gd->setLe_reshare_menu_on(true);
    t.gd->setLe_reshare_slot_id(-1);
    t.gd->setLe_reshare_code("AB3C");
    ShellSizes sizes(t);
    const UserLevelPanels panels = userLevelPanels(*t.gd, metrics1024(), sizes);
    switch (c.where) {
      case 0:
        tapOn(t, panels.shareMail);
        break;
      case 1:
        tapOn(t, panels.shareClose.area);
        break;
      case 2:
        t.tap(10.0f, 384.0f);
        break;
      default:
        t.tap(512.0f, 0.85f * 768.0f - 10.0f);
        break;
    }
    EXPECT_EQ(clipboard.copied.size(), c.copied ? 1u : 0u);
    if (c.copied) {
      EXPECT_EQ(clipboard.copied[0], levelCodeMessage("AB3C"));
    }
    EXPECT_EQ(t.gd->ui_alert_on(), c.copied);
    EXPECT_EQ(t.gd->le_reshare_menu_on(), c.open);
  }
}

namespace {

// The user levels screen scrolled to card `card`, with two own levels (shared, with a code,
// or not).
void userLevelsAtCard(TouchScreen& t, std::int32_t card, bool shared) {
  levelPictures(t);
  t.gd->setPolaroid_width(kCard);
  t.gd->setGame_state(kStateUserLevels);
  t.gd->setLe_slots_offset(-static_cast<float>(card - 2) * kCard);
  for (std::int32_t file : {0, 1}) {
    save_slot_info slot;
    slot.used = true;
    slot.save_file_id = file;
    slot.approved = shared;
    slot.level_uid = shared ? "ab3c" : "";
    t.gd->save_slots_append(slot);
  }
}

}  // namespace

// Each part of each kind of level card does what it says: an own level's upper button opens
// it in the editor and its lower one the reshare panel once it has a code; a fetched level's
// upper button plays it, its lower one reshares its code and its pencil edits a copy.
TEST(UserLevelsTouches, EachPartOfEachCardDoesItsOwnThing) {
  enum Part { Upper, Lower, Pencil };
  struct Case {
    const char* what;
    std::int32_t card;
    Part part;
    bool shared;
    bool editorFade;       // the fade into the editor starts (the own level's slot number given)
    std::int32_t online;   // the fetched level asked for; -1 none
    bool onlineEdit;       // ... to be edited
    const char* reshared;  // the code the reshare panel opened with; null when it stays shut
    // The level ridden is a fetched one, kept out of the statistics; an edited copy is the
    // player's own level.
    std::int32_t unofficial;
  };
  const Case cases[] = {
      {"own: edit", 2, Upper, false, true, -1, false, nullptr, 0},
      {"own without a code: no reshare", 2, Lower, false, false, -1, false, nullptr, 0},
      {"own with a code: reshare", 2, Lower, true, false, -1, false, "AB3C", 0},
      {"fetched: play", 4, Upper, false, false, 12, false, nullptr, 1},
      {"fetched: reshare", 4, Lower, false, false, -1, false, "XY7Z", 0},
      {"fetched: edit", 4, Pencil, false, false, 12, true, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder documents("card-actions");
    platform::setDocumentsDirOverride(documents.path());
    TouchScreen t;
    userLevelsAtCard(t, c.card, c.shared);
    t.gd->addLevelToDownloadedList(platform::PlistValue::dictionary({{"difficulty", platform::PlistValue::integer(4)},
                                                                     {"id", platform::PlistValue::integer(12)},
                                                                     {"ids", platform::PlistValue::string("xy7z")}}));
    ShellSizes sizes(t);
    const UserLevelCard card = userLevelCard(*t.gd, metrics1024(), sizes, {}, c.card - 1, 0);
    tapOn(t, c.part == Upper ? card.upper : c.part == Lower ? card.lower : card.edit.area);
    EXPECT_EQ(t.gd->fade_function() == 3 && t.gd->editlevel_slot_id() == c.card - 1, c.editorFade);
    EXPECT_EQ(t.gd->le_reshare_menu_on(), c.reshared != nullptr);
    if (c.reshared) {
      EXPECT_EQ(t.gd->le_reshare_code(), c.reshared);
      EXPECT_EQ(t.gd->le_reshare_slot_id(), c.card == 2 ? 0 : -1);
    }
    EXPECT_EQ(t.gd->online_id(), c.online >= 0 ? c.online : 0);
    EXPECT_EQ(t.gd->online_unofficial_level(), c.unofficial);
    if (c.online >= 0) {
      EXPECT_EQ(t.gd->online_ids(), "xy7z");
      EXPECT_EQ(t.gd->online_edit(), c.onlineEdit);
      EXPECT_EQ(t.gd->editlevel_slot_id(), 0);  // its place among the fetched levels
    }
    platform::setDocumentsDirOverride("");
  }
}

// Whoever makes or edits a level is its creator and editor as the game service shows them,
// whatever the last level loaded left in those names (a built-in level's "Rallyvane", which
// a shared level then showed on its downloader's pause screen); with nobody signed in the
// level names nobody. (The editor saves both names with the level, and a downloaded level
// shows its file's creator.)
TEST(UserLevelsTouches, ALevelIsMadeAndEditedByThePlayerSignedIn) {
  const struct {
    const char* what;
    std::int32_t card;  // 1 the menu card's CREATE, 2 the first own level's upper button
    bool signedIn;
    const char* name;
  } cases[] = {
      {"a new level, signed in", 1, true, "Player"},
      {"an own level, signed in", 2, true, "Player"},
      {"a new level, nobody signed in", 1, false, ""},
      {"an own level, nobody signed in", 2, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder documents("card-makers");
    platform::setDocumentsDirOverride(documents.path());
    TouchScreen t;
    userLevelsAtCard(t, c.card, false);
    platform::MainQueue queue;
    platform::FakeGameService service(queue);
    service.local_player = {"local:rider", "Player"};
    service.authenticated = c.signedIn;
    t.gd->setGameService(&service);
    t.gd->setGc_available(c.signedIn);
    t.gd->setGc_authenticated(c.signedIn);
    // A built-in level ridden before leaves its names behind.
    t.gd->setEditlevel_creator("Rallyvane");
    t.gd->setEditlevel_editor("Rallyvane");
    ShellSizes sizes(t);
    const UserLevelCard card = userLevelCard(*t.gd, metrics1024(), sizes, {}, c.card - 1, 0);
    tapOn(t, c.card == 1 ? card.create.area : card.upper);
    EXPECT_EQ(t.gd->fade_function(), 3);
    EXPECT_EQ(t.gd->editlevel_slot_id(), c.card - 1);
    EXPECT_EQ(t.gd->editlevel_creator(), c.name);
    EXPECT_EQ(t.gd->editlevel_editor(), c.name);
    t.gd->setGameService(nullptr);
    platform::setDocumentsDirOverride("");
  }
}

TEST(UserLevelsTouches, CardArithmetic) {
  TouchScreen t;
  t.gd->setPolaroid_width(kCard);
  for (std::int32_t file : {0, 1}) {
    save_slot_info slot;
    slot.used = true;
    slot.save_file_id = file;
    t.gd->save_slots_append(slot);
  }
  for (std::int32_t id : {11, 12, 13}) {
    t.gd->addLevelToDownloadedList(platform::PlistValue::dictionary(
        {{"difficulty", platform::PlistValue::integer(4)}, {"id", platform::PlistValue::integer(id)}}));
  }
  // Card n counts from 1 at the menu card: the own levels, then the fetched ones.
  struct Case {
    std::int32_t n;
    UserLevelCardKind::Kind kind;
    std::int32_t index;
  };
  const Case cases[] = {
      {1, UserLevelCardKind::Menu, -1},   {2, UserLevelCardKind::Own, 0},     {3, UserLevelCardKind::Own, 1},
      {4, UserLevelCardKind::Fetched, 0}, {6, UserLevelCardKind::Fetched, 2}, {7, UserLevelCardKind::None, -1},
      {0, UserLevelCardKind::None, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    const UserLevelCardKind kind = userLevelCardKind(*t.gd, c.n);
    EXPECT_EQ(kind.kind, c.kind);
    EXPECT_EQ(kind.index, c.index);
  }
}

// The delete icon of each level card: own levels ask with action 1 and their slot, fetched
// ones with action 6 and their place among the fetched levels.
TEST(UserLevelsTouches, DeleteActions) {
  struct Case {
    std::int32_t card, action, index;
  };
  const Case cases[] = {{2, 1, 0}, {3, 1, 1}, {4, 6, 0}, {5, 6, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.card);
    TouchScreen t;
    userLevelsAtCard(t, c.card, false);
    for (std::int32_t id : {11, 12}) {
      t.gd->addLevelToDownloadedList(platform::PlistValue::dictionary(
          {{"difficulty", platform::PlistValue::integer(4)}, {"id", platform::PlistValue::integer(id)}}));
    }
    ShellSizes sizes(t);
    const UserLevelCard card = userLevelCard(*t.gd, metrics1024(), sizes, {}, c.card - 1, 0);
    tapOn(t, card.remove.area);
    EXPECT_TRUE(t.gd->ui_alert_on());
    EXPECT_EQ(t.gd->ui_alert_title(), "CONFIRM");
    EXPECT_EQ(t.gd->ui_alert_message(), "Do you really want to delete the level?");
    EXPECT_EQ(t.gd->ui_alert_ok_button_title(), "YES");
    EXPECT_EQ(t.gd->ui_alert_cancel_button_title(), "NO");
    EXPECT_EQ(t.gd->ui_alert_action(), c.action);
    EXPECT_EQ(t.gd->actual_les(), c.index);

    // YES removes that level and no other.
    t.gd->handleUiAlertButton(0);
    if (c.action == 1) {
      ASSERT_EQ(t.gd->save_slots_count(), 1);
      EXPECT_EQ(t.gd->save_slots_at(0)->save_file_id, 1 - c.index);
      EXPECT_EQ(fetchedLevelCount(*t.gd), 2);
    } else {
      EXPECT_EQ(t.gd->save_slots_count(), 2);
      ASSERT_EQ(fetchedLevelCount(*t.gd), 1);
      EXPECT_EQ(t.gd->getDownloadedLevel(4, 0).objectForKey("id").intValue(), c.index == 0 ? 12 : 11);
    }
  }
}

// The delete icon turns with its card about the card's centre: a tap on it where the tilted
// card shows it asks to delete, a tap where it would stand on an upright card does not.
TEST(UserLevelsTouches, DeleteIconTurnsWithItsCard) {
  struct TiltedShell : touchtest::SizedShell {
    std::span<const float> cardAngles() const override { return angles; }
    std::vector<float> angles{0.0f, 0.3f};
  };
  for (const bool turned : {true, false}) {
    SCOPED_TRACE(turned);
    TouchScreen t;
    TiltedShell shell;
    shell.sizes = t.shell.sizes;
    t.tick.services.shell = &shell;
    levelPictures(t);
    shell.sizes = t.shell.sizes;
    t.gd->setPolaroid_width(kCard);
    t.gd->setGame_state(kStateUserLevels);
    save_slot_info slot;
    slot.used = true;
    t.gd->save_slots_append(slot);
    ShellSizes sizes(t);
    const UserLevelCard card = userLevelCard(*t.gd, metrics1024(), sizes, shell.angles, 1, 0);
    EXPECT_FLOAT_EQ(card.angle, 0.3f);
    const float ox = 0.515f * kCard - 0.2f * 40.0f;
    const float oy = 0.515f * card.C - 0.2f * 40.0f;
    const float a = turned ? card.angle : 0.0f;
    t.tap(card.centre.x + ox * std::cos(a) - oy * std::sin(a), card.centre.y + ox * std::sin(a) + oy * std::cos(a));
    EXPECT_EQ(t.gd->ui_alert_on(), turned);
  }
}

// A press that wandered more than ten units along the row never opens a card, even when it
// ends on a card's button; a still one does.
TEST(UserLevelsTouches, DraggedPressOpensNoCard) {
  for (float wander : {0.0f, 11.0f, 40.0f}) {
    SCOPED_TRACE(wander);
    TouchScreen t;
    levelPictures(t);
    t.gd->setPolaroid_width(kCard);
    t.gd->setGame_state(kStateUserLevels);
    ShellSizes sizes(t);
    const OverlayRect create = userLevelCard(*t.gd, metrics1024(), sizes, {}, 0, 0).create.area;
    const Spot p = middle(create);
    t.press(p.x + wander, p.y);
    t.move(p.x + wander, p.y);
    t.gd->setLe_slots_offset(0.0f);
    t.gd->setDrag_fade(0.0f);
    t.release(p.x, p.y);
    EXPECT_EQ(t.gd->fade_in(), wander == 0.0f);
    EXPECT_EQ(t.logged("edit"), wander == 0.0f);
  }
}

TEST(UserLevelsTouches, MenuCardButtons) {
  TouchScreen t;
  levelPictures(t);
  t.gd->setPolaroid_width(kCard);
  t.gd->setGame_state(kStateUserLevels);
  ShellSizes sizes(t);
  const UserLevelCard card = userLevelCard(*t.gd, metrics1024(), sizes, {}, 0, 0);
  // The code panel opens empty: a code typed before (one that failed, one fetched) would
  // fill the field and turn away every key, and be asked for again.
  t.gd->setLevelCodeDownload("zzzz");
  t.gd->setLevel_code_refusal(kCodeFieldFull);
  tapOn(t, card.download.area);
  EXPECT_TRUE(t.gd->le_download_menu_on());
  EXPECT_EQ(t.gd->levelCodeDownload(), "");
  EXPECT_EQ(t.gd->level_code_refusal(), kCodeFieldTookKey);
  EXPECT_FALSE(t.gd->fade_in());
  // A release on card 1 beside both buttons only clicks.
  t.gd->setLe_download_menu_on(false);
  t.sound.calls.clear();
  t.tap(card.centre.x, card.centre.y - 0.45f * card.C);
  EXPECT_FALSE(t.gd->le_download_menu_on());
  EXPECT_FALSE(t.gd->fade_in());
  EXPECT_EQ(t.sound.count("release"), 1);

  tapOn(t, card.create.area);
  EXPECT_TRUE(t.gd->fade_in());
  EXPECT_EQ(t.gd->fade_function(), 3);
  EXPECT_EQ(t.gd->editlevel_slot_id(), 0);
  EXPECT_TRUE(t.gd->le_can_edit());
}

// A still tap on the row between a card's buttons: it names the card it lies on (the row
// scrolled or not, the screen turned or not) and plays the release click only while the row
// has stopped gliding (its last step at most 0.01 pixels).
TEST(UserLevelsTouches, ARowTapNamesItsCardAndClicksOnlyOnAStillRow) {
  struct Case {
    const char* what;
    std::int32_t card;  // 1 the menu card
    float offset, glide;
    bool flipped, click;
  };
  const Case cases[] = {
      {"the menu card", 1, 0.0f, 0.0f, false, true},
      {"the second own level", 3, 0.0f, 0.0f, false, true},
      {"the second own level, the row scrolled", 3, -1.5f * kCard, 0.0f, false, true},
      {"the first own level, the screen turned", 2, 0.0f, 0.0f, true, true},
      {"gliding at the last hundredth", 2, 0.0f, 0.01f, false, true},
      {"gliding back at the last hundredth", 2, 0.0f, -0.01f, false, true},
      {"still gliding", 2, 0.0f, 0.02f, false, false},
      {"still gliding back", 2, 0.0f, -0.5f, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TouchScreen t;
    userLevelsAtCard(t, 2, false);
    t.gd->setLe_slots_offset(c.offset);
    t.gd->setFlip_screen(c.flipped);
    ShellSizes sizes(t);
    const UserLevelCard card = userLevelCard(*t.gd, metrics1024(), sizes, {}, c.card - 1, 0);
    // Under the menu card's buttons, above a level card's; a turned screen puts the point
    // where the pointer would be.
    const float y = card.centre.y + (c.card == 1 ? -0.45f : 0.25f) * card.C;
    const float x = c.flipped ? 1024.0f - card.centre.x : card.centre.x;
    t.press(x, c.flipped ? 768.0f - y : y);
    t.gd->setDrag_fade(c.glide);
    t.sound.calls.clear();
    t.release(x, c.flipped ? 768.0f - y : y);
    EXPECT_TRUE(t.logged("clicked on le slot #" + std::to_string(c.card))) << (t.log.empty() ? "" : t.log.back());
    EXPECT_EQ(t.sound.count("release"), c.click ? 1 : 0);
    EXPECT_FALSE(t.gd->fade_in());
    EXPECT_FALSE(t.gd->ui_alert_on());
  }
}

// ---- Slots held by their place ------------------------------------------------------------

// Removing a slot moves the later ones down: whatever held a later slot by its place (the
// upload waiting for a code, the reshare panel, the edited slot) follows its level, and a
// hold on the removed slot is let go rather than passed to its neighbour.
TEST(SaveSlotBinding, RemovalKeepsEveryHoldOnItsLevel) {
  struct Case {
    std::int32_t removed, held, follows;
  };
  const Case cases[] = {{1, 2, 1}, {1, 0, 0}, {1, 1, -1}, {0, 2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.removed * 10 + c.held);
    auto gd = std::make_unique<GameData>();
    for (std::int32_t file : {5, 6, 7}) {
      save_slot_info slot;
      slot.used = true;
      slot.save_file_id = file;
      gd->save_slots_append(slot);
    }
    gd->setActual_save_slot_id(c.held);
    gd->setLe_reshare_slot_id(c.held);
    gd->removeSaveSlot(c.removed);
    EXPECT_EQ(gd->actual_save_slot_id(), c.follows);
    EXPECT_EQ(gd->le_reshare_slot_id(), c.follows);
    if (c.follows >= 0) {
      EXPECT_EQ(gd->save_slots_at(c.follows)->save_file_id, 5 + c.held);
    }
  }
}
