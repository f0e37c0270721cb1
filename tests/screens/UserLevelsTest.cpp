// The editor's level menu and the user levels over the recording canvas: every pressable
// thing drawn on the rectangle its layout publishes for the click handlers, the sharing
// steps by the slot's approval and code, the card row with its culling, and the panels.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "LayoutChecks.h"
#include "RecordingCanvas.h"
#include "game/state/GameData.h"
#include "game/state/KeyRefusals.h"
#include "game/world/Animations.h"
#include "platform/Plist.h"
#include "screens/LevelShareMenu.h"
#include "screens/UserLevels.h"
#include "screens/UserLevelsLayout.h"

namespace {

class UserLevelScreens : public ::testing::Test {
 protected:
  void resize(const ScreenSize& s) { layoutScreen(gd, canvas, s); }
  void addSlot(const char* name, bool approved, const char* code) { appendSaveSlot(gd, name, approved, code); }
  void addFetched(std::int32_t id, const char* name) {
    gd.addLevelToDownloadedList(platform::PlistValue::dictionary({{"difficulty", platform::PlistValue::integer(4)},
                                                                  {"id", platform::PlistValue::integer(id)},
                                                                  {"name", platform::PlistValue::string(name)}}));
  }
  bool hasText(const std::string& text) const {
    for (const RecordedText& t : canvas.texts)
      if (t.text == text) return true;
    return false;
  }
  const RecordedText* text(const std::string& text) const {
    for (const RecordedText& t : canvas.texts)
      if (t.text == text) return &t;
    return nullptr;
  }

  GameData gd;
  RecordingCanvas canvas;
};

}  // namespace

TEST_F(UserLevelScreens, LevelPageIsDrawnOnItsRectangles) {
  for (const ScreenSize& s : kLayoutSizes) {
    resize(s);
    addSlot("Hill", false, "");
    gd.setLevelDifficulty(2);
    gd.setLevel_theme(5);
    drawLevelShareMenu(gd, canvas, canvas.metrics());
    const LevelMenuLayout l = levelMenuLayout(gd, canvas.metrics(), canvas);
    for (std::size_t k = 0; k < 6; ++k) {
      const char* icon = kThemeIcons[static_cast<std::size_t>(kLevelMenuThemes[k])];
      expectSameRect(quadOf(canvas, icon), l.themes[k], at(s, icon));
      // The chosen theme lit, the others dimmed.
      EXPECT_FLOAT_EQ(canvas.quadsOf(icon).at(0).colour[3], kLevelMenuThemes[k] == 5 ? 1.0f : 170.0f / 255.0f);
    }
    expectSameRect(quadOf(canvas, kDifficultyIcons[2]), l.difficulty, at(s, "difficulty"));
    EXPECT_TRUE(canvas.quadsOf(kDifficultyIcons[0]).empty());
    expectSameRect(quadOf(canvas, kLevelNameField), l.name, at(s, "name field"));
    expectSameRect(barOf(canvas, kThickButton, 0), l.share, at(s, "SHARE"));
    expectSameRect(barOf(canvas, kThickButton, 1), l.copy, at(s, "BACKUP"));
    expectSameRect(barOf(canvas, kThickButton, 2), l.quit, at(s, "QUIT"));
    gd.save_slots_clear();
    gd.setSave_slots_count(0);
  }
}

// The name stands still while its cursor blinks, inside the field's border; once the full
// name refused a letter, the line under the field says so for two seconds.
TEST_F(UserLevelScreens, NameFieldKeepsItsNameAndCursorInsideAndSaysWhenItIsFull) {
  for (const ScreenSize& s : kLayoutSizes) {
    resize(s);
    addSlot("Hill", false, "");
    gd.setLevelName("WWWWWWWWWWWWWWWWWWWW");
    gd.setIanimator(std::make_shared<Animations>());
    const LevelMenuLayout l = levelMenuLayout(gd, canvas.metrics(), canvas);
    float left[2] = {0.0f, 0.0f};
    for (const std::int32_t frame : {0, 10}) {
      canvas.clear();
      gd.ianimator()->setFrame(frame);
      drawLevelShareMenu(gd, canvas, canvas.metrics());
      const bool cursor = frame == 0;
      const RecordedText* name = text(cursor ? "WWWWWWWWWWWWWWWWWWWW_" : "WWWWWWWWWWWWWWWWWWWW");
      ASSERT_NE(name, nullptr) << at(s, "name");
      EXPECT_GE(name->left, l.nameText.x) << at(s, "name");
      EXPECT_LE(name->right, l.nameText.x + l.nameText.w) << at(s, "name");
      EXPECT_GE(name->bottom, l.nameText.y - l.nameText.h) << at(s, "name");
      EXPECT_LE(name->top, l.nameText.y) << at(s, "name");
      left[cursor ? 0 : 1] = name->x;
      EXPECT_FALSE(hasText(kLevelNameFullText));
    }
    EXPECT_FLOAT_EQ(left[0], left[1]) << at(s, "the name while the cursor blinks");
    // Refused at frame 100: said from then on, for 60 frames; not before, not after.
    gd.setLevel_name_refused_at(101);
    for (const auto& [frame, said] :
         {std::pair{99, false}, std::pair{100, true}, std::pair{159, true}, std::pair{160, false}}) {
      canvas.clear();
      gd.ianimator()->setFrame(frame);
      drawLevelShareMenu(gd, canvas, canvas.metrics());
      EXPECT_EQ(hasText(kLevelNameFullText), said) << at(s, "frame ") << frame;
    }
    gd.setLevel_name_refused_at(0);
    gd.save_slots_clear();
    gd.setSave_slots_count(0);
  }
}

TEST_F(UserLevelScreens, LevelPageDifficultyOutsideTheCycleShowsNoIcon) {
  resize({1024, 768});
  addSlot("Hill", false, "");
  gd.setLevelDifficulty(7);
  drawLevelShareMenu(gd, canvas, canvas.metrics());
  for (const char* icon : kDifficultyIcons) EXPECT_TRUE(canvas.quadsOf(icon).empty()) << icon;
}

// The sharing panel's three states: a test ride first, the upload, the code.
TEST_F(UserLevelScreens, SharingStepsFollowTheSlot) {
  struct Case {
    bool approved;
    const char* code;
    const char* button;  // the second step's
    bool testButton;
  };
  const Case cases[] = {{false, "", "SHARE LEVEL", true},
                        {true, "", "SHARE LEVEL", false},
                        {true, "0", "SHARE LEVEL", false},
                        {true, "(null)", "SHARE LEVEL", false},
                        {true, "QX7A", "EMAIL FRIEND", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    resize({1024, 768});
    gd.save_slots_clear();
    gd.setSave_slots_count(0);
    addSlot("Hill", c.approved, c.code);
    gd.setLevelName("Hill");
    gd.setLe_sharing_menu_on(true);
    drawLevelShareMenu(gd, canvas, canvas.metrics());
    const LevelMenuLayout l = levelMenuLayout(gd, canvas.metrics(), canvas);
    EXPECT_TRUE(hasText("Share \"Hill\""));
    EXPECT_TRUE(hasText(c.button));
    EXPECT_EQ(hasText("TEST LEVEL"), c.testButton);
    EXPECT_EQ(canvas.quadsOf(kStepDoneIcon).empty(), c.testButton);
    EXPECT_EQ(hasText("LEVEL CODE: QX7A"), std::string(c.code) == "QX7A");
    // The thin bars: the test button's first when shown, then the second step's.
    const std::size_t second = c.testButton ? 1 : 0;
    if (c.testButton) expectSameRect(barOf(canvas, kThinButton, 0), l.test.drawn, "TEST LEVEL");
    expectSameRect(barOf(canvas, kThinButton, second), l.upload.drawn, c.button);
    EXPECT_FLOAT_EQ(canvas.quadsOf(kThinButton).at(3 * second).colour[3], c.approved ? 1.0f : 100.0f / 255.0f);
    expectSameRect(quadOf(canvas, kMenuBack), l.close, "close");
  }
}

TEST_F(UserLevelScreens, EmptyListShowsOnlyTheMenuCard) {
  resize({1024, 768});
  drawUserLevels(gd, canvas, canvas.metrics(), {});
  EXPECT_EQ(canvas.quadsOf(kCardUserMenu).size(), 1u);
  EXPECT_TRUE(canvas.quadsOf(kCardUser).empty());
  EXPECT_TRUE(canvas.quadsOf("Card-Shadow.png").empty());
  EXPECT_TRUE(canvas.quadsOf(kDeleteIcon).empty());
  const UserLevelCard card = userLevelCard(gd, canvas.metrics(), canvas, {}, 0, 0);
  expectSameRect(quadOf(canvas, kCreateButton), card.create.drawn, "create");
  expectSameRect(quadOf(canvas, kDownloadButton), card.download.drawn, "download");
}

// Own levels, then fetched ones: their titles, tags, the faded SHARE of a level without a
// code, and the delete icon drawn where its pressed square is centred.
TEST_F(UserLevelScreens, CardsOfOwnAndFetchedLevels) {
  for (const ScreenSize& s : kLayoutSizes) {
    resize(s);
    gd.save_slots_clear();
    gd.setSave_slots_count(0);
    gd.downloaded_levels_clear();
    gd.setDownloaded_levels_count(0);
    addSlot("Hill", true, "QX7A");
    addSlot("Dunes", true, "0");
    addFetched(1158, "Friend's level");
    const float angles[] = {0.01f, -0.03f, 0.02f, 0.04f};
    drawUserLevels(gd, canvas, canvas.metrics(), angles);
    EXPECT_EQ(canvas.quadsOf(kCardUser).size(), 3u);
    EXPECT_EQ(canvas.quadsOf(kTagMyLevel).size(), 2u);
    EXPECT_EQ(canvas.quadsOf(kTagDownloaded).size(), 1u);
    EXPECT_EQ(canvas.quadsOf(kEditIcon).size(), 1u);
    for (const char* title : {"Hill", "Dunes", "Friend's level", "PLAY/EDIT", "RESHARE", "1", "2", "3"})
      EXPECT_TRUE(hasText(title)) << at(s, title);
    // Drawn from the row's far end: the last card first.
    for (std::int32_t k = 1; k <= 3; ++k) {
      const UserLevelCard card = userLevelCard(gd, canvas.metrics(), canvas, angles, k, 0);
      const RecordedQuad icon = canvas.quadsOf(kDeleteIcon).at(static_cast<std::size_t>(3 - k));
      const float cx = 0.5f * (icon.minX() + icon.maxX());
      const float cy = 0.5f * (icon.minY() + icon.maxY());
      // The drawn icon and its larger pressed square share a corner's neighbourhood: the
      // icon's centre, turned back into the card's frame, lies inside the square.
      const float c = std::cos(card.angle), sn = std::sin(card.angle);
      const float dx = cx - card.centre.x, dy = cy - card.centre.y;
      const float lx = card.centre.x + dx * c + dy * sn, ly = card.centre.y - dx * sn + dy * c;
      EXPECT_GT(lx, card.remove.area.x) << at(s, "delete icon");
      EXPECT_LT(lx, card.remove.area.x + card.remove.area.w) << at(s, "delete icon");
      EXPECT_LT(ly, card.remove.area.y) << at(s, "delete icon");
      EXPECT_GT(ly, card.remove.area.y - card.remove.area.h) << at(s, "delete icon");
    }
    // SHARE of "Dunes" (no code, drawn first) is faded; of "Hill" (coded) it is not.
    std::vector<float> shareAlphas;
    for (const RecordedText& t : canvas.texts)
      if (t.text == "SHARE") shareAlphas.push_back(t.colour[3]);
    ASSERT_EQ(shareAlphas.size(), 2u);
    EXPECT_LT(shareAlphas[0], shareAlphas[1]);
  }
}

// A level without a name, own or fetched, is titled as the finish and pause screens title
// it, never left a blank card.
TEST_F(UserLevelScreens, CardsOfUnnamedLevelsAreTitledLevel) {
  resize({1024, 768});
  addSlot("", false, "");
  addSlot("  ", false, "");
  addFetched(1158, "");
  const float angles[] = {0.0f, 0.0f, 0.0f, 0.0f};
  drawUserLevels(gd, canvas, canvas.metrics(), angles);
  ASSERT_EQ(canvas.quadsOf(kCardUser).size(), 3u);
  std::size_t titled = 0;
  for (const RecordedText& t : canvas.texts) {
    EXPECT_FALSE(t.text.find_first_not_of(" \t") == std::string::npos) << "a blank text";
    if (t.text == "Level") ++titled;
  }
  EXPECT_EQ(titled, 3u);
}

// An own level's thumbnail fills the face's whole picture window (18 of the face's 276
// pixels in from either side, from 18 to 196 of its 400 down), the number plate laid over
// it again, and keeps its shape: a wider picture loses its sides alike, a taller one its
// top; a fetched level's card has none here.
TEST_F(UserLevelScreens, AThumbnailFillsItsWindowUnderTheNumberPlateKeepingItsShape) {
  const struct { int w, h; } pictures[] = {{320, 240}, {427, 240}, {240, 240}, {640, 180}};
  canvas.thumbnails = true;
  for (const ScreenSize& s : kLayoutSizes) {
    for (const auto& p : pictures) {
      resize(s);
      canvas.setSprite("thumbnail 0", p.w, p.h);
      gd.save_slots_clear();
      gd.setSave_slots_count(0);
      gd.downloaded_levels_clear();
      gd.setDownloaded_levels_count(0);
      addSlot("Hill", true, "QX7A");
      addFetched(1158, "Friend's level");
      const float upright[] = {0.0f, 0.0f, 0.0f};
      drawUserLevels(gd, canvas, canvas.metrics(), upright);
      const std::string what = at(s, "a picture ") + std::to_string(p.w) + "x" + std::to_string(p.h);
      const std::vector<RecordedQuad> faces = canvas.quadsOf(kCardUser);
      ASSERT_EQ(faces.size(), 2u) << what;
      ASSERT_EQ(canvas.quadsOf("thumbnail 1").size(), 0u) << what << ": a thumbnail of a fetched level";
      const std::vector<RecordedQuad> shown = canvas.quadsOf("thumbnail 0");
      ASSERT_EQ(shown.size(), 1u) << what;
      const RecordedQuad& face = faces[1];  // the own level's card, drawn after the fetched one's
      const RecordedQuad& picture = shown[0];
      const float fw = face.maxX() - face.minX(), fh = face.maxY() - face.minY();
      EXPECT_NEAR(picture.maxY(), face.maxY() - 18.0f / 400.0f * fh, 1e-2f) << what << ": the window's top";
      EXPECT_NEAR(picture.minY(), face.maxY() - 196.0f / 400.0f * fh, 1e-2f) << what << ": the window's bottom";
      EXPECT_NEAR(picture.minX(), face.minX() + 18.0f / 276.0f * fw, 1e-2f) << what << ": the window's left";
      EXPECT_NEAR(picture.maxX(), face.maxX() - 18.0f / 276.0f * fw, 1e-2f) << what << ": the window's right";
      EXPECT_GT(picture.z(), face.z()) << what << ": over the face";
      // Its shape kept: the part shown has the window's proportions, cut evenly from the
      // sides or from the top.
      ASSERT_TRUE(picture.ownUv) << what;
      const float u0 = picture.uv[0], u1 = picture.uv[2], v0 = picture.uv[5], v1 = picture.uv[1];
      const float shownW = (u1 - u0) * static_cast<float>(p.w), shownH = (v1 - v0) * static_cast<float>(p.h);
      const float windowAspect = (picture.maxX() - picture.minX()) / (picture.maxY() - picture.minY());
      EXPECT_NEAR(shownW / shownH, windowAspect, 1e-3f) << what << ": the picture's proportions";
      EXPECT_FLOAT_EQ(v1, 1.0f) << what << ": the picture's bottom";
      EXPECT_NEAR(u0, 1.0f - u1, 1e-5f) << what << ": cut evenly from the sides";
      EXPECT_TRUE(u0 == 0.0f || v0 == 0.0f) << what << ": more cut than needed";
      // The plate over it, centred on the face's plate (40 in, 34 down), 60 pixels across.
      const std::vector<RecordedQuad> plates = canvas.quadsOf(kCardNumberPlate);
      ASSERT_EQ(plates.size(), 1u) << what;
      const RecordedQuad& plate = plates[0];
      EXPECT_NEAR(0.5f * (plate.minX() + plate.maxX()), face.minX() + 40.0f / 276.0f * fw, 1e-2f) << what;
      EXPECT_NEAR(0.5f * (plate.minY() + plate.maxY()), face.maxY() - 34.0f / 400.0f * fh, 1e-2f) << what;
      EXPECT_NEAR(plate.maxX() - plate.minX(), 60.0f / 276.0f * fw, 1e-2f) << what;
      EXPECT_GT(plate.z(), picture.z()) << what << ": the plate under the picture";
    }
  }
}

// A card's number stands in the middle of the round plate in the face's top-left corner
// (centred 40 of the face's 276 pixels in and 34 of its 400 down, its face 26 across from
// the centre), inside the plate's face, one digit or two.
TEST_F(UserLevelScreens, TheCardNumberStandsInTheMiddleOfItsRoundPlate) {
  for (const ScreenSize& s : kLayoutSizes) {
    resize(s);
    canvas.clear();
    gd.save_slots_clear();
    gd.setSave_slots_count(0);
    for (int i = 0; i < 12; ++i) addSlot("Hill", true, "QX7A");
    gd.setSave_slots_count(12);
    const float upright[16] = {};
    for (const float offset : {0.0f, -9.0f * gd.polaroid_width()}) {
      gd.setLe_slots_offset(offset);
      canvas.clear();
      drawUserLevels(gd, canvas, canvas.metrics(), upright);
      for (const std::int32_t k : {1, 2, 10, 11}) {
        if (!userLevelCardOnScreen(gd, canvas.metrics(), k)) continue;
        const RecordedText* number = text(std::to_string(k));
        ASSERT_NE(number, nullptr) << at(s, "number ") << k;
        const UserLevelCard card = userLevelCard(gd, canvas.metrics(), canvas, upright, k, 0);
        const float faceW = 1.03f * card.P, faceH = 1.03f * card.C;
        const float cx = card.centre.x - 0.5f * faceW + 40.0f / 276.0f * faceW;
        const float cy = card.centre.y + 0.5f * faceH - 34.0f / 400.0f * faceH;
        EXPECT_NEAR(0.5f * (number->left + number->right), cx, 0.5f) << at(s, "the number's middle across ") << k;
        EXPECT_NEAR(0.5f * (number->top + number->bottom), cy, 0.5f) << at(s, "the number's middle up ") << k;
        // Inside the plate's face: every corner of the letters' box within its circle.
        const float r = 26.0f / 276.0f * faceW;
        for (const float x : {number->left, number->right}) {
          for (const float y : {number->bottom, number->top})
            EXPECT_LE(std::hypot(x - cx, y - cy), r) << at(s, "the number inside its plate ") << k;
        }
      }
    }
  }
}

TEST_F(UserLevelScreens, CardsOffTheScreenAreNotDrawn) {
  resize({1024, 768});
  for (const char* name : {"A", "B", "C", "D", "E", "F", "G", "H"}) addSlot(name, false, "");
  gd.setLe_slots_offset(-2.5f * gd.polaroid_width());
  drawUserLevels(gd, canvas, canvas.metrics(), {});
  EXPECT_TRUE(canvas.quadsOf(kCardUserMenu).empty());
  EXPECT_FALSE(hasText("A"));
  EXPECT_TRUE(hasText("B"));
  EXPECT_FALSE(hasText("H"));
}

TEST_F(UserLevelScreens, CodePanelShowsTheTypedCodeAndItsButtons) {
  resize({1024, 768});
  gd.setLe_download_menu_on(true);
  gd.setLevelCodeDownload("abc");
  drawUserLevels(gd, canvas, canvas.metrics(), {});
  const UserLevelPanels p = userLevelPanels(gd, canvas.metrics(), canvas);
  EXPECT_TRUE(hasText("ENTER LEVEL CODE"));
  // Frame 0: the cursor is on.
  EXPECT_TRUE(hasText("abc_"));
  expectSameRect(quadOf(canvas, kCodeOkButton), p.codeOk.drawn, "download");
  expectSameRect(quadOf(canvas, kMenuBack, 1), p.codeClose.drawn, "close");
}

// A key the code field refused says why in red, in the footer's place and within the
// panel; the next key taken brings the footer back.
TEST_F(UserLevelScreens, CodePanelSaysWhyAKeyWasRefused) {
  resize({1024, 768});
  gd.setLe_download_menu_on(true);
  gd.setLevelCodeDownload("zzzz");
  const struct {
    std::int32_t refusal;
    const char* first;
    const char* second;
  } cases[] = {
      {kCodeFieldFull, "A CODE HAS FOUR CHARACTERS:", "BACKSPACE TAKES ONE BACK"},
      {kCodeFieldNotInCodes, "CODES HAVE LETTERS AND 2 TO 9,", "BUT NO L, 0, 1, SPACE OR SIGN"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    gd.setLevel_code_refusal(c.refusal);
    canvas.clear();
    drawUserLevels(gd, canvas, canvas.metrics(), {});
    EXPECT_FALSE(hasText("GET MORE CODES AT"));
    for (const char* line : {c.first, c.second}) {
      const RecordedText* t = text(line);
      ASSERT_NE(t, nullptr) << line;
      EXPECT_GT(t->colour[0], 0.5f);
      EXPECT_LT(t->colour[1], 0.2f);
      // Inside the 0.6 W panel.
      EXPECT_GE(t->x, 0.2f * 1024.0f);
      EXPECT_LE(t->x + RecordingCanvas::width(t->text, t->scale), 0.8f * 1024.0f);
    }
  }
  gd.setLevel_code_refusal(kCodeFieldTookKey);
  canvas.clear();
  drawUserLevels(gd, canvas, canvas.metrics(), {});
  EXPECT_TRUE(hasText("GET MORE CODES AT"));
  EXPECT_FALSE(hasText("A CODE HAS FOUR CHARACTERS:"));
}

TEST_F(UserLevelScreens, ResharePanelShowsTheCode) {
  resize({1024, 768});
  gd.setLe_reshare_menu_on(true);
  gd.setLe_reshare_code("QX7A");
  drawUserLevels(gd, canvas, canvas.metrics(), {});
  const UserLevelPanels p = userLevelPanels(gd, canvas.metrics(), canvas);
  EXPECT_TRUE(hasText("SHARE LEVEL CODE"));
  EXPECT_TRUE(hasText("QX7A"));
  expectSameRect(barOf(canvas, kThinButton, 0), p.shareMail, "EMAIL FRIEND");
  // Without tweets the mail button stands alone from 0.36 W to 0.64 W.
  EXPECT_NEAR(p.shareMail.x, 0.36f * 1024.0f, 1e-3f);
  EXPECT_NEAR(p.shareMail.w, 0.28f * 1024.0f, 1e-3f);
}
