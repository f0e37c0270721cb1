// The pointer on the settings panel: sliders with their preview loops, the switches, the
// key set-up page and its capture rules, resetting the progress, the links, and what a
// closed panel leaves in the preferences file.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/state/KeyRefusals.h"
#include "game/update/InputRecording.h"
#include "menus/SettingsTouches.h"
#include "platform/Paths.h"
#include "platform/Shell.h"
#include "tests/menus/RaceTouchSupport.h"

namespace ridingtest {
namespace {

// A sound whose previews really take a channel, and resources that say what the shadow
// switch asked of them.
struct PreviewSound : MenuSound {
  int playSfx(int id, float volume, bool loop) override {
    MenuSound::playSfx(id, volume, loop);
    return 7;
  }
  void stopSound(int channel) override { calls.push_back("stop " + std::to_string(channel)); }
  void setSoundVolume(int channel, float volume) override {
    calls.push_back("volume " + std::to_string(channel) + " " + std::to_string(volume).substr(0, 4));
  }
  void logMusicVolume() override { calls.push_back("music-log"); }
};

struct ShadowResources : RecordingWorldResources {
  void setLevelShadows(bool on) override { calls.push_back(on ? "shadows on" : "shadows off"); }
  void prepareLevelShadows(GameData&) override { calls.push_back("prepare shadows"); }
};

struct FakeOpener : platform::UrlOpener {
  bool openUrl(const std::string& url) override {
    opened.push_back(url);
    return true;
  }
  std::vector<std::string> opened;
};

// Screen pixels (x, y up from the bottom) on a 1024 x 768 screen with the fixture's pictures.
struct Spot {
  float x, y;
};
constexpr Spot kEffectsKnob{532, 600}, kMusicKnob{532, 520}, kControlsKnob{532, 350};
constexpr Spot kClose{50, 740}, kKeySetup{100, 240}, kReset{100, 130}, kShadows{800, 240}, kAbout{800, 130},
    kLink1{750, 600}, kLink3{750, 380}, kFirstKeyRow{700, 600}, kLastKeyRow{700, 200};

class SettingsTouchesTest : public RaceTouchFixture {
 protected:
  void SetUp() override {
    RaceTouchFixture::SetUp();
    services = WorldServices{&sound, &shadows};
    t.services.world = services;
    t.services.urlOpener = &opener;
    gd->setGame_state(kStateMainMenu);
    gd->setSettings_menu_on(true);
    gd->setMusic_volume(0.5f);
    gd->setCrowd_volume(0.5f);
    gd->setControls_position(0.5f);
  }
  void press(Spot p) { settingsTouchBegan(*gd, t, at(p.x, p.y)); }
  void drag(Spot p) { settingsTouchMoved(*gd, t, at(p.x, p.y)); }
  void release(Spot p) { settingsTouchEnded(*gd, t, at(p.x, p.y)); }
  void tap(Spot p) {
    press(p);
    release(p);
  }

  PreviewSound sound;
  ShadowResources shadows;
  FakeOpener opener;
};

TEST_F(SettingsTouchesTest, ASliderHoldsAtTheEndsOfItsTrackAndItsPreviewStopsWhereverItIsLetGo) {
  struct Case {
    const char* what;
    Spot knob;
    float pointerX;
    float (GameData::*value)() const;
    float expected;
  };
  for (const Case& c :
       {Case{"effects left of the track", kEffectsKnob, 10.0f, &GameData::sfx_volume, 0.0f},
        Case{"effects right of the track", kEffectsKnob, 1020.0f, &GameData::sfx_volume, 1.0f},
        Case{"music in the middle", kMusicKnob, 532.5454f, &GameData::music_volume, 0.5f},
        Case{"controls left of the track", kControlsKnob, -500.0f, &GameData::controls_position, 0.0f}}) {
    SCOPED_TRACE(c.what);
    gd->setSfx_volume(0.5f);  // every knob in the middle of its track
    gd->setControls_position(0.5f);
    press(c.knob);
    ASSERT_NE(gd->settings_menu_drag_on(), 0);
    drag({c.pointerX, c.knob.y});
    EXPECT_NEAR(((*gd).*c.value)(), c.expected, 1e-4f);
    release({c.pointerX, 10.0f});  // far below the panel's buttons
    EXPECT_EQ(gd->settings_menu_drag_on(), 0);
  }
  // The effects slider's preview: started on each grab at the volume + 0.01, stopped on
  // each release, outside the panel included.
  EXPECT_EQ(sound.count("sfx 1 0.51 1"), 2);
  EXPECT_EQ(sound.count("stop 7"), 2);
  EXPECT_EQ(settingsPreviewChannel(*gd), 0);
  // The music's grab, its drag on frame 0 (a multiple of 3) and its release.
  EXPECT_EQ(sound.count("music-volume 0.5"), 3);
}

TEST_F(SettingsTouchesTest, LettingGoOfTheMusicKnobSetsTheVolumeLetGoOfAndLogsIt) {
  // Dragged to the left end on a frame the live volume skips: only the release applies it.
  gd->ianimator()->setFrame(1);
  press(kMusicKnob);
  drag({10, kMusicKnob.y});
  EXPECT_EQ(sound.count("music-volume 0"), 1);  // the grab's 0.5 only
  EXPECT_EQ(sound.count("music-log"), 0);
  release({10, kMusicKnob.y});
  ASSERT_GE(sound.calls.size(), 2u);
  EXPECT_EQ(sound.calls[sound.calls.size() - 2], "music-volume 0");
  EXPECT_EQ(sound.calls.back(), "music-log");
  // The effects knob's release says nothing of the music.
  press(kEffectsKnob);
  release(kEffectsKnob);
  EXPECT_EQ(sound.count("music-log"), 1);
}

TEST_F(SettingsTouchesTest, ATrackWithNoLengthStillGivesAVolumeOfZeroOrOne) {
  shell.sizes.erase("Settings-Slider.tga");
  // The knob sits at the track's one point, 0.5 W.
  press({512, 600});
  ASSERT_EQ(gd->settings_menu_drag_on(), 1);
  for (auto [x, expected] : {std::pair{100.0f, 0.0f}, std::pair{512.0f, 0.0f}, std::pair{900.0f, 1.0f}}) {
    drag({x, 600});
    EXPECT_FALSE(std::isnan(gd->sfx_volume()));
    EXPECT_EQ(gd->sfx_volume(), expected) << x;
  }
}

TEST_F(SettingsTouchesTest, TheLiveVolumeFollowsEveryThirdFrameAndAReleaseOnAButtonAfterADragPressesNothing) {
  gd->ianimator()->setFrame(1);
  press(kEffectsKnob);
  drag({1020, 600});
  EXPECT_EQ(sound.count("volume 7"), 0);
  gd->ianimator()->setFrame(3);
  drag({1020, 600});
  EXPECT_EQ(sound.count("volume 7 1.00"), 1);
  // The knob now lies over the first link button: letting go there only ends the drag.
  release(kLink1);
  EXPECT_TRUE(opener.opened.empty());
  EXPECT_EQ(sound.count("click"), 0);
}

TEST_F(SettingsTouchesTest, TheShadowsSwitchBuildsTheShadowsOnlyWhenItTurnsThemOn) {
  gd->setShadows_on(false);
  tap(kShadows);
  EXPECT_TRUE(gd->shadows_on());
  EXPECT_EQ(shadows.calls, (std::vector<std::string>{"shadows on", "prepare shadows"}));
  shadows.calls.clear();
  tap(kShadows);
  EXPECT_FALSE(gd->shadows_on());
  EXPECT_EQ(shadows.calls, std::vector<std::string>{"shadows off"});
}

TEST_F(SettingsTouchesTest, NothingAnswersWhileThePanelSlides) {
  gd->setSettings_pos_y(12.0f);
  for (Spot p : {kEffectsKnob, kShadows, kClose, kAbout}) tap(p);
  EXPECT_EQ(gd->settings_menu_drag_on(), 0);
  EXPECT_TRUE(gd->settings_menu_on());
  EXPECT_FALSE(gd->about_on());
  EXPECT_TRUE(sound.calls.empty());
}

TEST_F(SettingsTouchesTest, ThePagesOpenAndCloseAndTheAboutPageRollsFromTheTop) {
  gd->animator()->setFrame(500);
  tap(kAbout);
  EXPECT_TRUE(gd->about_on());
  EXPECT_EQ(gd->animator()->getFrame(), 0);
  EXPECT_EQ(sound.calls, (std::vector<std::string>{"click 0.5 1", "click 0.5 0"}));
  tap(kShadows);  // a main-page button under the about page does nothing
  EXPECT_EQ(shadows.calls.size(), 0u);
  tap(kClose);
  EXPECT_FALSE(gd->about_on());
  EXPECT_TRUE(gd->settings_menu_on());

  tap(kKeySetup);
  ASSERT_TRUE(gd->configuration_on());
  tap(kLastKeyRow);
  EXPECT_EQ(gd->configuration_capture_key(), 5);
  tap(kFirstKeyRow);
  EXPECT_EQ(gd->configuration_capture_key(), 1);
  tap(kClose);
  EXPECT_FALSE(gd->configuration_on());
  EXPECT_EQ(gd->configuration_capture_key(), 0);
}

// A refused key says why on the page (configuration_refusal), until the next key taken,
// the next row pressed or the page closed.
TEST_F(SettingsTouchesTest, KeyCaptureRefusesPauseAndTheArrowsForRestartAndSaysWhy) {
  struct Case {
    const char* what;
    std::int32_t row;
    std::uint16_t key;
    std::int32_t captureAfter;
    std::uint16_t restartAfter, accelerateAfter;
    std::int32_t refusal;
  };
  for (const Case& c :
       {Case{"p is refused and the capture stays open", 1, 'p', 1, 'r', 0xF700, kKeyCapturePauseKey},
        Case{"P (with Shift) pauses too", 1, 'P', 1, 'r', 0xF700, kKeyCapturePauseKey},
        Case{"p for restart", 5, 'p', 5, 'r', 0xF700, kKeyCapturePauseKey},
        Case{"an arrow for restart ends the capture unchanged", 5, 0xF702, 0, 'r', 0xF700, kKeyCaptureArrowReset},
        Case{"w becomes the accelerate key", 1, 'w', 0, 'r', 'w', kKeyCaptureTookKey}}) {
    SCOPED_TRACE(c.what);
    gd->setKey_restart('r');
    gd->setKey_accelerate(0xF700);
    gd->setConfiguration_on(true);
    gd->setConfiguration_capture_key(c.row);
    gd->setConfiguration_refusal(kKeyCaptureTookKey);
    addKeyDown(*gd, c.key);
    captureConfiguredKey(*gd, t);
    resetKeyDown(*gd);
    EXPECT_EQ(gd->configuration_capture_key(), c.captureAfter);
    EXPECT_EQ(gd->key_restart(), c.restartAfter);
    EXPECT_EQ(gd->key_accelerate(), c.accelerateAfter);
    EXPECT_EQ(gd->configuration_refusal(), c.refusal);
  }
  // Pressing a row starts afresh; so does the page's close.
  gd->setConfiguration_refusal(kKeyCaptureArrowReset);
  tap(kFirstKeyRow);
  EXPECT_EQ(gd->configuration_capture_key(), 1);
  EXPECT_EQ(gd->configuration_refusal(), kKeyCaptureTookKey);
  gd->setConfiguration_refusal(kKeyCapturePauseKey);
  tap(kClose);
  EXPECT_FALSE(gd->configuration_on());
  EXPECT_EQ(gd->configuration_refusal(), kKeyCaptureTookKey);
}

// One key does one thing: a key bound to another row changes places with the row's old key,
// with a note; a swap that would give restart an arrow is refused, with a note.
TEST_F(SettingsTouchesTest, KeyCaptureSwapsOrRefusesAKeyAlreadyBound) {
  struct Case {
    const char* what;
    std::int32_t row;
    std::uint16_t key;
    std::uint16_t accelerate, brake, restart;
    const char* note;  // the alert's title, or none
  };
  for (const Case& c :
       {Case{"brake's key for accelerate: swapped", 1, 0xF701, 0xF701, 0xF700, 'r', "Keys Swapped"},
        Case{"accelerate's own key again: nothing to say", 1, 0xF700, 0xF700, 0xF701, 'r', nullptr},
        Case{"restart's key for accelerate: restart may not take the arrow", 1, 'r', 0xF700, 0xF701, 'r', "Key In Use"},
        Case{"accelerate's key for restart: refused as every arrow is", 5, 0xF700, 0xF700, 0xF701, 'r', nullptr},
        Case{"a free key", 2, 'b', 0xF700, 'b', 'r', nullptr}}) {
    SCOPED_TRACE(c.what);
    gd->setUi_alert_on(false);
    gd->setKey_accelerate(0xF700);
    gd->setKey_brake(0xF701);
    gd->setKey_restart('r');
    gd->setConfiguration_on(true);
    gd->setConfiguration_capture_key(c.row);
    addKeyDown(*gd, c.key);
    captureConfiguredKey(*gd, t);
    resetKeyDown(*gd);
    EXPECT_EQ(gd->configuration_capture_key(), 0);
    EXPECT_EQ(gd->key_accelerate(), c.accelerate);
    EXPECT_EQ(gd->key_brake(), c.brake);
    EXPECT_EQ(gd->key_restart(), c.restart);
    EXPECT_EQ(gd->ui_alert_on(), c.note != nullptr);
    if (c.note) {
      EXPECT_EQ(gd->ui_alert_title(), c.note);
    }
    // Never one key on two rows.
    EXPECT_NE(gd->key_accelerate(), gd->key_brake());
  }
  // The note names both rows and both keys.
  gd->setKey_accelerate(0xF700);
  gd->setKey_brake('s');
  gd->setConfiguration_capture_key(1);
  addKeyDown(*gd, 's');
  captureConfiguredKey(*gd, t);
  resetKeyDown(*gd);
  EXPECT_EQ(gd->ui_alert_message(), "S was the BRAKE key: BRAKE is now UP ARROW.");
}

TEST_F(SettingsTouchesTest, ResetAsksFirstAndTheLinksOpenTheGamesOwnPages) {
  tap(kReset);
  EXPECT_TRUE(gd->ui_alert_on());
  EXPECT_EQ(gd->ui_alert_action(), 8);
  EXPECT_EQ(gd->ui_alert_title(), "CONFIRM");
  EXPECT_EQ(gd->ui_alert_message(), "Do you really want to reset game progress?");
  EXPECT_EQ(gd->ui_alert_ok_button_title(), "YES");
  EXPECT_EQ(gd->ui_alert_cancel_button_title(), "NO");

  platform::setResourcesDirOverride("/opt/rally vane/Resources");
  tap(kLink1);
  tap(kLink3);
  platform::setResourcesDirOverride("");
  EXPECT_EQ(opener.opened, (std::vector<std::string>{"file:///opt/rally%20vane/Resources/pages/readme.html",
                                                     "file:///opt/rally%20vane/Resources/pages/levels.html"}));
  EXPECT_EQ(settingsLinkAddress(0), "");
  EXPECT_EQ(settingsLinkAddress(4), "");
  EXPECT_EQ(gd->ui_alert_title(), "CONFIRM");  // opened pages raise no alert of their own
}

// A desktop that cannot open the page (no xdg-open): the press does not vanish, the alert
// says so and names the page.
TEST_F(SettingsTouchesTest, ALinkTheDesktopCannotOpenSaysSo) {
  struct Refusing : platform::UrlOpener {
    bool openUrl(const std::string&) override { return false; }
  } refusing;
  t.services.urlOpener = &refusing;
  tap(kLink3);
  EXPECT_TRUE(gd->ui_alert_on());
  EXPECT_EQ(gd->ui_alert_title(), "Could Not Open Page");
  EXPECT_NE(gd->ui_alert_message().find("pages/levels.html"), std::string::npos) << gd->ui_alert_message();
  EXPECT_EQ(gd->ui_alert_ok_button_title(), "OK");
  EXPECT_EQ(gd->ui_alert_cancel_button_title(), "");
}

TEST_F(SettingsTouchesTest, ClosingThePanelKeepsTheSettingsForTheNextStart) {
  press(kMusicKnob);
  drag({10, 520});
  release({10, 520});
  tap(kShadows);
  const bool shadowsOn = gd->shadows_on();
  gd->setKey_accelerate('w');
  tap(kClose);
  EXPECT_FALSE(gd->settings_menu_on());

  auto next = std::make_unique<GameData>();
  ASSERT_EQ(next->loadUserPrefs(GameData::userPrefsPath(), false), 0);
  EXPECT_EQ(next->music_volume(), 0.0f);
  EXPECT_EQ(next->shadows_on(), shadowsOn);
  EXPECT_EQ(next->key_accelerate(), 'w');
}

}  // namespace
}  // namespace ridingtest
