// Feeds arbitrary bytes to the level file reader, and to the outline builder that turns a
// model's collision mesh into a loop.
//
// The first byte chooses what the rest is:
//   0: a whole level file (XML property list), read as it stands;
//   1: a level built from the bytes with the keys the reader looks for, so that mutations
//      reach the records, the gates, the markers and the light instead of the XML parser;
//   2: positions and triangle indices of a collision mesh.
// The palette knows a few kinds with outlines, so records become elements and gates; a level
// the reader takes gets its bodies, as loading it in the game would, so a position Box2D
// cannot hold shows as its abort.
#include <box2d/box2d.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "game/state/GameData.h"
#include "game/world/Checkpoints.h"
#include "game/world/ElementStore.h"
#include "game/world/LevelFile.h"
#include "game/world/ModelOutline.h"
#include "game/world/PropFixtures.h"
#include "platform/Plist.h"
#include "platform/PlistFile.h"
#include "xt/base/Log.h"

namespace {

std::shared_ptr<myElement> templateOf(std::int32_t type) {
  auto e = std::make_shared<myElement>();
  e->type = type;
  e->name = "le_fuzz";  // only "le_" models get bodies
  e->initEdge(8);
  e->setEdge(0, -0.5f, -0.5f, 0.5f, -0.5f);
  e->setEdge(1, 0.5f, -0.5f, 0.0f, 0.5f);
  e->edge_count = 2;
  return e;
}

GameData* store() {
  // One store for the whole run: it is tens of megabytes.
  static GameData* const data = [] {
    setGameLogSink([](const std::string&) {});
    auto* d = new GameData();
    d->initGoldenPellinos();
    d->setLe_start(templateOf(7));
    d->setLe_finish(templateOf(8));
    for (std::int32_t kind : {11, 15, 40, 45, 51, 56, 58, 59}) {
      le_object entry;
      entry.uid = kind;
      entry.visible = true;
      entry.element = templateOf(kind);
      entry.user_data = kind;
      d->le_objects_append(entry);
    }
    static b2World world(b2Vec2(0.0f, 0.0f));
    d->setMyWorld(&world);
    return d;
  }();
  return data;
}

// Reads the bytes in order; zeros once they run out.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t u8() { return at_ < size_ ? data_[at_++] : 0; }
  std::int32_t i16() { return static_cast<std::int16_t>(u8() | (u8() << 8)); }
  bool done() const { return at_ >= size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// Reals no level should hold, as a property list can spell them.
constexpr double kHostileReals[] = {__builtin_nan(""), __builtin_inf(), -__builtin_inf(), 1e39, -1e39, 1e30, 3.4e38};

// A value of any kind the reader must coerce: integer, real, text or boolean, or one of the
// hostile reals.
platform::PlistValue someValue(Bytes& in) {
  const std::uint8_t kind = in.u8();
  const std::int32_t v = in.i16();
  if (kind >= 0xF0)
    return platform::PlistValue::real(kHostileReals[static_cast<std::size_t>(v & 0xFFFF) % std::size(kHostileReals)]);
  switch (kind & 3) {
    case 0:
      return platform::PlistValue::integer(v);
    case 1:
      return platform::PlistValue::real(v / 8.0);
    case 2:
      return platform::PlistValue::string(std::to_string(v));
    default:
      return platform::PlistValue::boolean(v & 1);
  }
}

platform::PlistValue levelFrom(Bytes& in) {
  static const char* const kHeader[] = {
      "level_editor_version", "level_start_x", "level_start_y",   "level_start_angle", "level_finish_x",
      "level_finish_y",       "level_theme",   "levelDifficulty", "levelName",         "levelCreator",
      "light_dir_x",          "light_dir_y",   "light_dir_z",     "elements_count"};
  static const char* const kFields[] = {"type", "x", "y", "a", "t", "m"};
  platform::PlistValue level = platform::PlistValue::dictionary();
  for (const char* key : kHeader) {
    if (in.u8() & 1) level.setObject(key, someValue(in));
  }
  for (std::int32_t n = 0; !in.done() && n < 64; ++n) {
    const std::int32_t record = in.u8() & 63;
    for (const char* field : kFields) {
      if (in.u8() & 1) level.setObject(std::to_string(record) + "_" + field, someValue(in));
    }
  }
  return level;
}

void outlineFrom(Bytes& in) {
  // Coarse positions so that duplicates and shared edges are common.
  const std::size_t vertices = in.u8() % 32;
  std::vector<float> positions;
  for (std::size_t i = 0; i < 3 * vertices; ++i) positions.push_back(static_cast<float>(in.u8() % 4) * 50.0f);
  std::vector<std::uint32_t> triangles;
  while (!in.done() && triangles.size() < 3 * 256) triangles.push_back(in.u8() % (vertices + 2));
  const std::vector<float> loop = buildModelOutline(positions, triangles, "lee_fuzz");
  // A loop closes on itself, segment after segment.
  for (std::size_t k = 0; k + 4 <= loop.size(); k += 4) {
    const std::size_t next = (k + 4) % loop.size();
    if (loop[k + 2] != loop[next] || loop[k + 3] != loop[next + 1]) __builtin_trap();
  }
}

// The bodies of the level just read, in a world of their own that goes with them.
void buildBodies(GameData& g) {
  b2World* shared = g.myWorld();
  b2World world(b2Vec2(-9.81f, 0.0f));
  g.setMyWorld(&world);
  addPropEdges(g, true);
  world.Step(1.0f / 30.0f, 15, 15);
  clearElements(g);  // no element keeps a body of the world about to go
  g.setMyWorld(shared);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  GameData& g = *store();
  Bytes in(data + 1, size - 1);
  const std::uint8_t mode = data[0] % 3;
  if (mode == 2) {
    outlineFrom(in);
    return 0;
  }
  clearElements(g);
  g.setPlayer_checkpoints(data[0] / 3 % 3);
  g.setLe_can_edit((data[0] / 9) & 1);
  if (mode == 0) {
    loadLevelData(g, WorldServices{}, data + 1, size - 1, "fuzz");
  } else {
    const platform::PlistValue level = levelFrom(in);
    std::string xml;
    if (!platform::plistToXml(level, xml)) __builtin_trap();
    // Whatever the reader makes of it, the same bytes give the same level.
    const std::int32_t first = loadLevelData(g, WorldServices{}, xml.data(), xml.size(), "fuzz");
    const std::int32_t count = g.propCount();
    clearElements(g);
    if (loadLevelData(g, WorldServices{}, xml.data(), xml.size(), "fuzz") != first || g.propCount() != count)
      __builtin_trap();
  }
  if (g.propCount() > GameData::elements_capacity || g.checkpoint_count() > GameData::checkpoints_capacity) {
    __builtin_trap();
  }
  updateCheckpoints(g);
  buildBodies(g);
  return 0;
}
