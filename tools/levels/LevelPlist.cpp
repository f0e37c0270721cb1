#include "tools/levels/LevelPlist.h"

#include <cstdio>

#include "platform/PlistFile.h"

namespace levels {

namespace {

constexpr std::int32_t kStart = 7;
constexpr std::int32_t kFinish = 8;

// What the editor stores of an element: its kind, its place in level units (float, as the
// element holds it), angle, texture variant and mirror flag.
void putElement(platform::PlistValue& dict, int k, const SourceElement& e) {
  using platform::PlistValue;
  auto key = [k](const char* field) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d_%s", k, field);
    return std::string(buf);
  };
  dict.setObject(key("type"), PlistValue::integer(e.type));
  dict.setObject(key("x"), PlistValue::real(100.0f * e.x));
  dict.setObject(key("y"), PlistValue::real(100.0f * e.y));
  dict.setObject(key("a"), PlistValue::real(e.angle));
  dict.setObject(key("t"), PlistValue::integer(e.texture));
  dict.setObject(key("m"), PlistValue::integer(e.mirrored ? 1 : 0));
}

}  // namespace

platform::PlistValue levelPlist(const LevelSource& level) {
  using platform::PlistValue;
  PlistValue dict = PlistValue::dictionary();
  // The start and finish markers are elements like any other; the editor's start and
  // finish points are where they stand.
  std::vector<SourceElement> all;
  all.push_back({kStart, level.start_x, level.start_y, level.start_angle, 0, false});
  all.push_back({kFinish, level.finish_x, level.finish_y, 0.0f, 0, false});
  all.insert(all.end(), level.elements.begin(), level.elements.end());
  for (std::size_t k = 0; k < all.size(); ++k) putElement(dict, static_cast<int>(k), all[k]);

  // The start and finish points are the markers' places read back in metres: translation
  // / 100, as the editor takes them.
  const float sx = 100.0f * level.start_x / 100.0f, sy = 100.0f * level.start_y / 100.0f;
  const float fx = 100.0f * level.finish_x / 100.0f, fy = 100.0f * level.finish_y / 100.0f;
  dict.setObject("elements_count", PlistValue::integer(static_cast<std::int64_t>(all.size())));
  dict.setObject("level_start_x", PlistValue::real(sx));
  dict.setObject("level_start_y", PlistValue::real(sy));
  dict.setObject("level_start_angle", PlistValue::real(level.start_angle));
  dict.setObject("level_finish_x", PlistValue::real(fx));
  dict.setObject("level_finish_y", PlistValue::real(fy));
  dict.setObject("best_time", PlistValue::real(2147483648.0));  // no creator time
  dict.setObject("level_theme", PlistValue::integer(level.theme));
  dict.setObject("levelDifficulty", PlistValue::integer(level.difficulty));
  dict.setObject("levelWeather", PlistValue::integer(level.weather));
  dict.setObject("levelName", PlistValue::string(level.title));
  dict.setObject("levelCreator", PlistValue::string(kBuiltInCreator));
  dict.setObject("levelEditor", PlistValue::string(kBuiltInCreator));
  dict.setObject("light_dir_x", PlistValue::real(level.light[0]));
  dict.setObject("light_dir_y", PlistValue::real(level.light[1]));
  dict.setObject("light_dir_z", PlistValue::real(level.light[2]));
  dict.setObject("level_editor_version", PlistValue::integer(6));
  return dict;
}

bool writeLevelFile(const std::string& path, const LevelSource& level) {
  return platform::writePlistFile(path, levelPlist(level));
}

}  // namespace levels
