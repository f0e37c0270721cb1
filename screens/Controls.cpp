/*
 * Keeps the controls a screen builds as an ordered list, gives each control id a printable name,
 * and answers which control lies under a pointer. Each control's press area is widened to cover
 * what is drawn of it. `at` returns the first listed control whose area holds the pointer, tested
 * flat or turned about its pivot. `find` looks a control up by id and index alone. The name table
 * is checked against the enum at compile time, so `controlName` can index it directly by the id's
 * value.
 */
#include "screens/Controls.h"

#include <algorithm>

#include "game/state/GameData.h"
#include "game/state/PointerHitTest.h"

namespace {

// Each control's name, beside its id: the table is checked entry by entry below (every id
// in its place, no name twice), so a control added to the enum without its name, or a name
// left on the wrong line, stops the build.
struct ControlNameEntry {
  ControlId id;
  const char* name;
};

constexpr ControlNameEntry kNames[] = {
    {ControlId::AlertOk, "alert OK"},
    {ControlId::AlertCancel, "alert cancel"},
    {ControlId::ListBack, "back"},
    {ControlId::ListTab, "tab"},
    {ControlId::LevelCard, "level card"},
    {ControlId::CardRow, "card row"},
    {ControlId::CreateLevel, "create"},
    {ControlId::DownloadCode, "download"},
    {ControlId::CardUpper, "card upper"},
    {ControlId::CardLower, "card lower"},
    {ControlId::CardEdit, "card edit"},
    {ControlId::CardDelete, "card delete"},
    {ControlId::PanelClose, "panel close"},
    {ControlId::CodeField, "code field"},
    {ControlId::CodeOk, "code OK"},
    {ControlId::ShareMail, "share mail"},
    {ControlId::ShareTweet, "share tweet"},
    {ControlId::PanelOutside, "panel outside"},
    {ControlId::LevelName, "level name"},
    {ControlId::Theme, "theme"},
    {ControlId::Difficulty, "difficulty"},
    {ControlId::CopyLevel, "backup"},
    {ControlId::ShareLevel, "share"},
    {ControlId::QuitMenu, "quit"},
    {ControlId::MenuOutside, "menu outside"},
    {ControlId::SharingClose, "sharing back"},
    {ControlId::TestRide, "test level"},
    {ControlId::Upload, "share level"},
    {ControlId::SharingTweet, "sharing tweet"},
    {ControlId::SharingMail, "sharing mail"},
    {ControlId::Options, "options"},
    {ControlId::Exit, "exit"},
    {ControlId::Achievements, "achievements"},
    {ControlId::Leaderboards, "leaderboards"},
    {ControlId::DifficultyCard, "difficulty card"},
    {ControlId::Rider, "rider"},
    {ControlId::CheckpointMode, "checkpoint mode"},
    {ControlId::RiderBack, "rider back"},
    {ControlId::RiderLeft, "rider left"},
    {ControlId::RiderRight, "rider right"},
    {ControlId::RiderSelect, "select"},
    {ControlId::Carousel, "carousel"},
    {ControlId::PanelBack, "panel back"},
    {ControlId::BoardMode, "board mode"},
    {ControlId::Slider, "slider"},
    {ControlId::SettingsButton, "settings button"},
    {ControlId::Link, "link"},
    {ControlId::KeyRow, "key row"},
    {ControlId::HudRetry, "HUD retry"},
    {ControlId::HudPause, "HUD pause"},
    {ControlId::CrashRestart, "crash restart"},
    {ControlId::RaceEditor, "race editor"},
    {ControlId::NextLevel, "next level"},
    {ControlId::BackToEditor, "back to editor"},
    {ControlId::PlayAgain, "play again"},
    {ControlId::LevelList, "level list"},
    {ControlId::Resume, "resume"},
    {ControlId::EditorMenu, "editor menu"},
    {ControlId::EditorZoom, "editor zoom"},
    {ControlId::EditorSnap, "editor snap"},
    {ControlId::EditorLocations, "editor locations"},
    {ControlId::EditorTestRide, "editor test ride"},
    {ControlId::EditorDelete, "editor delete"},
    {ControlId::EditorTexture, "editor texture"},
    {ControlId::Palette, "palette"},
};

// Compile-time string equality: walks both strings while they match, then compares the stopping
// characters, so "tab" and "tabs" differ because '\0' is not 's'.
constexpr bool sameText(const char* a, const char* b) {
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}

constexpr bool namesInOrderAndUnique() {
  for (std::size_t i = 0; i < std::size(kNames); ++i) {
    // Entry i must carry the id whose value is i; this is what lets `controlName` use the id as an
    // index with no search.
    if (static_cast<std::size_t>(kNames[i].id) != i) return false;
    for (std::size_t j = 0; j < i; ++j)
      if (sameText(kNames[i].name, kNames[j].name)) return false;
  }
  return true;
}
// With the in-order check below, this means each id from AlertOk to Palette has exactly one entry.
static_assert(std::size(kNames) == kControlIdCount);
static_assert(namesInOrderAndUnique());

}  // namespace

const char* controlName(ControlId id) {
  const auto i = static_cast<std::size_t>(id);
  // An id outside the enum's named values, such as one cast from 200, falls past the table and
  // reads "?".
  return i < std::size(kNames) ? kNames[i].name : "?";
}

ScreenControl& ScreenControls::add(ControlId id, std::int32_t index, const OverlayRect& drawn,
                                   const OverlayRect& area) {
  ScreenControl c;
  c.id = id;
  c.index = index;
  c.drawn = drawn;
  // The requested area is merged with the drawn rectangle, so a press on the picture is never lost
  // even when `area` is smaller or misplaced.
  c.area = unionOf(drawn, area);
  list_.push_back(c);
  // The reference points into the vector, so it stays valid only until the next add, which may
  // reallocate the vector.
  return list_.back();
}

ScreenControl& ScreenControls::addTurned(ControlId id, std::int32_t index, const OverlayRect& drawn,
                                         const OverlayRect& area, OverlayPoint pivot, float angle) {
  // The control is added as usual, then its pivot and angle are set; both rectangles stay in the
  // card's frame.
  ScreenControl& c = add(id, index, drawn, area);
  c.pivot = pivot;
  c.angle = angle;
  return c;
}

bool ScreenControls::holds(const GameData& gd, const ScreenControl& c, float fromTop, float fromLeft) {
  const OverlayRect& r = c.area;
  // An angle of exactly 0 takes the plain rectangle test, which is passed the screen's flip
  // setting; any other angle takes the turned test about the pivot.
  if (c.angle == 0.0f) return hitTestRect(gd, fromTop, fromLeft, r.x, r.y, r.w, r.h, gd.flip_screen());
  return hitTestTurnedRect(gd, fromTop, fromLeft, r.x, r.y, r.w, r.h, c.pivot.x, c.pivot.y, c.angle);
}

const ScreenControl* ScreenControls::at(const GameData& gd, float fromTop, float fromLeft) const {
  for (const ScreenControl& c : list_)
    if (holds(gd, c, fromTop, fromLeft)) return &c;
  return nullptr;
}

const ScreenControl* ScreenControls::find(ControlId id, std::int32_t index) const {
  // Matches id and index together; if the same pair was added twice, the earlier entry is
  // returned.
  for (const ScreenControl& c : list_)
    if (c.is(id, index)) return &c;
  return nullptr;
}
