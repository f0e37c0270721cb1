/*
 * Implements the element store over GameData's bounded tables: lookup by index or uid, editor
 * adding and removing that keep the palette counts and the shadow link in step, in-race removal by
 * flagging, removal countdowns, the per-frame culling pass, the collected-coin lists and the sway
 * offsets. Uids are found by a linear scan, and a new uid is always larger than every uid still
 * stored. Flagging leaves indices untouched, while removeElement shifts every later element down
 * one place, which the shadow link is told about.
 */
#include "game/world/ElementStore.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <utility>

#include <box2d/box2d.h>

#include <cmath>

#include "game/state/GameStates.h"
#include "game/world/Replay.h"
#include "xt/base/Log.h"

namespace {

// Keeps each palette entry's count equal to the number of stored elements of its kind,
// which the editor compares with the kind's limit.
void countInPalette(GameData& gd, std::int32_t type, std::int32_t delta) {
  // The loop does not stop at the first match, so every palette entry whose uid equals the kind is
  // adjusted.
  for (std::int32_t i = 0; i < gd.le_objects_size(); ++i) {
    le_object* entry = gd.le_objects_at(i);
    if (entry->uid == type) entry->current_count += delta;
  }
}

// Null slots are skipped and the first match in index order wins; -1 means no element has that
// uid.
std::int32_t indexOfUid(const GameData& gd, std::int32_t uid) {
  for (std::int32_t i = 0; i < gd.elements_size(); ++i) {
    const auto& e = *gd.elements_at(i);
    if (e && e->uid == uid) return i;
  }
  return -1;
}

}  // namespace

void clearElements(GameData& gd) {
  gd.elements_clear();
  gd.removed_elements_clear();
  // Palette entries stay; only their counts reset, matching the now empty table.
  for (std::int32_t i = 0; i < gd.le_objects_size(); ++i) gd.le_objects_at(i)->current_count = 0;
}

std::shared_ptr<myElement> getElement(const GameData& gd, std::int32_t index) {
  const auto* slot = gd.elements_at(index);
  return slot ? *slot : nullptr;
}

bool setElement(GameData& gd, std::int32_t index, std::shared_ptr<myElement> element) {
  auto* slot = gd.elements_at(index);
  if (!slot) return false;
  *slot = std::move(element);
  return true;
}

std::shared_ptr<myElement> getElementById(const GameData& gd, std::int32_t uid) {
  const std::int32_t index = indexOfUid(gd, uid);
  return index < 0 ? nullptr : *gd.elements_at(index);
}

std::int32_t addElement(GameData& gd, std::shared_ptr<myElement> element, ElementShadowLink* shadows) {
  if (!element) return -1;
  // Starting from the element count keeps the new uid above propCount: with 3 elements holding
  // uids 1, 2 and 7 the new uid is 8; with uids 0, 1 and 2 it is 4.
  std::int32_t highest = gd.elements_size();
  for (std::int32_t i = 0; i < gd.elements_size(); ++i) {
    const auto& e = *gd.elements_at(i);
    if (e) highest = std::max(highest, e->uid);
  }
  // Stops the + 1 below from overflowing a signed int.
  if (highest == std::numeric_limits<std::int32_t>::max()) {
    gameLog("[ERROR] no element uid left after %d, element not added", highest);
    return -1;
  }
  myElement& added = *element;
  // The uid is written before the append so the stored element carries it; a refused append puts
  // the caller's uid back, leaving the element as it came.
  const std::int32_t previous_uid = added.uid;
  added.uid = highest + 1;
  if (!gd.elements_append(element)) {
    added.uid = previous_uid;
    return -1;
  }
  // The shadow link and the palette are told only after the append has succeeded.
  if (shadows) shadows->elementAdded();
  countInPalette(gd, added.type, +1);
  return added.uid;
}

bool removeElement(GameData& gd, std::int32_t index, ElementShadowLink* shadows) {
  // Fetched before the removal, because afterwards the same index holds the next element.
  const std::shared_ptr<myElement> element = getElement(gd, index);
  if (!gd.elements_removeAt(index)) return false;
  if (element) countInPalette(gd, element->type, -1);
  // The count passed is the number left after the removal.
  if (shadows) shadows->elementRemoved(index, gd.elements_size());
  return true;
}

bool removeElementById(GameData& gd, std::int32_t uid, ElementShadowLink* shadows) {
  const std::int32_t index = indexOfUid(gd, uid);
  if (index < 0 || !removeElement(gd, index, shadows)) return false;
  // Only the by-uid removal lists the uid, and only once the table removal succeeded.
  gd.removed_elements_append(uid);
  return true;
}

void markElementRemovedById(GameData& gd, std::int32_t uid) {
  const std::shared_ptr<myElement> element = getElementById(gd, uid);
  if (!element) return;
  element->visible = false;
  element->removed = true;
  gd.removed_elements_append(uid);
}

bool setElementRemovedTimerById(GameData& gd, std::int32_t uid, float seconds) {
  const std::shared_ptr<myElement> element = getElementById(gd, uid);
  if (!element) return false;
  // The first call starts the countdown; later calls can only shorten it: with 2 s running, a call
  // with 3 returns true and changes nothing, a call with 1 sets 1 and returns false.
  if (!element->to_remove) {
    element->remove_timer = seconds;
    element->to_remove = true;
    return false;
  }
  if (element->remove_timer <= seconds) return true;
  element->remove_timer = seconds;
  return false;
}

void updateElementsRemoveTimer(GameData& gd) {
  for (std::int32_t i = 0; i < gd.elements_size(); ++i) {
    const auto& e = *gd.elements_at(i);
    // A fixed 1/30 s per call, so the countdown runs in ticks; removed elements and those without
    // a countdown keep their value.
    if (e && e->to_remove && !e->removed) e->remove_timer -= 1.0f / 30.0f;
  }
}

void updateVisibleElements(GameData& gd, ElementShadowLink* link) {
  ElementShadowLink* shadows = link && link->stencilShadows() ? link : nullptr;
  const std::int32_t count = gd.elements_size();
  const std::int32_t state = gd.game_state();
  // Wider screens see further to the sides. A window with no height yet counts as 4:3.
  const float aspect =
      gd.screen_max_y() > 0 ? static_cast<float>(gd.screen_max_x()) / static_cast<float>(gd.screen_max_y()) : 1.333f;
  // Every range is scaled by k: a 16:9 window (aspect 1.778) gives about 1.43, a 4:3 one 1.1.
  const float k = aspect / 1.333f + 0.1f;

  // With a bike body the focus and the elements are compared in the physics frame, without
  // one in the level frame (metres both). A level point (x, y) is the physics point
  // (y, -x).
  const bool bike = gd.mainBody() != nullptr;
  auto fromLevel = [bike](float x, float y) { return bike ? GamePoint{y, -x} : GamePoint{x, y}; };
  // The inverse of fromLevel: without a bike, physics (px, py) becomes level (-py, px).
  auto fromPhysics = [bike](const b2Vec2& p) { return bike ? GamePoint{p.x, p.y} : GamePoint{-p.y, p.x}; };

  GamePoint focus;
  replay_position_frame ghost{};
  // A replay frame for the current game frame wins; otherwise the focus falls through the editor
  // camera, the crashed ragdoll and the rider in that order.
  if (state == kStateReplay && getReplayFrame(gd, gd.game_frame_count(), ghost)) {
    focus = fromLevel(ghost.bike_body_pos.x, ghost.bike_body_pos.y);
  } else if (!bike) {
    focus = gd.le_cam_pos();
  } else if (gd.isCrashed() && gd.driverCreated() && gd.ragdollBody()) {
    focus = fromPhysics(gd.ragdollBody()->GetPosition());
  } else {
    focus = gd.driver_pos();
  }

  const bool riding_pose = state == kStateRiding || state == kStatePaused;
  const bool editor = state == kStateEditor || state == kStateEditorMenu || state == kStateSharing;
  for (std::int32_t i = 0; i < count; ++i) {
    const auto& e = *gd.elements_at(i);
    if (!e || e->removed) continue;
    const bool posed_by_body = e->dynamic && riding_pose;
    // Checked before placing, since a moving element is placed by its body while riding or paused.
    if (posed_by_body && !e->bBody) {
      // Its fixtures are not built (yet): nothing to place it by, nothing to draw.
      e->visible = false;
      if (shadows) shadows->setShadowVisible(i, count, false);
      continue;
    }
    GamePoint at;
    // Otherwise the stored translation is used, in level units, scaled by 0.01 into metres.
    if (e->bBody && (bike || posed_by_body)) {
      at = fromPhysics(e->bBody->GetPosition());
    } else {
      at = fromLevel(0.01f * e->translation.x, 0.01f * e->translation.y);
    }
    const float r = 0.01f * e->bs_radius;

    float range_b;  // along the second axis
    float range_a;  // along the first
    if (bike) {
      // With a bike the window is lopsided: along the second axis 22 m when the element lies below
      // the focus, 4 m above; along the first, 18 m below, 4 m above (6 m on iPad).
      range_b = focus.y > at.y ? 22.0f : 4.0f;
      range_a = focus.x > at.x ? 18.0f : (gd.iPad() ? 6.0f : 4.0f);
    } else {
      range_b = gd.iPad() ? 30.0f : 16.0f;
      range_a = gd.iPad() ? 15.0f : 10.0f;
    }
    // In the editor these ranges replace both others, chosen by the camera type.
    if (editor) {
      range_b = gd.le_cam_type() == 2 ? 20.0f : 10.0f;
      range_a = gd.le_cam_type() == 2 ? 25.0f : 15.0f;
    }
    // Distances run to the bounding sphere's edge: an element 25 m away with a 5 m radius counts
    // as 20 m; one overlapping the focus gives a negative distance, which passes.
    const float db = std::fabs(focus.y - at.y) - r;
    const float da = std::fabs(focus.x - at.x) - r;
    e->visible = range_b * k > db && range_a * k > da;
    if (shadows) {
      // The shadow test keeps the second-axis test but uses its own first-axis range, so an
      // element can be culled from drawing and still cast a shadow.
      const float shadow_range = focus.x > at.x ? 20.0f : 16.0f;
      shadows->setShadowVisible(i, count, range_b * k > db && shadow_range > da);
    }
  }
}

void addRemovedCoindId(GameData& gd, std::int32_t uid) { gd.removed_coins_append(uid); }

void addRemovedCoindIdToQueue(GameData& gd, std::int32_t uid) { gd.removed_coins_queue_append(uid); }

// Queued uids are appended in queue order without checking for ones already listed.
void flushRemovedCoinsQueue(GameData& gd) {
  for (std::int32_t i = 0; i < gd.removed_coins_queue_size(); ++i)
    gd.removed_coins_append(*gd.removed_coins_queue_at(i));
  gd.removed_coins_queue_clear();
  gd.setRace_coins_queued_count(0);
  gd.setRace_pumpkins_queued_count(0);
}

void removeCollectedCoins(GameData& gd) {
  // The queue is dropped rather than applied, so coins collected since the last checkpoint come
  // back.
  for (std::int32_t i = 0; i < gd.removed_coins_size(); ++i) markElementRemovedById(gd, *gd.removed_coins_at(i));
  gd.removed_coins_queue_clear();
  gd.setRace_coins_queued_count(0);
  gd.setRace_pumpkins_queued_count(0);
}

float getSwayOffset(const GameData& gd, std::int32_t index) {
  return index >= 0 && index < static_cast<std::int32_t>(std::size(gd.sway_offset)) ? gd.sway_offset[index] : 0.0f;
}

void setSwayOffset(GameData& gd, std::int32_t index, float value) {
  if (index >= 0 && index < static_cast<std::int32_t>(std::size(gd.sway_offset))) gd.sway_offset[index] = value;
}
