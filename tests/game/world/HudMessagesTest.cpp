/*
 * Exercises the heads-up message queue and the bubble records kept in a fresh store from
 * newStore(). Messages are added, shown newest first and aged by calls to updateHudMessages.
 * Bubbles are added by kind, refreshed in place or slid off screen by updateBubbles, and cleared
 * by resetBubbles. Each test builds its own store, so no state carries between tests, and the
 * message tests call initHudMessages before anything else.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/world/HudMessages.h"
#include "tests/game/world/WorldTestSupport.h"

namespace {

// Both messages are queued, but only the newest is returned. The timer starts at 30, so 29 ticks
// leave 1. The 30th tick removes the oldest and restarts the timer at 30 for the one left.
TEST(HudMessages, NewestShowsAndEachGetsThirtyTicks) {
  auto gd = newStore();
  initHudMessages(*gd);
  EXPECT_EQ(getHudMessage(*gd), "");
  EXPECT_EQ(isHudMessage(*gd), 0);
  addHudMessage(*gd, "FRONTFLIP!");
  addHudMessage(*gd, "NITRO PICKED UP!");
  EXPECT_EQ(getHudMessage(*gd), "NITRO PICKED UP!");
  EXPECT_EQ(isHudMessage(*gd), 30);
  for (int i = 0; i < 29; ++i) updateHudMessages(*gd);
  EXPECT_EQ(isHudMessage(*gd), 1);
  EXPECT_EQ(gd->hud_messages_size(), 2);
  updateHudMessages(*gd);  // the oldest goes, the newest stays for another 30
  EXPECT_EQ(gd->hud_messages_size(), 1);
  EXPECT_EQ(getHudMessage(*gd), "NITRO PICKED UP!");
  EXPECT_EQ(isHudMessage(*gd), 30);
  for (int i = 0; i < 29; ++i) updateHudMessages(*gd);
  EXPECT_EQ(isHudMessage(*gd), 1);
  updateHudMessages(*gd);  // the tick the timer reaches 0
  EXPECT_EQ(isHudMessage(*gd), 0);
  EXPECT_EQ(getHudMessage(*gd), "");
  // Ticks of an empty queue change nothing that shows.
  updateHudMessages(*gd);
  EXPECT_EQ(gd->hud_messages_size(), 0);
  EXPECT_EQ(isHudMessage(*gd), 0);
}

// Ten messages fill the queue. An eleventh pushes out m0, so m1 becomes the entry at index 0 and
// the size stays 10. Adding it also resets the running timer from 18 back to 30.
TEST(HudMessages, AnEleventhDropsTheOldestAndRestartsTheTimer) {
  auto gd = newStore();
  initHudMessages(*gd);
  for (int i = 0; i < 10; ++i) addHudMessage(*gd, std::string("m").append(std::to_string(i)));
  for (int i = 0; i < 12; ++i) updateHudMessages(*gd);  // m0 still showing, 18 ticks left
  ASSERT_EQ(isHudMessage(*gd), 18);
  const int before = gd->hud_messages_size();
  addHudMessage(*gd, "m10");
  EXPECT_EQ(before, 10);
  EXPECT_EQ(gd->hud_messages_size(), 10);
  EXPECT_EQ(*gd->hud_messages_at(0), "m1");
  EXPECT_EQ(getHudMessage(*gd), "m10");
  EXPECT_EQ(isHudMessage(*gd), 30);
}

// The stored text must not alias the caller's string, so changing the string after addHudMessage
// leaves the shown message intact. A second removal on an already empty queue must neither fail
// nor leave a timer running.
TEST(HudMessages, StoreKeepsItsOwnCopy) {
  auto gd = newStore();
  initHudMessages(*gd);
  std::string text = "BACKFLIP!";
  addHudMessage(*gd, text);
  text.assign("changed by the caller");
  EXPECT_EQ(getHudMessage(*gd), "BACKFLIP!");
  removeActualHudMessage(*gd);
  removeActualHudMessage(*gd);  // on an empty queue: nothing
  EXPECT_EQ(gd->hud_messages_size(), 0);
  EXPECT_EQ(isHudMessage(*gd), 0);
}

// A bubble of the same kind (3), added while the first is still within its life (10 of 60 ticks
// used), overwrites slot 0. It takes the new text, position, colour and life, and its timer
// restarts at 0. No second slot is used.
TEST(Bubbles, SameKindWithinItsTimeIsRefreshedInPlace) {
  auto gd = newStore();
  gd->setScreen_max_x(1000);
  addBubble(*gd, {500, 100, 0}, 3, "Hi", "there", 1, 2, 3, 60);
  for (int i = 0; i < 10; ++i) updateBubbles(*gd);
  addBubble(*gd, {400, 90, 0}, 3, "Again", "!", 4, 5, 6, 50);
  const bubble b = getBubble(*gd, 0);
  EXPECT_TRUE(b.active);
  EXPECT_EQ(b.line1, "Again");
  EXPECT_EQ(b.line2, "!");
  EXPECT_EQ(b.position, (GameVec3{400, 90, 0}));
  EXPECT_EQ(b.timer, 0);
  EXPECT_EQ(b.time_to_live, 50);
  EXPECT_EQ(b.c_b, 6);
  EXPECT_FALSE(getBubble(*gd, 1).active);
  updateBubbles(*gd);
  EXPECT_EQ(getBubble(*gd, 0).position.x, 400.0f) << "no slide while within its time";
}

// Adding a bubble of a different kind sets the older one sliding left. After one tick, bubble 0
// has moved from 50 to 32 and sits slightly behind at z -0.001, while the new bubble has not
// moved.
TEST(Bubbles, ANewKindSlidesTheOthersOutThenTheyGo) {
  auto gd = newStore();
  gd->setScreen_max_x(1000);  // step 18 per tick
  addBubble(*gd, {50, 0, 0}, 1, "one", "", 0, 0, 0, 100);
  addBubble(*gd, {500, 0, 0}, 2, "two", "", 0, 0, 0, 100);
  ASSERT_TRUE(getBubble(*gd, 1).active);
  updateBubbles(*gd);
  EXPECT_FLOAT_EQ(getBubble(*gd, 0).position.x, 50.0f - 18.0f);
  EXPECT_FLOAT_EQ(getBubble(*gd, 0).position.z, -0.001f);
  EXPECT_FLOAT_EQ(getBubble(*gd, 1).position.x, 500.0f);
  // From 32 it passes -100 (a tenth of the screen out) after 8 more steps and goes on the
  // tick after.
  int ticks = 1;
  while (getBubble(*gd, 0).active && ticks < 100) {
    updateBubbles(*gd);
    ++ticks;
  }
  // The tick before the loop counts too: 1 slide tick, 8 more slide steps and 1 removal tick give
  // 10.
  EXPECT_EQ(ticks, 10);
  EXPECT_TRUE(getBubble(*gd, 1).active);
}

// A bubble whose 2-tick life has passed no longer takes refreshes. After three ticks its timer
// reads 1000, and a new kind-2 bubble goes into slot 1 with its own timer at 0.
TEST(Bubbles, ABubblePastItsTimeIsNotRefreshed) {
  auto gd = newStore();
  gd->setScreen_max_x(1000);
  addBubble(*gd, {500, 0, 0}, 2, "two", "", 0, 0, 0, 2);
  for (int i = 0; i < 3; ++i) updateBubbles(*gd);  // sliding now
  addBubble(*gd, {0, 0, 0}, 2, "two again", "", 0, 0, 0, 100);
  EXPECT_EQ(getBubble(*gd, 0).line1, "two");
  EXPECT_EQ(getBubble(*gd, 0).timer, 1000);
  EXPECT_EQ(getBubble(*gd, 1).line1, "two again");
  EXPECT_EQ(getBubble(*gd, 1).timer, 0);
}

// The 100 records are filled with distinct kinds, so the 101st add finds no free record and is
// dropped without error. Indices 100 and -1 lie outside the records and read back as inactive.
TEST(Bubbles, AllRecordsInUseDropsTheNewOneAndResetEndsThemAll) {
  auto gd = newStore();
  for (int i = 0; i < 100; ++i) addBubble(*gd, {}, i, "b", "", 0, 0, 0, 10);
  addBubble(*gd, {}, 500, "dropped", "", 0, 0, 0, 10);
  for (int i = 0; i < 100; ++i) {
    ASSERT_TRUE(getBubble(*gd, i).active);
    EXPECT_NE(getBubble(*gd, i).line1, "dropped");
  }
  EXPECT_FALSE(getBubble(*gd, 100).active);
  EXPECT_FALSE(getBubble(*gd, -1).active);
  resetBubbles(*gd);
  for (int i = 0; i < 100; ++i) EXPECT_FALSE(getBubble(*gd, i).active);
}

}  // namespace
