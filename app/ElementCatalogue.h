#pragma once
// The element catalogue: every kind of object a level can hold, registered at start-up as
// the level editor's palette (GameData's `le_objects`). A kind's uid is the element type
// stored in level files and replays; its user data is the fixture code its bodies carry.
#include <array>
#include <cstdint>
#include <string>

class GameData;
class Rallyvane;

struct CatalogueEntry {
  std::int32_t uid;
  bool visible;          // offered in the editor's dashboard
  const char* model;     // file in "Constant/"
  const char* lowModel;  // the low-polygon model of small devices, or null
  const char* label;
  std::int32_t userData;  // fixture code
  bool canChangeTexture;
  std::int32_t maxCount;  // per-level limit in the editor; 0 none
};

// The 49 kinds in registration order. The start and finish models are registered between
// the first 32 and the rest.
inline constexpr std::int32_t kCatalogueSize = 49;
inline constexpr std::int32_t kCatalogueRowsBeforeStartFinish = 32;
extern const std::array<CatalogueEntry, kCatalogueSize> kElementCatalogue;

// The debris models of broken pumpkins (slots 0-2) and ice (3-5).
extern const std::array<const char*, 6> kDebrisModels;

// The model of an entry in use: the detailed one on every machine this game runs on.
std::string catalogueModelPath(const CatalogueEntry& entry, bool detailedModels);

// Appends one palette entry (current count 0), loads its model into the resource layer's
// model cache under the uid and into the kind's template element, and sets the template's
// texture flag. False (logged) when the palette is full; nothing is loaded then.
bool addLeObject(GameData& gd, Rallyvane& resources, const std::string& dataPath, std::int32_t uid, bool visible,
                 const std::string& modelPath, const std::string& label, std::int32_t userData, bool canChangeTexture,
                 std::int32_t maxCount);

// Empties the palette and registers the whole catalogue with the start and finish models.
void registerElementCatalogue(GameData& gd, Rallyvane& resources, const std::string& dataPath);
// The six debris models.
void registerDebrisModels(Rallyvane& resources);
