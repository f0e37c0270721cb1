#include "editor/LevelSave.h"

#include <string_view>
#include <utility>

#include "editor/SaveSlots.h"
#include "editor/Thumbnail.h"
#include "game/state/GameData.h"
#include "game/world/ElementStore.h"
#include "game/world/LevelFileWriter.h"
#include "game/world/WorldServices.h"
#include "levelpack/LevelPassword.h"
#include "levelpack/ZipArchive.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/PlistFile.h"
#include "xt/base/FileIO.h"
#include "xt/base/Log.h"

namespace editor {

namespace {

using platform::PlistValue;

PlistValue real(float v) { return PlistValue::real(static_cast<double>(v)); }

}  // namespace

std::string levelSavePath(std::int32_t fileId, const char* extension) {
  return platform::documentsDir() + "/level_save_" + std::to_string(fileId) + "." + extension;
}

PlistValue levelFileDictionary(const GameData& gd, const WorldResources& resources, std::int32_t bestTime) {
  PlistValue level = PlistValue::dictionary();
  std::int32_t k = 0;
  for (std::int32_t i = 0; i < gd.propCount(); ++i) {
    const std::shared_ptr<myElement> e = getElement(gd, i);
    // Only what the player placed; the game builds the rest itself.
    if (!e || !std::string_view(e->name).starts_with("le_")) continue;
    const std::string key = std::to_string(k) + "_";
    level.setObject(key + "type", PlistValue::integer(e->type));
    level.setObject(key + "x", real(e->translation.x));
    level.setObject(key + "y", real(e->translation.y));
    level.setObject(key + "a", real(e->angle));
    level.setObject(key + "t", PlistValue::integer(e->texture_id));
    level.setObject(key + "m", PlistValue::integer(e->mirrored ? 1 : 0));
    ++k;
  }
  const GameVec3 light = resources.shadowLightDir();
  level.setObject("elements_count", PlistValue::integer(k));
  level.setObject("level_start_x", real(gd.level_start().x));
  level.setObject("level_start_y", real(gd.level_start().y));
  level.setObject("level_start_angle", real(gd.level_start_angle()));
  level.setObject("level_finish_x", real(gd.level_finish().x));
  level.setObject("level_finish_y", real(gd.level_finish().y));
  // The time as the single-precision number it always was: none is 2147483648.
  level.setObject("best_time", real(static_cast<float>(bestTime)));
  level.setObject("level_theme", PlistValue::integer(gd.level_theme()));
  level.setObject("levelDifficulty", PlistValue::integer(gd.levelDifficulty()));
  level.setObject("levelWeather", PlistValue::integer(gd.levelWeather()));
  // A property list holds text only: a name that is not text is cut where it stops being.
  level.setObject("levelName", PlistValue::string(cutText(gd.levelName(), kLevelTextBytes)));
  level.setObject("levelCreator", PlistValue::string(cutText(gd.editlevel_creator(), kLevelTextBytes)));
  level.setObject("levelEditor", PlistValue::string(cutText(gd.editlevel_editor(), kLevelTextBytes)));
  level.setObject("light_dir_x", real(light.x));
  level.setObject("light_dir_y", real(light.y));
  level.setObject("light_dir_z", real(light.z));
  level.setObject("level_editor_version", PlistValue::integer(kLevelFileVersion));
  return level;
}

bool hasThumbnail(const GameData& gd, std::int32_t slot) {
  const std::int32_t fileId = editor::getSaveSlotFileId(gd, slot);
  return fileId >= 0 && platform::fileExists(levelSavePath(fileId, "jpg"));
}

bool saveSlotThumbnail(const GameData& gd, std::int32_t slot) {
  const std::int32_t fileId = editor::getSaveSlotFileId(gd, slot);
  return fileId >= 0 && saveThumbnail(levelSavePath(fileId, "jpg"), gd.screen_max_x(), gd.screen_max_y());
}

SaveLevelResult saveLevel(GameData& gd, const WorldServices& world, bool thumbnail, bool zip) {
  const WorldResources& resources = world.resources();
  gameLog("[INFO] Saving level");
  gd.setLevels_saved(gd.levels_saved() + 1);
  SaveLevelResult result;
  result.thumbnail = !thumbnail;
  result.zip = !zip;
  const std::int32_t slot = gd.actual_les();
  save_slot_info* info = gd.save_slots_at(slot);
  // An unused slot has no file number; writing "level_save_-1" would make two levels
  // share one file.
  if (info == nullptr || !info->used || info->save_file_id < 0) {
    gameLog("[ERROR] saveLevel: slot %d is not in use; nothing written", slot);
    return result;
  }
  const std::int32_t fileId = info->save_file_id;
  info->level_name = cutText(gd.levelName(), kSlotNameBytes);

  const std::string zipPath = levelSavePath(fileId, "zip");
  const std::string datPath = levelSavePath(fileId, "dat");
  const std::string jpgPath = levelSavePath(fileId, "jpg");
  if (!thumbnail && !zip) {
    // The game thread touches no file here: the writer makes the folder if it must.
    std::string xml;
    result.level = platform::plistToXml(levelFileDictionary(gd, resources, info->creator_best_time), xml);
    if (!result.level) {
      gameLog("[ERROR] saveLevel: level file %s cannot be written as a property list", datPath.c_str());
    } else if (world.levelFileWriter) {
      world.levelFileWriter->queue(datPath, std::move(xml));
    } else {
      result.level = writeLevelFileNow(datPath, xml);
    }
    return result;
  }
  if (!platform::makeDirectories(platform::documentsDir())) {
    gameLog("[ERROR] saveLevel: no folder %s", platform::documentsDir().c_str());
    return result;
  }

  if (thumbnail) {
    gameLog("Saving image");
    result.thumbnail = saveThumbnail(jpgPath, gd.screen_max_x(), gd.screen_max_y());
  }

  const PlistValue level = levelFileDictionary(gd, resources, info->creator_best_time);
  // The archive packs the file on disk, which must be this save's and not a queued one's.
  // A queued write that failed is logged; this save writes the whole file again anyway.
  static_cast<void>(world.finishLevelWrites());
  result.level = platform::writePlistFile(datPath, level);
  if (!result.level) gameLog("[ERROR] saveLevel: level file %s not written", datPath.c_str());

  if (zip && result.level) {
    ZipArchive archive;
    result.zip = archive.CreateZipFile2(zipPath, levelpack::kLevelZipPassword) &&
                 archive.addFileToZip(datPath, "level_save_" + std::to_string(fileId) + ".dat");
    // Closed in any case, so that a half-made archive never stays open.
    result.zip = archive.CloseZipFile2() && result.zip;
    if (result.zip) {
      gameLog("[INFO] saveLevel: zip file created %s", zipPath.c_str());
    } else {
      gameLog("Error creating zip file %s", zipPath.c_str());
    }
  }
  return result;
}

}  // namespace editor
