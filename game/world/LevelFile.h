#pragma once
// Level files: property lists (string keys to numbers and strings) as the level editor
// saves them. Reading one fills the level's header fields of GameData and adds one element
// per stored record to the element store, each a copy of the palette template of its kind,
// with the checkpoints registered on the way.
//
// Level files are downloaded from other players: everything read from them is treated as
// hostile. Numbers are read as the game always read them (integers and reals convert
// into each other, numeric strings and booleans count as numbers), and a missing key
// reads as 0 or as no text.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "game/state/GameData.h"
#include "game/world/WorldServices.h"
#include "game/world/myElement.h"

// Results of reading a level file.
inline constexpr std::int32_t kLevelFileOk = 0;
inline constexpr std::int32_t kLevelFileUnreadable = -1;  // not a dictionary, or damaged
inline constexpr std::int32_t kLevelFileTooNew = -2;      // saved by a newer game
inline constexpr std::int32_t kLevelFileAltered = -5;     // a built-in level was changed
// The newest level format this game reads (and the one its editor writes).
inline constexpr std::int32_t kLevelEditorVersion = 6;

// Reads the level at `path` into the store. 0 on success; -1 when the file does not read
// as a dictionary, its element count is beyond what a level can hold, or a position,
// angle or light direction in it is not finite or lies beyond the level's extent (one
// "[ERROR] " line names the first such key); -2 when it was saved by a newer editor. A refused file leaves the elements
// and the level fields as they were (only the checkpoints are already cleared).
std::int32_t loadLevelFile(GameData& gd, const WorldServices& world, const std::string& path);
// The same on the bytes of a level file; `name` only names it in the log.
std::int32_t loadLevelData(GameData& gd, const WorldServices& world, const void* bytes, std::size_t size,
                           const std::string& name);

// A new element of the template's kind at (x, y) (level units): the fields every placed
// copy takes from its template (model, mesh, bounding sphere, name, texture and physics
// flags), its outline turned into the level frame. Kind, angle, texture, mirroring and
// fixture code are the caller's.
std::shared_ptr<myElement> copyOfTemplate(const myElement& t, float x, float y);

// Single header values: the text of "levelName", "levelCreator" or "levelEditor"; empty
// when the file or the key is missing.
std::string loadLevelName(const std::string& path);
std::string loadLevelCreator(const std::string& path);
std::string loadLevelEditor(const std::string& path);
// Sets "levelCreator" in the level file and writes it back atomically; false (file
// unchanged) when it does not read as a dictionary or cannot be written.
[[nodiscard]] bool saveLevelCreator(const std::string& name, const std::string& path);
// The same for any single header text ("levelName", "levelCreator", "levelEditor").
[[nodiscard]] bool saveLevelHeaderText(const char* key, const std::string& text, const std::string& path);

// CRC-32 of the whole file continued from 0x3D7B92E4, the check built-in levels are
// compared by; an unreadable file hashes as no bytes.
std::uint32_t getLevelFileHash(const std::string& path);

// The pull of gravity a level of `theme` is ridden under, straight down in the level frame
// (along the physics frame's x): -3.0 on the moon (theme 5), -9.81 on every other theme.
float levelGravity(std::int32_t theme);
// The world's gravity for the level's theme. Nothing without a world.
void applyLevelGravity(GameData& gd);

// What the game does after a failed load (code != 0): back to the main menu, with an
// alert for the codes -1, -2 and -5.
void processLevelFileError(GameData& gd, WorldResources& resources, std::int32_t code);
// The file the deferred load of the next fade opens.
void set_loadlevel_a_file_path(GameData& gd, const std::string& path);
