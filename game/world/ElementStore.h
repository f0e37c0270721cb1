#pragma once
// The element store: the placed objects of the level being played or edited, held in
// GameData's `elements` table (propCount in use, indices dense from 0), the uids taken out
// of play, the collected coins, and the palette counts the editor limits its kinds by.
//
// During a race elements are never taken out of the table: collected and destroyed ones
// are flagged `removed` and their uids listed, so a suspended race and a replay can apply
// the removals again. Taking an element out of the table is an editor action.
//
// Every table is bounded: a full table refuses the write with a log line.
#include <cstdint>
#include <memory>

#include "game/state/GameData.h"
#include "game/world/myElement.h"

// The renderer keeps one shadow volume and one "casts a shadow" byte per element. The store
// tells it when elements come and go, and the culling pass hands it the shadow range test.
// None installed (the default, and in tests) means no stencil shadows.
class ElementShadowLink {
 public:
  virtual ~ElementShadowLink() = default;
  // Stencil shadows are on: only then does the culling pass report shadow casters.
  virtual bool stencilShadows() const = 0;
  // An element joined the store: the element shadow volumes must be rebuilt.
  virtual void elementAdded() = 0;
  // The element at `index` left the store and every later one moved down one place;
  // `count` remain. The volume of the removed element is released and the rest follow it.
  virtual void elementRemoved(std::int32_t index, std::int32_t count) = 0;
  // Culling: the element at `index` (of `count` stored) is near enough to cast a shadow,
  // or not.
  virtual void setShadowVisible(std::int32_t index, std::int32_t count, bool visible) = 0;
};
// The store's operations that add, remove or cull take the link of the caller's
// WorldServices (`shadows`); null, the default, is a world with no stencil shadows.

// Empties the store: propCount 0, the removed uids forgotten, every palette count 0.
void clearElements(GameData& gd);
// The element at `index`; null outside 0 .. propCount - 1.
std::shared_ptr<myElement> getElement(const GameData& gd, std::int32_t index);
// Puts `element` at `index` without changing the count; false (nothing done) outside
// 0 .. propCount - 1.
bool setElement(GameData& gd, std::int32_t index, std::shared_ptr<myElement> element);
// The first element (in index order) with that uid; null when none.
std::shared_ptr<myElement> getElementById(const GameData& gd, std::int32_t uid);
// Appends the element with a new uid: one more than the largest of propCount and every
// stored uid. Counts it in its kind's palette entry. Returns the uid, or -1 when the
// element is null or the store is full (logged; nothing changes).
std::int32_t addElement(GameData& gd, std::shared_ptr<myElement> element, ElementShadowLink* shadows = nullptr);
// Takes the element at `index` out of the table; later elements move down one place and
// its kind's palette count drops. The uid is not listed as removed. False outside the
// elements in use.
bool removeElement(GameData& gd, std::int32_t index, ElementShadowLink* shadows = nullptr);
// The same by uid, and the uid is listed in removed_elements. False when absent.
bool removeElementById(GameData& gd, std::int32_t uid, ElementShadowLink* shadows = nullptr);
// Takes the element out of play while it stays in the table: not visible, removed, its uid
// listed in removed_elements. Nothing when absent.
void markElementRemovedById(GameData& gd, std::int32_t uid);
// Starts the element's removal countdown of `seconds`, or shortens a running one. True
// only when a countdown was already running and is no longer than `seconds` (it is never
// lengthened); false when the element is absent, the countdown starts or it is shortened.
bool setElementRemovedTimerById(GameData& gd, std::int32_t uid, float seconds);
// One tick (1/30 s) off every running countdown of an element still in play.
void updateElementsRemoveTimer(GameData& gd);
// The culling pass, once per frame: `visible` of every element in play says whether its
// bounding sphere reaches into a window around the focus (the ghost in a replay, the
// editor camera without a bike, the ragdoll after a crash, else the rider). With a bike
// body everything is compared in the physics frame, without one in the level frame (both
// in metres). A moving element without a body while riding has no place to test: it is
// not visible.
void updateVisibleElements(GameData& gd, ElementShadowLink* shadows = nullptr);

// Coins and pumpkins collected since the last checkpoint wait in removed_coins_queue;
// passing a checkpoint moves them to removed_coins, restarting from one re-applies
// removed_coins while the queued ones come back.
void addRemovedCoindId(GameData& gd, std::int32_t uid);
void addRemovedCoindIdToQueue(GameData& gd, std::int32_t uid);
// Appends the queue to removed_coins; the queue and the queued coin and pumpkin counters
// become 0.
void flushRemovedCoinsQueue(GameData& gd);
// Marks every uid of removed_coins removed; the queue and the queued counters become 0
// (removed_coins itself stays).
void removeCollectedCoins(GameData& gd);

// Phase offsets of swaying scenery, by index; reads outside the 500 give 0, writes there
// do nothing.
float getSwayOffset(const GameData& gd, std::int32_t index);
void setSwayOffset(GameData& gd, std::int32_t index, float value);
