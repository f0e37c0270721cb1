// The pointer on the settings panel (an overlay of the main menu): the four sliders, the
// switches, the key set-up, statistics and about pages, resetting the progress and the link
// buttons. Buttons click on press and act on release; sliders act on press and drag. The
// panel takes nothing while it slides (settings_pos_y not 0).
#include "menus/SettingsTouches.h"

#include <cmath>

#include "game/state/Alerts.h"
#include "game/state/GameData.h"
#include "game/state/KeyRefusals.h"
#include "game/update/GamePhases.h"
#include "game/update/MenuActions.h"
#include "game/world/Animations.h"
#include "game/world/WorldResources.h"
#include "game/world/WorldServices.h"
#include "menus/MenuTouches.h"
#include "menus/TouchBlocks.h"
#include "platform/Paths.h"
#include "platform/Shell.h"
#include "screens/Controls.h"
#include "screens/OverlayToolkit.h"

namespace {

constexpr const char* kLinkPages[3] = {"readme.html", "credits.html", "levels.html"};

// The looping sounds a volume slider previews while held: effects and crowd.
constexpr int kEffectsPreviewSound = 1;
constexpr int kCrowdPreviewSound = 40;
// A held slider applies its value live only every third frame.
constexpr std::int32_t kLiveEveryFrames = 3;

enum Slider : std::int32_t { kNone = 0, kEffects = 1, kMusic = 2, kCrowd = 3, kControls = 4 };

// The track of every slider: its length and its left end, as the page draws the bars.
struct Track {
  float length = 0.0f, base = 0.0f;
};

Track sliderTrack(const GameData& gd, const GameTick& tick, const TouchAt& at) {
  TickSpriteSizes sizes(tick);
  const OverlayRect bar = settingsPageLayout(touchMetrics(gd, at), sizes, gd.settings_pos_y()).sliders[0];
  return {bar.w, bar.x};
}

void setSliderValue(GameData& gd, std::int32_t slider, float v) {
  switch (slider) {
    case kEffects:
      gd.setSfx_volume(v);
      break;
    case kMusic:
      gd.setMusic_volume(v);
      break;
    case kCrowd:
      gd.setCrowd_volume(v);
      break;
    default:
      gd.setControls_position(v);
      break;
  }
}

bool pageOpen(const GameData& gd) {
  return gd.about_on() || gd.statistics_on() || gd.debug_menu_on() || gd.configuration_on();
}

void stopPreview(GameData& gd, SoundSink& sound) {
  if (gd.settings_preview_channel() != 0) sound.stopSound(gd.settings_preview_channel());
  gd.setSettings_preview_channel(0);
}

// What can be pressed on the panel's page, as drawn (screens/Controls.h).
ScreenControls panelControls(const GameData& gd, const GameTick& tick, const TouchAt& at) {
  const UiMetrics m = touchMetrics(gd, at);
  TickSpriteSizes sizes(tick);
  return mainMenuControls(gd, m, sizes);
}

void grabSlider(GameData& gd, const GameTick& tick, const ScreenControl* hit) {
  if (!gd.settings_menu_on() || pageOpen(gd) || !hit || !hit->is(ControlId::Slider)) return;
  const std::int32_t slider = hit->index + kEffects;
  gd.setSettings_menu_drag_on(slider);
  if (slider == kEffects) {
    stopPreview(gd, tick.services.world.sound());
    gd.setSettings_preview_channel(
        tick.services.world.sound().playSfx(kEffectsPreviewSound, gd.sfx_volume() + 0.01f, true));
  } else if (slider == kCrowd) {
    stopPreview(gd, tick.services.world.sound());
    gd.setSettings_preview_channel(
        tick.services.world.sound().playSfx(kCrowdPreviewSound, gd.crowd_volume() + 0.01f, true));
  } else if (slider == kMusic) {
    tick.services.world.sound().setMusicVolume(gd.music_volume());
  }
}

// ---- The pages' buttons ----
enum MainButton { kClose, kKeySetup, kGhost, kReset, kStatistics, kShadows, kAbout, kLink1, kLink2, kLink3, kCount };

// The main page's button a control is; kCount for none.
MainButton mainButtonOf(const ScreenControl* hit) {
  // The text buttons in the layout's order: the left column, the middle one, the right one.
  constexpr MainButton kTextButtons[6] = {kKeySetup, kReset, kGhost, kStatistics, kShadows, kAbout};
  if (!hit) return kCount;
  if (hit->is(ControlId::PanelBack)) return kClose;
  if (hit->is(ControlId::SettingsButton) && hit->index >= 0 && hit->index < 6) return kTextButtons[hit->index];
  if (hit->is(ControlId::Link) && hit->index >= 0 && hit->index < 3) return MainButton(kLink1 + hit->index);
  return kCount;
}

void openResetConfirmation(GameData& gd) {
  showConfirmAlert(gd, 8, "CONFIRM", "Do you really want to reset game progress?");
}

// A link button's page in the player's browser. A desktop with nothing to open it (no
// xdg-open) would otherwise leave the press without a word: the opener logs why, and the
// alert says so and where the page lies, so that it can be opened by hand.
void openLinkPage(GameData& gd, const UpdateServices& services, std::int32_t link) {
  const std::string address = settingsLinkAddress(link + 1);
  if (services.opener().openUrl(address)) return;
  showFailureAlert(gd, "Could Not Open Page",
                   std::string("Nothing on this desktop opens web pages. The page is pages/") + kLinkPages[link] +
                       " in the game's resources.");
}

void runMainButton(GameData& gd, const UpdateServices& services, MainButton b) {
  WorldResources& resources = services.world.resources();
  switch (b) {
    case kClose:
      gd.saveUserPrefs();
      gd.setSettings_menu_on(false);
      gd.setSettings_menu_drag_on(0);
      break;
    case kKeySetup:
      gd.setConfiguration_on(true);
      gd.setConfiguration_refusal(kKeyCaptureTookKey);
      break;
    case kGhost:
      gd.setGhost_on(!gd.ghost_on());
      break;
    case kReset:
      openResetConfirmation(gd);
      break;
    case kStatistics:
      gd.setStatistics_on(true);
      break;
    case kShadows:
      gd.setShadows_on(!gd.shadows_on());
      resources.setLevelShadows(gd.shadows_on());
      // Switched off, the volumes simply stop being drawn; switched on, they are built.
      if (gd.shadows_on()) resources.prepareLevelShadows(gd);
      break;
    case kAbout:
      // The credits roll from the top.
      if (gd.animator()) gd.animator()->setFrame(0);
      gd.setAbout_on(true);
      break;
    default:
      openLinkPage(gd, services, b - kLink1);
      break;
  }
}

void pressClick(const GameData& gd, const GameTick& tick) { playMenuClick(tick, gd.sfx_volume(), true); }
void releaseClick(const GameData& gd, const GameTick& tick) { playMenuClick(tick, gd.sfx_volume(), false); }

}  // namespace

std::int32_t settingsPreviewChannel(const GameData& gd) { return gd.settings_preview_channel(); }

std::string settingsLinkAddress(std::int32_t link) {
  if (link < 1 || link > 3) return std::string();
  return platform::fileUrl(platform::resourcesDir() + "/pages/" + kLinkPages[link - 1]);
}

void settingsTouchBegan(GameData& gd, GameTick& tick, const TouchAt& at) {
  if (gd.settings_pos_y() != 0.0f || !at.pressedHere) return;
  const ScreenControls controls = panelControls(gd, tick, at);
  const ScreenControl* hit = controls.at(gd, at.d, at.x);
  // The buttons click on press; a slider's knob is grabbed.
  if (hit && !hit->is(ControlId::Slider) && gd.settings_menu_drag_on() == kNone) pressClick(gd, tick);
  grabSlider(gd, tick, hit);
}

void settingsTouchMoved(GameData& gd, GameTick& tick, const TouchAt& at) {
  const std::int32_t slider = gd.settings_menu_drag_on();
  if (slider < kEffects || slider > kControls || pageOpen(gd)) return;
  float p = gd.iRetina() ? 2.0f * at.x : at.x;
  if (gd.flip_screen()) p = at.W - p;
  const Track track = sliderTrack(gd, tick, at);
  // Off either end of the track the value holds at that end; a track with no length (its
  // picture missing) has no inside, so the pointer is only left or right of it.
  float v = (p - track.base) / track.length;
  if (std::isnan(v)) v = 0.0f;
  v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
  setSliderValue(gd, slider, v);

  const std::int32_t frame = gd.ianimator() ? gd.ianimator()->getFrame() : 0;
  if (frame % kLiveEveryFrames != 0) return;
  if (slider == kEffects) {
    tick.services.world.sound().setSoundVolume(gd.settings_preview_channel(), gd.sfx_volume());
  } else if (slider == kMusic) {
    tick.services.world.sound().setMusicVolume(gd.music_volume());
  } else if (slider == kCrowd) {
    tick.services.world.sound().setSoundVolume(gd.settings_preview_channel(), gd.crowd_volume());
  }
}

void settingsTouchEnded(GameData& gd, GameTick& tick, const TouchAt& at) {
  // The end of a slider drag, wherever the pointer is let go: the preview stops and nothing
  // else of the panel takes this release.
  if (const std::int32_t slider = gd.settings_menu_drag_on(); slider != kNone) {
    if (slider == kEffects || slider == kCrowd) stopPreview(gd, tick.services.world.sound());
    if (slider == kMusic) {
      // The live volume follows the drag only every few frames: the value let go of is the
      // one the music keeps.
      tick.services.world.sound().setMusicVolume(gd.music_volume());
      tick.services.world.sound().logMusicVolume();
    }
    gd.setSettings_menu_drag_on(kNone);
    return;
  }
  if (gd.settings_pos_y() != 0.0f || !at.pressedHere) return;

  const ScreenControls controls = panelControls(gd, tick, at);
  const ScreenControl* hit = controls.at(gd, at.d, at.x);
  if (!hit) return;
  const bool back = hit->is(ControlId::PanelBack);
  if (gd.about_on()) {
    if (back) {
      releaseClick(gd, tick);
      gd.setAbout_on(false);
    }
  } else if (gd.statistics_on()) {
    if (back) {
      releaseClick(gd, tick);
      gd.setStatistics_on(false);
    }
  } else if (gd.configuration_on()) {
    if (back) {
      releaseClick(gd, tick);
      gd.setConfiguration_on(false);
      gd.setConfiguration_capture_key(0);
      gd.setConfiguration_refusal(kKeyCaptureTookKey);
    } else if (hit->is(ControlId::KeyRow)) {
      releaseClick(gd, tick);
      gd.setConfiguration_capture_key(hit->index + 1);
      // A new capture: what the page said about the last key no longer applies.
      gd.setConfiguration_refusal(kKeyCaptureTookKey);
    }
  } else if (const MainButton b = mainButtonOf(hit); b != kCount) {
    releaseClick(gd, tick);
    runMainButton(gd, tick.services, b);
  }
}
