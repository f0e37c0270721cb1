#include "game/world/LevelFile.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/state/Alerts.h"
#include "game/state/GameStates.h"
#include "game/world/Checkpoints.h"
#include "game/world/ElementStore.h"
#include "game/world/LevelExtent.h"
#include "game/world/LevelHashText.h"
#include "game/world/LevelPalette.h"
#include "game/world/myElement.h"
#include "platform/PlistFile.h"
#include "xt/base/DataStream.h"
#include "xt/base/Log.h"

namespace {

// Levels with their own checkpoint rules: their gates stay even when the player rides
// without checkpoints.
bool keepsCheckpointsInEveryMode(std::int32_t luid) { return luid == 132 || luid == 303 || luid == 305; }

// Fixture codes of the start and finish markers the reader adds when a level has none.
constexpr std::int32_t kStartUserData = 4;
constexpr std::int32_t kFinishUserData = 5;

// Reads the keys of one level dictionary; a missing key reads as 0 or "".
class LevelKeys {
 public:
  explicit LevelKeys(const platform::PlistValue& dict) : dict_(dict) {}
  std::int32_t i(const std::string& key) const { return dict_.objectForKey(key).intValue(); }
  float f(const std::string& key) const { return dict_.objectForKey(key).floatValue(); }
  bool has(const std::string& key) const { return dict_.hasKey(key); }
  // The value as text, the way "%@" prints it.
  std::string text(const std::string& key) const { return dict_.objectForKey(key).stringValue(); }
  std::int32_t ri(std::int32_t n, const char* field) const { return i(recordKey(n, field)); }
  float rf(std::int32_t n, const char* field) const { return f(recordKey(n, field)); }
  std::size_t size() const { return dict_.count(); }

 private:
  static std::string recordKey(std::int32_t n, const char* field) {
    char key[32];
    std::snprintf(key, sizeof key, "%d_%s", n, field);
    return key;
  }
  const platform::PlistValue& dict_;
};

// One element record of the file, as read.
struct LevelRecord {
  std::int32_t type;
  float x;
  float y;
  float angle;
  std::int32_t texture;
  bool mirrored;
};

// The header numbers that become positions and directions.
struct LevelHeaderNumbers {
  GamePoint start;
  float startAngle;
  GamePoint finish;
  float finishAngle;
  GameVec3 light;
};

struct InsaneNumber {
  std::string key;
  float value;
};

// The first number of the level that no level can hold (non-finite, or beyond the
// level's extent), with the key it was read from.
std::optional<InsaneNumber> firstInsaneNumber(const LevelHeaderNumbers& h, const std::vector<LevelRecord>& records) {
  struct Number {
    const char* key;
    float value;
    bool (*sane)(float);
  };
  const Number header[] = {
      {"level_start_x", h.start.x, isSaneLevelMetres},
      {"level_start_y", h.start.y, isSaneLevelMetres},
      {"level_start_angle", h.startAngle, isSaneAngleDegrees},
      {"level_finish_x", h.finish.x, isSaneLevelMetres},
      {"level_finish_y", h.finish.y, isSaneLevelMetres},
      {"level_finish_angle", h.finishAngle, isSaneAngleDegrees},
      {"light_dir_x", h.light.x, isSaneLevelMetres},
      {"light_dir_y", h.light.y, isSaneLevelMetres},
      {"light_dir_z", h.light.z, isSaneLevelMetres},
  };
  for (const Number& number : header) {
    if (!number.sane(number.value)) return InsaneNumber{number.key, number.value};
  }
  for (std::size_t n = 0; n < records.size(); ++n) {
    const LevelRecord& r = records[n];
    const Number fields[] = {
        {"x", r.x, isSaneLevelUnits}, {"y", r.y, isSaneLevelUnits}, {"a", r.angle, isSaneAngleDegrees}};
    for (const Number& number : fields) {
      if (!number.sane(number.value)) return InsaneNumber{std::to_string(n) + "_" + number.key, number.value};
    }
  }
  return std::nullopt;
}

// The start or finish marker added to a level that has none.
std::shared_ptr<myElement> marker(const std::shared_ptr<myElement>& templ, float x, float y, std::int32_t type,
                                  std::int32_t userData) {
  const myElement none;
  auto e = copyOfTemplate(templ ? *templ : none, x, y);
  e->type = type;
  e->angle = 0.0f;
  e->mirrored = false;
  e->texture_id = 0;
  e->initEdge(0);
  e->edge_count = 0;
  e->user_data = userData;
  return e;
}

std::string headerText(const std::string& path, const char* key, const char* what) {
  gameLog("[INFO] Loading level %s from file %s", what, path.c_str());
  platform::PlistValue dict;
  if (platform::readPlistFile(path, dict, platform::kMaxLevelPlistBytes) != platform::PlistReadStatus::Ok) return "";
  return dict.objectForKey(key).stringValue();
}

// Everything after the file is read: the header, the records, the markers, the light.
std::int32_t loadLevelDictionary(GameData& gd, const WorldServices& world, const platform::PlistValue& level,
                                 const std::string& name) {
  if (!level.isDictionary()) return kLevelFileUnreadable;
  const LevelKeys keys(level);

  // Compared unsigned: a negative version is as foreign as a newer one.
  if (static_cast<std::uint32_t>(keys.i("level_editor_version")) > static_cast<std::uint32_t>(kLevelEditorVersion)) {
    return kLevelFileTooNew;
  }
  // The count comes from a file that may have been downloaded: it must fit the store and
  // the records the file can hold at all (each has at least its type key).
  const std::int32_t elementsCount = keys.i("elements_count");
  if (elementsCount > GameData::elements_capacity ||
      (elementsCount > 0 && static_cast<std::size_t>(elementsCount) > keys.size())) {
    gameLog("[ERROR] Level %s claims %d elements; refused.", name.c_str(), elementsCount);
    return kLevelFileUnreadable;
  }

  // Every record is read before anything is changed, so that a refused file leaves the
  // level as it was.
  std::vector<LevelRecord> records;
  records.reserve(static_cast<std::size_t>(std::max(elementsCount, 0)));
  for (std::int32_t n = 0; n < elementsCount; ++n) {
    records.push_back(
        {keys.ri(n, "type"), keys.rf(n, "x"), keys.rf(n, "y"), keys.rf(n, "a"), keys.ri(n, "t"), keys.ri(n, "m") != 0});
  }
  const LevelHeaderNumbers header{{keys.f("level_start_x"), keys.f("level_start_y")},
                                  keys.f("level_start_angle"),
                                  {keys.f("level_finish_x"), keys.f("level_finish_y")},
                                  keys.f("level_finish_angle"),
                                  {keys.f("light_dir_x"), keys.f("light_dir_y"), keys.f("light_dir_z")}};
  // A position or angle Box2D cannot hold would abort the game once the level is built;
  // such a file is damaged or made to harm, and is refused as a whole.
  if (const std::optional<InsaneNumber> bad = firstInsaneNumber(header, records)) {
    gameLog("[ERROR] Level %s: %s is %g, beyond what a level can hold; refused.", name.c_str(), bad->key.c_str(),
            static_cast<double>(bad->value));
    return kLevelFileUnreadable;
  }

  GamePoint start = header.start;
  GamePoint finish = header.finish;
  if (finish.x == start.x && finish.y == start.y) finish = {start.x, start.y + 10.0f};
  gd.setLevel_start(start);
  gd.setLevel_start_angle(header.startAngle);
  gd.setLevel_finish(finish);
  gd.setLevel_finish_angle(header.finishAngle);

  gd.setLevel_theme(keys.i("level_theme"));
  gd.setLevelDifficulty(keys.i("levelDifficulty"));
  gd.setLevelWeather(keys.i("levelWeather"));
  applyLevelGravity(gd);

  gd.setLevelName(keys.text("levelName"));
  if (keys.has("levelCreator")) gd.setEditlevel_creator(keys.text("levelCreator"));
  if (gd.le_can_edit()) gd.setActual_level_name(gd.levelName());

  gd.setRace_all_coins_count(0);
  gd.setRace_all_pumpkins_count(0);
  gameLog("loading %d elements", elementsCount);

  bool sawStart = false;
  bool sawFinish = false;
  std::int32_t staticCount = 0;
  std::int32_t dynamicCount = 0;
  for (const LevelRecord& record : records) {
    const std::int32_t type = record.type;
    const float x = record.x;
    const float y = record.y;
    std::shared_ptr<myElement> templ;
    if (type == kElementStart) {
      templ = gd.le_start();
      sawStart = true;
      gd.setLe_cam_pos({0.01f * x, 0.01f * y});
      gameLog("le_cam_pos (start pos): %f, %f", static_cast<double>(0.01f * x), static_cast<double>(0.01f * y));
    } else if (type == kElementFinish) {
      templ = gd.le_finish();
      sawFinish = true;
    } else {
      templ = getLeObjectElementByUid(gd, type);
    }
    // Pick-ups count towards the level's totals whether or not this game knows their model.
    if (type == kElementPumpkin) gd.setRace_all_pumpkins_count(gd.race_all_pumpkins_count() + 1);
    if (type == kElementCoin) gd.setRace_all_coins_count(gd.race_all_coins_count() + 1);
    if (!templ) continue;

    std::shared_ptr<myElement> e = copyOfTemplate(*templ, x, y);
    e->texture_id = record.texture;
    e->mirrored = record.mirrored;
    e->type = type;
    e->angle = record.angle;
    e->user_data = getLeObjectUDataByUid(gd, type);
    // Texture 4 makes the crate-like kinds loose.
    if (e->texture_id == 4 && type >= 40 && type <= 51) e->dynamic = true;
    if (e->dynamic) {
      ++dynamicCount;
    } else {
      ++staticCount;
    }

    const GamePoint gate{0.01f * x, 0.01f * y};
    switch (type) {
      case kElementGoldenFigure:
        if (gd.isGoldenPellinoUnlocked(gd.actual_luid())) continue;
        addElement(gd, e, world.shadowLink());
        break;
      case kElementCheckpointAlt: {
        if (!gd.le_can_edit() && gd.player_checkpoints() != 1) continue;
        const std::int32_t uid = addElement(gd, e, world.shadowLink());
        if (uid >= 0) addCheckpoint(gd, gate.x, gate.y, e->angle, uid, kElementCheckpointAlt);
        break;
      }
      case kElementCheckpoint: {
        const std::int32_t mode = gd.player_checkpoints();
        if (!gd.le_can_edit() && mode != 0 && mode != 1 && !keepsCheckpointsInEveryMode(gd.actual_luid())) continue;
        const std::int32_t uid = addElement(gd, e, world.shadowLink());
        if (uid >= 0) addCheckpoint(gd, gate.x, gate.y, e->angle, uid, kElementCheckpoint);
        break;
      }
      default:
        addElement(gd, e, world.shadowLink());
        break;
    }
  }
  gameLog("staticElementCount: %d, dynamicElementCount: %d", staticCount, dynamicCount);

  if (!sawStart) {
    gd.setLevel_start({0.0f, 0.0f});
    addElement(gd, marker(gd.le_start(), 0.0f, 0.0f, kElementStart, kStartUserData), world.shadowLink());
  }
  if (!sawFinish) {
    const GamePoint s = gd.level_start();
    gd.setLevel_finish({s.x + 5.0f, s.y});
    const GamePoint f = gd.level_finish();
    addElement(gd, marker(gd.le_finish(), 100.0f * f.x, 100.0f * f.y, kElementFinish, kFinishUserData),
               world.shadowLink());
  }

  recalculateCheckpointsEndPoints(gd, true);

  WorldResources& resources = world.resources();
  const GameVec3 light = header.light;
  // A direction with a zero part is taken as not set at all.
  if (light.x == 0.0f || light.y == 0.0f || light.z == 0.0f) {
    resources.setShadowLightDir(resources.defaultShadowLightDir());
  } else {
    resources.setShadowLightDir(light);
  }

  gd.setIs_skull(gd.rand_FloatRange(0.0f, 1.0f) < 0.05f);

  if (ElementShadowLink* link = world.shadowLink(); link && link->stencilShadows()) {
    link->elementAdded();
    resources.prepareLevelShadows(gd);
  }

  gameLog("[INFO] Level loaded (contains %d elements).", gd.propCount());
  return kLevelFileOk;
}

}  // namespace

// A new element of the template's kind placed at (x, y): the fields every copy takes
// from its template. The outline turns with the level frame: (x, y) becomes (-y, -x).
std::shared_ptr<myElement> copyOfTemplate(const myElement& t, float x, float y) {
  auto e = std::make_shared<myElement>();
  e->setTranslation(x, y, t.translation.z);
  e->mesh = t.mesh;
  e->model = t.model;  // the mesh record points into the template's model
  e->material_id = t.material_id;
  e->bs_center = t.bs_center;
  e->bs_radius = t.bs_radius;
  e->tri_count = t.tri_count;
  e->name = t.name;
  e->can_change_texture = t.can_change_texture;
  e->vbo_index = t.vbo_index;
  e->ibo_index = t.ibo_index;
  e->dynamic = t.dynamic;
  e->exploded = t.exploded;
  e->removed = t.removed;
  e->to_remove = t.to_remove;
  e->remove_timer = t.remove_timer;
  // Only as many segments as the template's buffer really holds.
  const auto segments = static_cast<std::int32_t>(
      std::min<std::size_t>(static_cast<std::size_t>(std::max(t.edge_count, 0)), t.edge.size() / 4));
  e->initEdge(4 * segments);
  for (std::int32_t k = 0; k < segments; ++k) {
    const float* s = &t.edge[4 * static_cast<std::size_t>(k)];
    e->setEdge(k, -s[1], -s[0], -s[3], -s[2]);
  }
  e->edge_count = segments;
  return e;
}

float levelGravity(std::int32_t theme) { return theme == 5 ? -3.0f : -9.81f; }

void applyLevelGravity(GameData& gd) {
  if (b2World* world = gd.myWorld()) world->SetGravity(b2Vec2(levelGravity(gd.level_theme()), 0.0f));
}

std::int32_t loadLevelFile(GameData& gd, const WorldServices& world, const std::string& path) {
  gameLog("[INFO] Loading level %s", path.c_str());
  clearCheckpoints(gd);
  platform::PlistValue dict;
  if (platform::readPlistFile(path, dict, platform::kMaxLevelPlistBytes) != platform::PlistReadStatus::Ok)
    return kLevelFileUnreadable;
  return loadLevelDictionary(gd, world, dict, path);
}

std::int32_t loadLevelData(GameData& gd, const WorldServices& world, const void* bytes, std::size_t size,
                           const std::string& name) {
  gameLog("[INFO] Loading level %s", name.c_str());
  clearCheckpoints(gd);
  platform::PlistValue dict;
  if (!platform::plistFromXml(bytes, size, dict, platform::kMaxLevelPlistBytes)) return kLevelFileUnreadable;
  return loadLevelDictionary(gd, world, dict, name);
}

std::string loadLevelName(const std::string& path) { return headerText(path, "levelName", "name"); }
std::string loadLevelCreator(const std::string& path) { return headerText(path, "levelCreator", "creator"); }
std::string loadLevelEditor(const std::string& path) { return headerText(path, "levelEditor", "editor"); }

bool saveLevelCreator(const std::string& name, const std::string& path) {
  gameLog("[INFO] Saving level creator to file %s", path.c_str());
  return saveLevelHeaderText("levelCreator", name, path);
}

bool saveLevelHeaderText(const char* key, const std::string& text, const std::string& path) {
  platform::PlistValue dict;
  if (platform::readPlistFile(path, dict, platform::kMaxLevelPlistBytes) != platform::PlistReadStatus::Ok ||
      !dict.isDictionary()) {
    gameLog("[ERROR] Level file %s does not read as a dictionary; %s not saved.", path.c_str(), key);
    return false;
  }
  dict.setObject(key, platform::PlistValue::string(text));
  return platform::writePlistFile(path, dict);
}

std::uint32_t getLevelFileHash(const std::string& path) {
  gameLog("getLevelFileHash: %s", path.c_str());
  // The same code the build's hash tool computes the built-in table with.
  return levelFileHashOfFile(path);
}

void processLevelFileError(GameData& gd, WorldResources& resources, std::int32_t code) {
  if (code == kLevelFileOk) return;
  GamePoint cam = gd.le_cam_pos();
  cam.x = gd.menu_pod_center().x;
  gd.setLe_cam_pos(cam);
  gd.setPhysics_debug_menu_on(false);
  gd.setIngame_debug_menu_on(false);
  gd.setLe_cam_type(0);
  resources.loadMainMenuScene(gd);
  gd.setGame_state(kStateMainMenu);

  const char* message = nullptr;
  switch (code) {
    case kLevelFileUnreadable:
      message = "Can't find level file. Please try again, or try downloading the game again.";
      break;
    case kLevelFileTooNew:
      message = "Level was created using newer version of the game. Please update the game.";
      break;
    case kLevelFileAltered:
      message = "Level file is corrupted. Please try again, or try downloading the game again.";
      break;
    default:
      return;
  }
  showFailureAlert(gd, "Level Load Failed", message);
}

void set_loadlevel_a_file_path(GameData& gd, const std::string& path) { gd.setLoadlevel_a_file_path(path); }
