// The screens' context answers stand-ins of its own for the members left null.
#include "screens/ScreenServices.h"

#include <gtest/gtest.h>

#include "game/world/WorldServices.h"
#include "screens/GoalList.h"
#include "screens/LevelSelect.h"

namespace {

TEST(ScreenServices, NullMembersAreAnsweredByTheContextsOwnStandIns) {
  const ScreenServices first;
  const ScreenServices copy = first;
  const ScreenServices other;
  EXPECT_EQ(&first.overlay(), &copy.overlay());
  EXPECT_NE(&first.overlay(), &other.overlay());
  EXPECT_NE(&first.levelSelect(), &other.levelSelect());
  EXPECT_NE(&first.sound(), &other.sound());
  EXPECT_EQ(first.overlay().model("star.pod"), nullptr);
  EXPECT_EQ(first.sound().playSfx(1, 1.0f, false), 0);
}

TEST(ScreenServices, AGivenSoundIsAnswered) {
  SoundSink sound;
  ScreenServices services;
  services.soundSink = &sound;
  EXPECT_EQ(&services.sound(), &sound);
}

}  // namespace
