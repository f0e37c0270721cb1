#include "render/SceneSlabs.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

SceneSlab sceneSlabOf(const std::vector<float>& positions, const xt::Mat4& matrix) {
  const float* m = matrix.m;
  // The least and greatest x, y and z as placed, and every height.
  float least[3], most[3];
  std::fill(least, least + 3, std::numeric_limits<float>::max());
  std::fill(most, most + 3, std::numeric_limits<float>::lowest());
  std::vector<float> heights;
  heights.reserve(positions.size() / 3);
  for (size_t i = 0; i + 2 < positions.size(); i += 3) {
    const float x = positions[i], y = positions[i + 1], z = positions[i + 2];
    for (int a = 0; a < 3; ++a) {
      const float w = m[a] * x + m[4 + a] * y + m[8 + a] * z + m[12 + a];
      least[a] = std::min(least[a], w);
      most[a] = std::max(most[a], w);
      if (a == 1) heights.push_back(w);
    }
  }
  // The lowest point above the foot: where the top dips lowest (its floor and the bottom
  // corners of its faces all lie on the foot).
  float lowestTop = std::numeric_limits<float>::max();
  for (const float y : heights)
    if (y > least[1]) lowestTop = std::min(lowestTop, y);
  bool valid = !heights.empty() && lowestTop != std::numeric_limits<float>::max();
  for (int a = 0; a < 3; ++a) valid = valid && std::isfinite(least[a]) && std::isfinite(most[a]);
  if (!valid) return SceneSlab{};
  return {least[1], lowestTop, most[1], least[2], most[2], least[0], most[0], true};
}

float hiddenBelow(const float eye[3], const SceneSlab& occluder, const SceneSlab& slab) {
  const float none = slab.foot - 1.0f;
  // The occluder must stand between the eye and the whole slab.
  if (!occluder.valid || !slab.valid || !(occluder.back > slab.front) || !(eye[2] > occluder.front)) return none;
  // Where the line from the eye to a point (y, z) crosses the occluder's back: higher for a
  // higher point. So the lines to the slab's foot, at its back and its front, must cross
  // above the occluder's foot, or a line could pass under the occluder.
  const float span = eye[2] - occluder.back;
  auto crossing = [&](float y, float z) { return eye[1] + (y - eye[1]) * span / (eye[2] - z); };
  if (!(crossing(slab.foot, slab.back) >= occluder.foot) || !(crossing(slab.foot, slab.front) >= occluder.foot))
    return none;
  // The line crosses below the occluder's lowest top exactly when the point is below this.
  // The bound is a straight function of z, so its least over the slab's depth is at its
  // back or its front.
  auto bound = [&](float z) { return eye[1] + (occluder.lowestTop - eye[1]) * (eye[2] - z) / span; };
  const float cut = std::min(bound(slab.back), bound(slab.front));
  return std::isfinite(cut) ? cut : none;
}

namespace {

// a x = b by elimination with partial pivoting; false when a is singular for its scale.
template <int N>
bool solve(double a[N][N], double b[N], double x[N]) {
  double scale = 0.0;
  for (int r = 0; r < N; ++r)
    for (int c = 0; c < N; ++c) scale = std::max(scale, std::fabs(a[r][c]));
  if (!(scale > 0.0)) return false;
  for (int k = 0; k < N; ++k) {
    int pivot = k;
    for (int r = k + 1; r < N; ++r)
      if (std::fabs(a[r][k]) > std::fabs(a[pivot][k])) pivot = r;
    if (!(std::fabs(a[pivot][k]) > 1e-9 * scale)) return false;
    for (int c = 0; c < N; ++c) std::swap(a[k][c], a[pivot][c]);
    std::swap(b[k], b[pivot]);
    for (int r = k + 1; r < N; ++r) {
      const double f = a[r][k] / a[k][k];
      for (int c = k; c < N; ++c) a[r][c] -= f * a[k][c];
      b[r] -= f * b[k];
    }
  }
  for (int k = N - 1; k >= 0; --k) {
    double v = b[k];
    for (int c = k + 1; c < N; ++c) v -= a[k][c] * x[c];
    x[k] = v / a[k][k];
    if (!std::isfinite(x[k])) return false;
  }
  return true;
}

}  // namespace

bool perspectiveEye(const xt::Mat4& clip, float eye[3]) {
  // Rows x, y and w of the matrix (stored by columns): a e = -b for the eye e.
  const float* m = clip.m;
  const int rows[3] = {0, 1, 3};
  double a[3][3], b[3], e[3];
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) a[r][c] = m[c * 4 + rows[r]];
    b[r] = -double(m[12 + rows[r]]);
  }
  if (!solve<3>(a, b, e)) return false;
  for (int c = 0; c < 3; ++c) eye[c] = float(e[c]);
  return true;
}

bool eyeSpacePlane(const xt::Mat4& view, const float plane[4], float out[4]) {
  // The plane p in eye space is q with q . (view w) = p . w for every w: transpose(view) q = p.
  double a[4][4], b[4], q[4];
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) a[r][c] = view.m[r * 4 + c];
    b[r] = plane[r];
  }
  if (!solve<4>(a, b, q)) return false;
  for (int c = 0; c < 4; ++c) out[c] = float(q[c]);
  return true;
}

bool viewSpanAt(const xt::Mat4& clip, const float eye[3], float z, float span[2]) {
  if (!(z < eye[2])) return false;
  span[0] = std::numeric_limits<float>::max();
  span[1] = std::numeric_limits<float>::lowest();
  // The screen's corners on the far plane, back in the world: each is where the matrix
  // takes a point to (x, y, 1, 1) in clip space.
  for (const float cx : {-1.0f, 1.0f})
    for (const float cy : {-1.0f, 1.0f}) {
      double a[4][4], b[4] = {cx, cy, 1.0, 1.0}, p[4];
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) a[r][c] = clip.m[c * 4 + r];
      if (!solve<4>(a, b, p) || !(std::fabs(p[3]) > 0.0)) return false;
      const double corner[3] = {p[0] / p[3], p[1] / p[3], p[2] / p[3]};
      // Along the corner's line from the eye to depth z.
      const double run = corner[2] - eye[2];
      if (!(run < 0.0)) return false;
      const float x = float(eye[0] + (corner[0] - eye[0]) * (z - eye[2]) / run);
      if (!std::isfinite(x)) return false;
      span[0] = std::min(span[0], x);
      span[1] = std::max(span[1], x);
    }
  return true;
}
