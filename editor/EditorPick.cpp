// Which placed element a press in the editor lands on. Every kind's model carries flat
// "lee_" shapes covering its solid side view; the press is tested against those shapes as
// they lie on the screen, so what the player clicks is what they see, whatever the zoom.
#include <cmath>
#include <cstring>
#include <memory>

#include "editor/EditorEdits.h"
#include "game/state/GameData.h"
#include "game/state/GameStates.h"
#include "game/world/ElementStore.h"
#include "game/world/ModelOutline.h"
#include "scene/PodScene.h"
#include "xt/Geometry.h"

namespace editor {

namespace {

constexpr float kPi = 3.14159265358979323846f;

// A press misses a thin plank by a few pixels all the time: these offsets (touch units,
// doubled on Retina) are tried in turn, up and across, nearest last.
constexpr float kNearStep = 7.0f;
constexpr float kNearOffsets[] = {2.0f, 1.0f, -1.0f, -2.0f};

// What lies under what when shapes overlap: a gate, a back wall or the sign is large and
// sits behind the props placed on it, so a press on both takes the prop.
std::int32_t pickPriority(std::int32_t type) {
  if (type == 11 || type == 58) return -1;
  if (type == 27 || type == 52) return -2;
  if (type == 16) return -3;
  return 0;
}

// The element's placing: a model point turned by the angle, mirrored, then moved.
struct Placing {
  float tx, ty, tz, c, s;
  bool mirrored;
  GamePoint touchOf(const GameData& gd, const float* p) const {
    float x = p[0] * c - p[1] * s;
    const float y = p[0] * s + p[1] * c;
    float z = p[2];
    if (mirrored) {
      x = -x;
      z = -z;
    }
    return touchOfWorldPoint(gd, (x + tx) * 0.01f, (y + ty) * 0.01f, (z + tz) * 0.01f);
  }
};

Placing placingOf(const GameData& gd, const myElement& e, std::int32_t index) {
  float angle = e.angle;
  // The element being moved is shown turned to its snap: the press must see it there too.
  const bool editing = gd.game_state() == kStateEditor || gd.game_state() == kStateEditorMenu;
  if (gd.le_snap_on() && index == gd.le_selected_element() && editing) angle -= gd.le_selected_element_snap_angle();
  const float a = angle * kPi / 180.0f;
  return {e.translation.x, e.translation.y, e.translation.z, std::cos(a), std::sin(a), e.mirrored};
}

bool inside(GamePoint p, const GamePoint corners[3]) {
  const float q[2] = {p.x, p.y};
  const float a[2] = {corners[0].x, corners[0].y};
  const float b[2] = {corners[1].x, corners[1].y};
  const float c[2] = {corners[2].x, corners[2].y};
  return pointInTriangle(q, a, b, c);
}

struct Search {
  std::int32_t candidate = -1;
  std::int32_t bestPriority = -10;
  float bestDistance = 2147483648.0f;
};

void testTriangle(Search& search, GamePoint press, const GamePoint corners[3], std::int32_t index,
                  std::int32_t priority, float step) {
  if (inside(press, corners) && priority > search.bestPriority) {
    search.candidate = index;
    search.bestPriority = priority;
    search.bestDistance = 0.0f;
    return;
  }
  for (const float k : kNearOffsets) {
    const float o = k * step;
    const float distance = std::fabs(o);
    const GamePoint across{press.x, press.y - o};
    const GamePoint up{press.x - o, press.y};
    if ((inside(across, corners) || inside(up, corners)) && distance < search.bestDistance) {
      search.candidate = index;
      search.bestDistance = distance;
      return;
    }
  }
}

}  // namespace

std::vector<float> pickTriangles(const PodScene& model) {
  std::vector<float> out;
  const std::uint32_t nodes = std::min(model.meshNodeCount, model.nodeCount);
  for (std::uint32_t n = nodes; n-- > 0;) {
    const PodNode& node = model.nodes[n];
    if (!node.name || !std::strstr(node.name, "lee_")) continue;
    if (node.objectIndex < 0 || static_cast<std::uint32_t>(node.objectIndex) >= model.meshCount) continue;
    const SPODMesh& mesh = model.meshes[node.objectIndex];
    const std::vector<float> positions = floatPositions(mesh);
    const std::vector<std::uint32_t> triangles = triangleIndices(mesh);
    const std::size_t vertices = positions.size() / 3;
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
      if (triangles[t] >= vertices || triangles[t + 1] >= vertices || triangles[t + 2] >= vertices) continue;
      for (int k = 0; k < 3; ++k) {
        const float* p = &positions[3 * static_cast<std::size_t>(triangles[t + k])];
        out.insert(out.end(), {p[0], p[1], p[2]});
      }
    }
  }
  return out;
}

std::int32_t findPickCandidate(const GameData& gd, GamePoint press) {
  Search search;
  const float step = kNearStep * (gd.iRetina() ? 2.0f : 1.0f);
  for (std::int32_t i = 0; i < gd.propCount(); ++i) {
    const std::shared_ptr<myElement> e = getElement(gd, i);
    if (!e || !e->visible || e->removed || !e->model) continue;
    const std::vector<float> shape = pickTriangles(*e->model);
    if (shape.empty()) continue;
    const Placing placing = placingOf(gd, *e, i);
    const std::int32_t priority = pickPriority(e->type);
    for (std::size_t t = 0; t + 8 < shape.size(); t += 9) {
      const GamePoint corners[3] = {placing.touchOf(gd, &shape[t]), placing.touchOf(gd, &shape[t + 3]),
                                    placing.touchOf(gd, &shape[t + 6])};
      testTriangle(search, press, corners, i, priority, step);
    }
  }
  return search.candidate;
}

}  // namespace editor
