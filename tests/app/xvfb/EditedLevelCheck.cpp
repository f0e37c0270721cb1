// Reads a level file the editor saved and checks it holds what the scripted editing session
// left in it: the start, the finish, one ramp and one checkpoint, and nothing else (the box
// was deleted). The ramp is turned by a whole number of angle steps, carries the texture the
// session picked and rests on the ground line (its lowest outline point at height 0, where
// the ground snap puts it); the checkpoint's angle is a whole number of steps as well.
//
//   edited_level_check <level file> <resources data folder> <ramp kind> <ramp texture>
//
// Prints the elements it read; exit status 0 when every check holds.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "editor/EditorEdits.h"
#include "game/state/GameData.h"
#include "game/world/ModelOutline.h"
#include "platform/PlistFile.h"

namespace {

struct Placed {
  std::int32_t type = -1, texture = 0, mirrored = 0;
  double x = 0, y = 0, angle = 0;
};

bool wholeSteps(double angle) {
  const double steps = angle / static_cast<double>(editor::kAngleSnapStep);
  return std::fabs(steps - std::round(steps)) < 1e-6;
}

int failures = 0;
void check(bool ok, const char* what) {
  if (ok) return;
  std::printf("FAIL: %s\n", what);
  ++failures;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: edited_level_check <level file> <data folder> <ramp kind> <ramp texture>\n");
    return 2;
  }
  const std::int32_t rampKind = std::atoi(argv[3]);
  const std::int32_t rampTexture = std::atoi(argv[4]);
  platform::PlistValue level;
  if (platform::readPlistFile(argv[1], level) != platform::PlistReadStatus::Ok) {
    std::printf("FAIL: %s is not a readable level file\n", argv[1]);
    return 1;
  }
  std::vector<Placed> placed;
  const std::int32_t n = level.objectForKey("elements_count").intValue();
  for (std::int32_t k = 0; k < n; ++k) {
    const std::string key = std::to_string(k) + "_";
    Placed p;
    p.type = level.objectForKey(key + "type").intValue();
    p.x = level.objectForKey(key + "x").doubleValue();
    p.y = level.objectForKey(key + "y").doubleValue();
    p.angle = level.objectForKey(key + "a").doubleValue();
    p.texture = level.objectForKey(key + "t").intValue();
    p.mirrored = level.objectForKey(key + "m").intValue();
    std::printf("element %d: type %d at (%.3f, %.3f) angle %.3f texture %d mirrored %d\n", k, p.type, p.x, p.y, p.angle,
                p.texture, p.mirrored);
    placed.push_back(p);
  }
  auto only = [&](std::int32_t type) -> const Placed* {
    const Placed* found = nullptr;
    for (const Placed& p : placed) {
      if (p.type != type) continue;
      if (found) return nullptr;
      found = &p;
    }
    return found;
  };
  check(n == 4, "the level holds the start, the finish, the ramp and the checkpoint, and nothing else");
  check(only(7) != nullptr && only(8) != nullptr, "one start and one finish");
  const Placed* ramp = only(rampKind);
  const Placed* gate = only(11);
  check(gate != nullptr, "one checkpoint");
  if (gate) check(wholeSteps(gate->angle), "the checkpoint's angle is a whole number of 22.5-degree steps");
  check(ramp != nullptr, "one ramp");
  if (!ramp) return 1;
  check(wholeSteps(ramp->angle) && ramp->angle != 0.0, "the ramp was turned by whole 22.5-degree steps");
  check(ramp->texture == rampTexture, "the ramp keeps the texture picked for it");

  // The ramp's outline as the game loads it, placed where the file puts the ramp.
  // GameData is far too large for the stack.
  auto gd = std::make_unique<GameData>();
  const char* file = rampKind == 47 ? "le_ramp_11.pod" : rampKind == 46 ? "le_ramp_10.pod" : nullptr;
  if (!file) {
    std::printf("FAIL: no model known for ramp kind %d\n", rampKind);
    return 1;
  }
  std::shared_ptr<myElement> shape = loadPodToElement(*gd, std::string(argv[2]) + "/", std::string("Constant/") + file);
  check(shape && shape->edge_count > 0, "the ramp's model has an outline");
  if (!shape || shape->edge_count <= 0) return 1;
  shape->setTranslation(static_cast<float>(ramp->x), static_cast<float>(ramp->y), 0.0f);
  shape->angle = static_cast<float>(ramp->angle);
  shape->mirrored = ramp->mirrored != 0;
  float lowest = 1e9f;
  for (std::int32_t i = 0; i < shape->edge_count; ++i)
    lowest = std::min(lowest, editor::outlinePointInWorld(*shape, i).y);
  std::printf("the ramp's lowest outline point: %.5f m\n", static_cast<double>(lowest));
  check(std::fabs(lowest) < 1e-3f, "the ramp rests on the ground line, where the ground snap put it");
  return failures == 0 ? 0 : 1;
}
