#pragma once
// What the game update asks of the layers above it. The tick runs below the drawing, the
// resources and the editor, so it reaches them only through these interfaces, which the
// shell fills in; every one has a version that does nothing, so a test drives a tick with
// no window, no pictures and no editor.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "game/state/EditorLevels.h"
#include "game/world/WorldServices.h"
#include "platform/Shell.h"
#include "xt/Mat4.h"

class GameData;
struct GameTick;

// The level editor's save slots, as the game update reaches them. The shell installs the
// editor's own (editor/EditorStore.h); the base versions below serve a tick run without an
// editor (tools, tests): they log what they leave out.
class LevelEditorStore {
 public:
  virtual ~LevelEditorStore() = default;
  // Marks save slot `slot` approved or not (not approved: it must be test-ridden and
  // shared again).
  virtual void setLevelApproved(GameData& gd, std::int32_t slot, bool approved) = 0;
  // Writes the edited level of the open save slot, with a thumbnail and a zip when asked
  // (the level's light from `world`'s resources), and says which parts were written.
  virtual SaveLevelResult saveLevel(GameData& gd, const WorldServices& world, bool thumbnail, bool zip) = 0;
  // The save after an edit: the level file alone, handed to the background writer. Nothing
  // waits on it: a failure is logged where it happens and the next edit saves again.
  void saveEditedLevel(GameData& gd, const WorldServices& world) {
    static_cast<void>(saveLevel(gd, world, false, false));
  }
  // The save after an edit that changes how the level rides: an element placed, moved,
  // turned, mirrored, retextured or deleted, or a theme of another gravity (into or out of
  // the moon). The open slot loses its approval first (and its level code and creator time
  // with it), so that a level is shared only as it was test-ridden. A new name, difficulty
  // or scenery rides the same and keeps it: those save with saveEditedLevel alone.
  void saveChangedRide(GameData& gd, const WorldServices& world);
  // Opens save slot `slot` in the level editor; 0, or the error code a failed level load
  // gives (for processLevelFileError). Without an editor: logged, and 0, so the fade that
  // asked for it just uncovers the screen again.
  virtual std::int32_t editLevel(GameData& gd, const WorldServices& world, std::int32_t slot);
  // Posts the level of save slot `slot` (file id `fileId`) for sharing, once `world`'s level
  // file writer has written it; the answer arrives later, on the game thread, as GameData's
  // sharing delegate. Without an editor: logged.
  virtual void uploadLevel(GameData& gd, const WorldServices& world, std::int32_t fileId, std::int32_t slot);
  // Ends a test ride (at its finish or on its edit button) and opens the level being built
  // in the editor again. Without an editor: logged, and nothing changes.
  virtual void returnToEditor(GameData& gd, GameTick& tick);
};

class NullLevelEditorStore final : public LevelEditorStore {
 public:
  void setLevelApproved(GameData& gd, std::int32_t slot, bool approved) override;
  SaveLevelResult saveLevel(GameData& gd, const WorldServices& world, bool thumbnail, bool zip) override;
};

// The pointer's handlers: every menu, panel, list and the level editor answer the one
// emulated touch through these. They live above the update (they open levels, play
// clicks and read the screens' layouts), so the tick calls them through this interface;
// the base version ignores the pointer.
class TouchHandlers {
 public:
  virtual ~TouchHandlers() = default;
  // Once on the tick a press begins, after menu_touch_start_x/y were set.
  virtual void touchBegan(GameData& gd, GameTick& tick);
  // Every tick while the pointer is held and a drag (editor or settings slider) is on.
  virtual void touchMoved(GameData& gd, GameTick& tick);
  // Once on the tick of the release, after menu_touch_end_x/y were set.
  virtual void touchEnded(GameData& gd, GameTick& tick);
};

// What the camera of a tick hands the drawing: the projection, the light's view and where
// the light stands and points.
struct CameraView {
  xt::Mat4 projection = xt::Mat4::identity;
  xt::Mat4 lightView = xt::Mat4::identity;
  float lightPosition[3] = {0.0f, 0.0f, 0.0f};
  float lightDirection[3] = {0.0f, 0.0f, 0.0f};
};

// What a tick asks of the shell's drawing side. The base version has no pictures, keeps
// no view and draws nothing.
class TickShell {
 public:
  virtual ~TickShell() = default;
  // The size in points of a picture of the loaded atlases; false (and 0 x 0) when there is
  // no such picture.
  virtual bool spriteSize(const std::string& name, float& width, float& height);
  // The camera of the tick, kept for the drawing of the next frames.
  virtual void setCameraView(const CameraView& view);
  // The lean of each card of the card rows (the random angle table of the loaded
  // resources); empty when nothing is loaded.
  virtual std::span<const float> cardAngles() const { return {}; }
  // Draws a frame at once (the sharing case shows its progress while it works).
  virtual void drawFrameNow() {}
};

// The layers a tick runs with; a null member stands for the version that does nothing.
struct UpdateServices {
  TickShell* shell = nullptr;
  LevelEditorStore* editor = nullptr;
  TouchHandlers* touch = nullptr;
  // Where the settings panel's link buttons send their pages (the desktop's browser).
  platform::UrlOpener* urlOpener = nullptr;
  // The sound, resources and shadow link the level world is driven with (silent, the
  // stand-in resources and no shadows when left empty).
  WorldServices world;

  // The versions that do nothing (the editor store logs what it leaves out), made with the
  // context and shared by its copies.
  struct StandIns;
  std::shared_ptr<StandIns> standIns = makeStandIns();

  // The layer in use; never null (the context's stand-in when the member is null).
  TickShell& tickShell() const;
  LevelEditorStore& levelEditor() const;
  TouchHandlers& touchHandlers() const;
  platform::UrlOpener& opener() const;

  static std::shared_ptr<StandIns> makeStandIns();
};
