#include "game/world/Checkpoints.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

#include "game/state/GameStates.h"
#include "game/world/ElementStore.h"
#include "game/world/myElement.h"
#include "xt/base/Log.h"

namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;
// Below this the gate line and an edge count as parallel.
constexpr float kParallelCross = 0.000001f;
// An edge closer than this to the gate line (metres) lies on it.
constexpr float kOnLineDistance = 0.0001f;
constexpr std::int32_t kTimesPerMode = 50;

// The row of checkpoint_times_queue of the current mode; null in mode 2 (no checkpoints)
// and in any mode the queue has no row for.
std::int32_t* timesRow(GameData& gd) {
  const std::int32_t mode = gd.player_checkpoints();
  return mode == 0 || mode == 1 ? gd.checkpoint_times_queue[mode] : nullptr;
}
const std::int32_t* timesRow(const GameData& gd) {
  const std::int32_t mode = gd.player_checkpoints();
  return mode == 0 || mode == 1 ? gd.checkpoint_times_queue[mode] : nullptr;
}

// Kinds whose outline never carries a gate's pole: start and finish, the gates
// themselves, pick-ups, explosives, moving and decorative pieces.
bool isGroundKind(std::int32_t type) {
  static constexpr std::int32_t kNotGround[] = {7,  8,  11, 15, 16, 17, 20, 21, 22, 25, 27, 28,
                                                30, 31, 32, 52, 53, 54, 55, 56, 57, 58, 59};
  return std::find(std::begin(kNotGround), std::end(kNotGround), type) == std::end(kNotGround);
}

struct Segment {
  GamePoint a;
  GamePoint b;
};

float cross(GamePoint u, GamePoint v) { return u.x * v.y - u.y * v.x; }
GamePoint sub(GamePoint u, GamePoint v) { return {u.x - v.x, u.y - v.y}; }

// The outline edges of the level's solid props in the level frame, metres. The element
// being dragged in the editor is taken where the drag has it, not where it is stored.
std::vector<Segment> groundEdges(const GameData& gd, bool allElements, std::int32_t draggedUid, GamePoint dragOffset,
                                 float dragAngle) {
  std::vector<Segment> edges;
  for (std::int32_t i = 0; i < gd.elements_size(); ++i) {
    const std::shared_ptr<myElement>* slot = gd.elements_at(i);
    if (!slot || !*slot) continue;
    const myElement& e = **slot;
    if ((!e.visible && !allElements) || e.removed || e.dynamic || e.edge_count <= 0 || !isGroundKind(e.type)) {
      continue;
    }
    float angle = e.angle;
    float tx = e.translation.x;
    float ty = e.translation.y;
    if (e.uid == draggedUid) {
      angle -= dragAngle;
      tx -= dragOffset.x;
      ty -= dragOffset.y;
    }
    const float b = (angle - 90.0f) * kDegToRad;
    const float c = std::cos(b);
    const float s = std::sin(b);
    auto place = [&](float x, float y) {
      GamePoint p{-x * c + y * s, -y * c - x * s};
      if (e.mirrored) p.x = -p.x;
      return GamePoint{p.x + 0.01f * tx, p.y + 0.01f * ty};
    };
    // edge_count is only trusted as far as the buffer reaches.
    const std::size_t segments = std::min<std::size_t>(static_cast<std::size_t>(e.edge_count), e.edge.size() / 4);
    for (std::size_t k = 0; k < segments; ++k) {
      const float* f = &e.edge[4 * k];
      edges.push_back({place(f[0], f[1]), place(f[2], f[3])});
    }
  }
  return edges;
}

// Where along the gate line p -> p + r the edge first touches it, as a fraction of the
// line; negative when it does not.
float hitAlong(GamePoint p, GamePoint r, const Segment& edge) {
  const GamePoint s = sub(edge.b, edge.a);
  const GamePoint w = sub(edge.a, p);
  const float denom = cross(r, s);
  if (std::fabs(denom) >= kParallelCross) {
    const float t = cross(w, s) / denom;
    const float u = cross(w, r) / denom;
    return t >= 0.0f && t <= 1.0f && u >= 0.0f && u <= 1.0f ? t : -1.0f;
  }
  // Parallel: a hit only when the edge lies on the line and overlaps it; the pole then
  // stops where the overlap begins.
  const float rr = r.x * r.x + r.y * r.y;
  if (rr <= 0.0f || std::fabs(cross(w, r)) >= kOnLineDistance * std::sqrt(rr)) return -1.0f;
  const float t0 = (w.x * r.x + w.y * r.y) / rr;
  const GamePoint w1 = sub(edge.b, p);
  const float t1 = (w1.x * r.x + w1.y * r.y) / rr;
  const float lo = std::max(std::min(t0, t1), 0.0f);
  const float hi = std::max(t0, t1);
  return lo <= hi && lo <= 1.0f ? lo : -1.0f;
}

}  // namespace

bool addCheckpoint(GameData& gd, float x, float y, float angle, std::int32_t propId, std::int32_t type) {
  gameLog("[INFO] Adding checkpoint at pos %f, %f with angle %f", static_cast<double>(x), static_cast<double>(y),
          static_cast<double>(angle));
  checkpoint record;
  record.position = {x, y};
  record.angle = angle;
  record.checked = false;
  record.prop_id = propId;
  record.anim_frame = 0;
  record.end_point = {x, y};
  record.end_point_distance = kCheckpointUnsetDistance;
  record.type = type;
  return gd.checkpoints_append(record);
}

bool removeCheckpointByPropId(GameData& gd, std::int32_t propId) {
  std::int32_t index = -1;
  getCheckpointByPropUid(gd, propId, &index);
  return index >= 0 && gd.checkpoints_removeAt(index);
}

checkpoint getCheckpoint(const GameData& gd, std::int32_t index) {
  const checkpoint* c = gd.checkpoints_at(index);
  return c ? *c : checkpoint{};
}

bool setCheckpoint(GameData& gd, std::int32_t index, const checkpoint& record) {
  checkpoint* c = gd.checkpoints_at(index);
  if (!c) return false;
  *c = record;
  return true;
}

checkpoint getCheckpointByPropUid(const GameData& gd, std::int32_t uid, std::int32_t* index) {
  for (std::int32_t i = 0; i < gd.checkpoints_size(); ++i) {
    const checkpoint* c = gd.checkpoints_at(i);
    if (c->prop_id == uid) {
      if (index) *index = i;
      return *c;
    }
  }
  if (index) *index = -1;
  return checkpoint{};
}

void clearCheckpoints(GameData& gd) {
  uncheckCheckpoints(gd);
  gd.checkpoints_clear();
  gd.setLast_checked_checkpoint(-1);
}

void uncheckCheckpoints(GameData& gd) {
  std::int32_t* times = timesRow(gd);
  for (std::int32_t i = 0; i < gd.checkpoints_size(); ++i) {
    checkpoint* c = gd.checkpoints_at(i);
    c->checked = false;
    c->anim_frame = 0;
    // The queue keeps 50 times per mode while a level may hold 200 gates.
    if (times && i < kTimesPerMode) times[i] = 0;
  }
  gd.setLast_checked_checkpoint(-1);
}

void orderCheckpoints(GameData& gd) {
  const std::span<checkpoint> gates = gd.checkpoints_entries();
  std::stable_sort(gates.begin(), gates.end(),
                   [](const checkpoint& a, const checkpoint& b) { return a.position.x < b.position.x; });
}

void updateCheckpoints(GameData& gd) {
  for (std::int32_t i = 0; i < gd.checkpoints_size(); ++i) {
    checkpoint* c = gd.checkpoints_at(i);
    if (c->checked && c->anim_frame < kCheckpointLastAnimFrame) c->anim_frame += 1;
  }
}

bool isCheckpointCheckedByPropUid(const GameData& gd, std::int32_t uid) {
  for (std::int32_t i = 0; i < gd.checkpoints_size(); ++i) {
    const checkpoint* c = gd.checkpoints_at(i);
    if (c->prop_id == uid && c->checked) return true;
  }
  return false;
}

std::int32_t getCheckpointFrameByPropUid(const GameData& gd, std::int32_t uid) {
  std::int32_t index = -1;
  const checkpoint c = getCheckpointByPropUid(gd, uid, &index);
  return index >= 0 ? c.anim_frame : 0;
}

void addCheckpointTimeToQueue(GameData& gd, std::int32_t index, std::int32_t milliseconds) {
  std::int32_t* times = timesRow(gd);
  if (!times) return;
  if (index < 0 || index >= kTimesPerMode) {
    gameLog("[ERROR] checkpoint time %d not kept: only %d times are kept per mode", index, kTimesPerMode);
    return;
  }
  times[index] = milliseconds;
}

std::int32_t getCheckpointTimeFromQueue(const GameData& gd, std::int32_t index) {
  const std::int32_t* times = timesRow(gd);
  return times && index >= 0 && index < kTimesPerMode ? times[index] : 0;
}

void flushCheckpointTimesQueue(GameData& gd) {
  const std::int32_t mode = gd.player_checkpoints();
  const std::int32_t* times = timesRow(gd);
  if (!times) return;
  level_info info = gd.getActualLevelInfo();
  // The count comes from the progress file: never copy more than either side holds.
  const std::int32_t n = std::clamp(info.checkpoint_count[mode], 0, kTimesPerMode);
  std::copy(times, times + n, info.checkpoint_times[mode]);
  gd.setLevelInfo(gd.actual_luid(), info);
}

void recalculateCheckpointsEndPoints(GameData& gd, bool allElements) {
  // While the editor drags an element, it and its gate record are where the drag has them.
  std::int32_t draggedUid = -1;
  GamePoint dragOffset;
  float dragAngle = 0.0f;
  const std::int32_t state = gd.game_state();
  if ((state == kStateEditor || state == kStateEditorMenu) && gd.le_snap_on()) {
    if (const std::shared_ptr<myElement> dragged = getElement(gd, gd.le_selected_element())) {
      draggedUid = dragged->uid;
      dragOffset = gd.le_selected_element_snap_position();
      dragAngle = gd.le_selected_element_snap_angle();
    }
  }

  const std::int32_t n = gd.checkpoints_size();
  std::vector<GamePoint> positions(static_cast<std::size_t>(n));
  std::vector<float> angles(static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < n; ++i) {
    checkpoint* c = gd.checkpoints_at(i);
    GamePoint p = c->position;
    float angle = c->angle;
    if (draggedUid >= 0 && c->prop_id == draggedUid) {
      p.x -= 0.01f * dragOffset.x;
      p.y -= 0.01f * dragOffset.y;
      angle -= dragAngle;
    }
    positions[static_cast<std::size_t>(i)] = p;
    angles[static_cast<std::size_t>(i)] = angle;
    const float a = (angle - 90.0f) * kDegToRad;
    c->end_point = {p.x - 100.0f * std::cos(a), p.y - 100.0f * std::sin(a)};
    c->end_point_distance = kCheckpointNoHitDistance;
  }
  if (n == 0) return;

  const std::vector<Segment> edges = groundEdges(gd, allElements, draggedUid, dragOffset, dragAngle);
  for (std::int32_t i = 0; i < n; ++i) {
    checkpoint* c = gd.checkpoints_at(i);
    const float a = (angles[static_cast<std::size_t>(i)] - 90.0f) * kDegToRad;
    const GamePoint dir{std::cos(a), std::sin(a)};
    const GamePoint from{positions[static_cast<std::size_t>(i)].x - 0.5f * dir.x,
                         positions[static_cast<std::size_t>(i)].y - 0.5f * dir.y};
    const GamePoint along{-100.0f * dir.x, -100.0f * dir.y};
    for (const Segment& edge : edges) {
      const float t = hitAlong(from, along, edge);
      if (t >= 0.0f && t < c->end_point_distance) {
        c->end_point = {from.x + t * along.x, from.y + t * along.y};
        c->end_point_distance = t;
      }
    }
  }
}
