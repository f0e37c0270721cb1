#pragma once
// The level file of an editor save slot, its thumbnail and its shared archive, all in the
// game's Documents folder under the slot's file number N:
//   "level_save_N.dat"  the level as an XML property list (the format every level uses)
//   "level_save_N.jpg"  the thumbnail, 240 pixels high
//   "level_save_N.zip"  the level file alone, encrypted with the level-zip password
// Every one of them is written atomically: a crash at any moment leaves the old file or
// the new one, never a torn one.
//
// The editor saves after every edit, many times a second during a drag: the level file of a
// save without thumbnail and archive goes to the background writer of the WorldServices
// (game/world/LevelFileWriter.h), so a drag's saves never hold up a frame. Whatever reads,
// copies, packs or deletes a slot's files first waits for it
// (`WorldServices::finishLevelWrites`).
#include <cstdint>
#include <string>

#include "game/state/EditorLevels.h"
#include "platform/Plist.h"

class GameData;
class WorldResources;
struct WorldServices;

namespace editor {

// The format this editor writes.
inline constexpr std::int32_t kLevelFileVersion = 6;
// The longest level name and creator a level file keeps: what the overlay can show.
inline constexpr std::size_t kLevelTextBytes = 255;

// Documents + "/level_save_<fileId>." + extension ("dat", "jpg" or "zip").
std::string levelSavePath(std::int32_t fileId, const char* extension);

// Whether the level of save slot `slot` has a thumbnail ("level_save_N.jpg": taken when it
// was shared).
bool hasThumbnail(const GameData& gd, std::int32_t slot);
// The thumbnail of save slot `slot` taken again from the frame on screen (the drawable
// size); false when the slot is not in use or the picture could not be written.
[[nodiscard]] bool saveSlotThumbnail(const GameData& gd, std::int32_t slot);

// The level in the element store and the level fields as a level file's dictionary: the
// six keys of every element whose name begins "le_" (numbered without gaps), then the
// level keys (the light direction is `resources`' shadow light). `bestTime` is the creator's best time
// (kNoCreatorBestTime for none).
platform::PlistValue levelFileDictionary(const GameData& gd, const WorldResources& resources, std::int32_t bestTime);

// Writes the level being edited as the level of slot actual_les: the level file always
// (handed to `world`'s level file writer when neither of the others is asked for, and
// written at once when it has none), the thumbnail of the frame on screen (the drawable
// size, screen_max_x x screen_max_y) and the archive when asked; the light is `world`'s
// resources'. The slot's name becomes the level's name. Nothing is written for a slot that
// is not in use (it has no file number of its own), and no archive is made when the level
// file could not be written.
SaveLevelResult saveLevel(GameData& gd, const WorldServices& world, bool thumbnail, bool zip);

}  // namespace editor
