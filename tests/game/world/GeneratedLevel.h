#pragma once
// Level files made to order for the loader tests and the loading benchmark: a property
// list as the editor saves it, and palette entries whose templates are box-shaped props.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "game/state/GameRecords.h"
#include "game/world/myElement.h"
#include "platform/Plist.h"
#include "platform/PlistFile.h"

struct GeneratedElement {
  std::int32_t type = 0;
  float x = 0.0f;  // level units
  float y = 0.0f;
  float angle = 0.0f;  // degrees
  std::int32_t texture = 0;
};

struct GeneratedLevel {
  float start_x = 0.0f;  // metres, level frame
  float start_y = 0.7f;
  float start_angle = 0.0f;  // degrees
  std::int32_t theme = 0;
  std::vector<GeneratedElement> elements;
};

// Writes the level with a start marker (kind 7) at its start; false when it cannot.
inline bool writeGeneratedLevel(const std::string& path, const GeneratedLevel& level) {
  using platform::PlistValue;
  PlistValue dict = PlistValue::dictionary();
  dict.setObject("level_editor_version", PlistValue::integer(6));
  dict.setObject("level_start_x", PlistValue::real(level.start_x));
  dict.setObject("level_start_y", PlistValue::real(level.start_y));
  dict.setObject("level_start_angle", PlistValue::real(level.start_angle));
  dict.setObject("level_finish_x", PlistValue::real(level.start_x + 20.0));
  dict.setObject("level_finish_y", PlistValue::real(level.start_y));
  dict.setObject("level_theme", PlistValue::integer(level.theme));
  dict.setObject("levelName", PlistValue::string("GENERATED"));
  std::vector<GeneratedElement> all = level.elements;
  all.push_back({kElementStart, 100.0f * level.start_x, 100.0f * level.start_y, 0.0f, 0});
  dict.setObject("elements_count", PlistValue::integer(static_cast<std::int64_t>(all.size())));
  for (std::size_t n = 0; n < all.size(); ++n) {
    auto key = [&](const char* field) {
      char k[32];
      std::snprintf(k, sizeof k, "%zu_%s", n, field);
      return std::string(k);
    };
    dict.setObject(key("type"), PlistValue::integer(all[n].type));
    dict.setObject(key("x"), PlistValue::real(all[n].x));
    dict.setObject(key("y"), PlistValue::real(all[n].y));
    dict.setObject(key("a"), PlistValue::real(all[n].angle));
    dict.setObject(key("t"), PlistValue::integer(all[n].texture));
    dict.setObject(key("m"), PlistValue::integer(0));
  }
  return platform::writePlistFile(path, dict);
}

// A palette entry of kind `uid` whose template is a solid box prop: an "le_" mesh name and
// a square outline of `half` metres each side of its origin.
inline le_object boxPaletteEntry(std::int32_t uid, float half = 0.5f, std::int32_t code = 2) {
  auto t = std::make_shared<myElement>();
  t->type = uid;
  t->name = "le_box";
  t->bs_radius = 100.0f * half * 1.5f;
  t->user_data = code;
  const float pts[4][2] = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
  t->initEdge(16);
  for (int k = 0; k < 4; ++k) t->setEdge(k, pts[k][0], pts[k][1], pts[(k + 1) % 4][0], pts[(k + 1) % 4][1]);
  t->edge_count = 4;
  le_object entry;
  entry.uid = uid;
  entry.visible = true;
  entry.element = t;
  entry.user_data = code;
  return entry;
}
