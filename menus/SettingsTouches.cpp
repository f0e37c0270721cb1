// The pointer on the settings panel (an overlay of the main menu): the four sliders, the
// switches, the key set-up, statistics and about pages, resetting the progress and the link
// buttons. Buttons click on press and act on release; sliders act on press and drag. The
// panel takes nothing while it slides (settings_pos_y not 0).
#include "menus/SettingsTouches.h"

#include <cmath>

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
#include "screens/OverlayToolkit.h"

namespace {

constexpr const char* kSliderTrack = "Settings-Slider.tga";
constexpr const char* kSliderKnob = "Settings-Slider-Button.tga";
constexpr const char* kLinkIcons[3] = {"Settings-Twitter.tga", "Settings-Blogspot.tga", "Settings-Facebook.tga"};
constexpr const char* kLinkPages[3] = {"readme.html", "credits.html", "levels.html"};

// The looping sounds a volume slider previews while held: effects and crowd.
constexpr int kEffectsPreviewSound = 1;
constexpr int kCrowdPreviewSound = 40;
// A held slider applies its value live only every third frame.
constexpr std::int32_t kLiveEveryFrames = 3;

enum Slider : std::int32_t { kNone = 0, kEffects = 1, kMusic = 2, kCrowd = 3, kControls = 4 };
constexpr float kKnobTops[4] = {0.815f, 0.705f, 0.595f, 0.485f};  // x H, sliders 1..4

// The track of every slider: its length and its left end.
struct Track {
  float length = 0.0f, base = 0.0f;
};

Track sliderTrack(const GameTick& tick, const TouchAt& at) {
  const float length = 1.13f * at.s * TickSpriteSizes(tick).spriteSize(kSliderTrack).w;
  return {length, 0.5f * at.W - length / 2.2f};
}

float sliderValue(const GameData& gd, std::int32_t slider) {
  switch (slider) {
    case kEffects:
      return gd.sfx_volume();
    case kMusic:
      return gd.music_volume();
    case kCrowd:
      return gd.crowd_volume();
    default:
      return gd.controls_position();
  }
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

void grabSlider(GameData& gd, const GameTick& tick, const TouchAt& at) {
  if (!gd.settings_menu_on() || pageOpen(gd)) return;
  const Track track = sliderTrack(tick, at);
  const OverlaySize knob = TickSpriteSizes(tick).spriteSize(kSliderKnob);
  const float k = 1.13f * at.s * knob.w;
  for (std::int32_t slider = kEffects; slider <= kControls; ++slider) {
    const float left = track.base + sliderValue(gd, slider) * track.length - k;
    if (!isPointInRect(gd, at, {left, kKnobTops[slider - 1] * at.H, 2.0f * k, 1.13f * at.s * knob.h})) continue;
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
    return;
  }
}

// ---- The pages' buttons ----
OverlayRect closeButton(const TouchAt& at) { return {0.0f, at.H, 0.2f * at.W, 0.2f * at.H}; }

OverlayRect keyRow(const GameData& gd, const GameTick& tick, const TouchAt& at, std::int32_t row) {
  const float H = at.H;
  return {0.5f * at.W + 1.25f * H / 6.0f, 0.81f * H - gd.settings_pos_y() - static_cast<float>(row) * 0.125f * H,
          0.35f * H, 1.13f * at.s * TickSpriteSizes(tick).spriteSize(kThickButton).h};
}

enum MainButton { kClose, kKeySetup, kGhost, kReset, kStatistics, kShadows, kAbout, kLink1, kLink2, kLink3, kCount };

// The main page's buttons where a release acts on them; on press the two wide buttons are
// a little narrower.
OverlayRect mainButton(const GameTick& tick, const TouchAt& at, MainButton b, bool press) {
  const float W = at.W, H = at.H, s = at.s;
  const float rh = s * TickSpriteSizes(tick).spriteSize(kThickButton).h;
  const float wide = press ? 0.46f * H : 0.47f * H;
  const float left = 0.5f * W - 0.6f * H, middle = 0.5f * W - 0.11f * H, right = 0.5f * W + 0.33f * H / 1.4f;
  switch (b) {
    case kClose:
      return closeButton(at);
    case kKeySetup:
      return {left, 0.35f * H, wide, rh};
    case kGhost:
      return {middle, 0.35f * H, 0.33f * H, rh};
    case kReset:
      return {left, 0.21f * H, wide, rh};
    case kStatistics:
      return {middle, 0.21f * H, 0.33f * H, rh};
    case kShadows:
      return {right, 0.35f * H, 0.33f * H, rh};
    case kAbout:
      return {right, 0.21f * H, 0.33f * H, rh};
    default: {
      const std::int32_t link = b - kLink1;
      const float tops[3] = {0.815f, 0.67f, 0.525f};
      const OverlaySize icon = TickSpriteSizes(tick).spriteSize(kLinkIcons[link]);
      return {0.5f * W + 3.5f * 1.5f * s * icon.w, tops[link] * H, 1.5f * s * icon.w, 1.5f * s * icon.h};
    }
  }
}

void openResetConfirmation(GameData& gd) {
  gd.setUi_alert_action(8);
  gd.setUi_alert_title("CONFIRM");
  gd.setUi_alert_message("Do you really want to reset game progress?");
  gd.setUi_alert_ok_button_title("YES");
  gd.setUi_alert_cancel_button_title("NO");
  gd.setUi_alert_on(true);
}

// A link button's page in the player's browser. A desktop with nothing to open it (no
// xdg-open) would otherwise leave the press without a word: the opener logs why, and the
// alert says so and where the page lies, so that it can be opened by hand.
void openLinkPage(GameData& gd, const UpdateServices& services, std::int32_t link) {
  const std::string address = settingsLinkAddress(link + 1);
  if (services.opener().openUrl(address)) return;
  gd.setUi_alert_action(-1);
  gd.setUi_alert_title("Could Not Open Page");
  gd.setUi_alert_message(std::string("Nothing on this desktop opens web pages. The page is pages/") + kLinkPages[link] +
                         " in the game's resources.");
  gd.setUi_alert_ok_button_title("OK");
  gd.setUi_alert_cancel_button_title("");
  gd.setUi_alert_on(true);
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
  bool onButton = false;
  if (gd.about_on() || gd.statistics_on()) {
    onButton = isPointInRect(gd, at, closeButton(at));
  } else if (gd.configuration_on()) {
    onButton = isPointInRect(gd, at, closeButton(at));
    for (std::int32_t r = 0; r < 5 && !onButton; ++r) onButton = isPointInRect(gd, at, keyRow(gd, tick, at, r));
  } else if (gd.settings_menu_drag_on() == kNone) {
    for (int b = kClose; b < kCount && !onButton; ++b)
      onButton = isPointInRect(gd, at, mainButton(tick, at, MainButton(b), true));
  }
  if (onButton) pressClick(gd, tick);
  grabSlider(gd, tick, at);
}

void settingsTouchMoved(GameData& gd, GameTick& tick, const TouchAt& at) {
  const std::int32_t slider = gd.settings_menu_drag_on();
  if (slider < kEffects || slider > kControls || pageOpen(gd)) return;
  float p = gd.iRetina() ? 2.0f * at.x : at.x;
  if (gd.flip_screen()) p = at.W - p;
  const Track track = sliderTrack(tick, at);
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

  if (gd.about_on()) {
    if (isPointInRect(gd, at, closeButton(at))) {
      releaseClick(gd, tick);
      gd.setAbout_on(false);
    }
  } else if (gd.statistics_on()) {
    if (isPointInRect(gd, at, closeButton(at))) {
      releaseClick(gd, tick);
      gd.setStatistics_on(false);
    }
  } else if (gd.configuration_on()) {
    if (isPointInRect(gd, at, closeButton(at))) {
      releaseClick(gd, tick);
      gd.setConfiguration_on(false);
      gd.setConfiguration_capture_key(0);
      gd.setConfiguration_refusal(kKeyCaptureTookKey);
    }
    for (std::int32_t r = 0; r < 5; ++r) {
      if (!isPointInRect(gd, at, keyRow(gd, tick, at, r))) continue;
      releaseClick(gd, tick);
      gd.setConfiguration_capture_key(r + 1);
      // A new capture: what the page said about the last key no longer applies.
      gd.setConfiguration_refusal(kKeyCaptureTookKey);
    }
  } else {
    for (int b = kClose; b < kCount; ++b) {
      if (!isPointInRect(gd, at, mainButton(tick, at, MainButton(b), false))) continue;
      releaseClick(gd, tick);
      runMainButton(gd, tick.services, MainButton(b));
    }
  }
}
