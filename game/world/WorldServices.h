#pragma once
// What the race world asks of the sound system. The world does not know it: it talks to
// the small interface of "sound/SoundSink.h", whose base version does nothing, so a race can
// be built, restarted and left in a test with no sound device. The shell hands the world its real one, with the
// resources and the shadow link, in a WorldServices passed down through the tick; a test
// builds its own. Resources go through the one resource interface of
// "game/world/WorldResources.h".
#include <memory>

#include "game/world/WorldResources.h"
#include "sound/SoundSink.h"

class ElementShadowLink;
class LevelFileWriter;
class gDebug;
namespace net {
class Client;
}

// What the level world and the game update reach above themselves: the sound, the
// resources, the renderer's element shadow link, the level files' background writer and
// the test ride's physics debug drawer. Not owned; a null member stands for the version
// that does nothing (for the writer: each level file written at once). It is passed down by
// the caller (the shell fills one for the game, a tool or a test its own), so no part of the
// world looks for a global.
struct WorldServices {
  SoundSink* soundSink = nullptr;
  WorldResources* worldResources = nullptr;
  ElementShadowLink* elementShadowLink = nullptr;
  // The background writer of level files (game/world/LevelFileWriter.h); none writes each
  // level file at once on the caller's thread.
  LevelFileWriter* levelFileWriter = nullptr;
  // The drawer the world of a test ride is pointed at (the renderer draws the shapes with
  // its own and gives this one back); none: the world gets no debug drawer.
  gDebug* physicsDebugDraw = nullptr;
  // The game's HTTP client (net/Client.h), which level sharing and downloads go through;
  // none: nothing goes out and the player is told so.
  net::Client* network = nullptr;

  // What stands in for the sound and the resources left null. Each context makes its own
  // when it is made, and its copies (handed down through the tick) share it, so what one
  // context leaves in its stand-in resources (a folder, the light) never reaches another.
  struct StandIns;
  std::shared_ptr<StandIns> standIns = makeStandIns();

  // The sound in use; never null (the context's silent sink when none is given).
  SoundSink& sound() const;
  // The resources in use; never null (the context's stand-in, which keeps the default
  // folders and light and loads nothing, when none is given).
  WorldResources& resources() const;
  // The renderer's shadow link; null when there is none (no stencil shadows).
  ElementShadowLink* shadowLink() const { return elementShadowLink; }
  // Waits until every level file handed to the writer is on disk: whatever reads, copies,
  // packs or deletes a level file calls it first. False when a write failed since the last
  // call (logged); true at once without a writer.
  [[nodiscard]] bool finishLevelWrites() const;

  static std::shared_ptr<StandIns> makeStandIns();
};
