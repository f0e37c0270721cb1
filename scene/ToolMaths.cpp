/*
 * Builds and combines ToolMATRIXf matrices and provides vector and quaternion helpers. Matrices
 * are 16 floats read as [4r + c] and used with row vectors: translation sits in f[12..14], and
 * matrixMultiply(out, a, b) gives a matrix that applies a before b. Look-at, perspective and
 * orthographic builders come in A and B forms over one private routine each, with an optional
 * quarter turn about z, and degenerate inputs leave out unchanged. Inversion has an affine path,
 * matrixInverse, and a general one, matrixInverseEx, built on the recursive eliminator
 * solveLinear; both write nothing on failure.
 */
#include "scene/ToolMaths.h"

#include <cmath>
#include <cstring>

namespace {

// The single-precision cosine of a quarter turn: the rotated projections keep it instead
// of an exact 0, and stored matrices depend on that.
constexpr float kQuarterTurnCos = -4.371139e-8f;

// The inverses use this to discard results holding infinities or NaN.
bool allFinite(const float* v, int n) {
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}

// s = fw x up and t = s x fw become the first two columns and -fw the third, so under row vectors
// a point's view coordinates are its dot products with s, t and -fw after the eye is subtracted. A
// direction parallel to up makes s and t zero.
void lookAt(ToolMATRIXf& out, const ToolVec3& eye, const ToolVec3& d, const ToolVec3& up) {
  ToolVec3 fw, u, s, t;
  vecNormalize(fw, d);
  vecNormalize(u, up);
  vecCross(s, fw, u);
  vecCross(t, s, fw);
  ToolMATRIXf rotation;
  matrixIdentity(rotation);
  rotation.f[0] = s.x;
  rotation.f[4] = s.y;
  rotation.f[8] = s.z;
  rotation.f[1] = t.x;
  rotation.f[5] = t.y;
  rotation.f[9] = t.z;
  rotation.f[2] = -fw.x;
  rotation.f[6] = -fw.y;
  rotation.f[10] = -fw.z;
  ToolMATRIXf translation;
  matrixTranslation(translation, -eye.x, -eye.y, -eye.z);
  // The eye moves to the origin first, then the view turns.
  matrixMultiply(out, translation, rotation);
}

// Quarter turn about z as the projections use it; sign picks the direction of f[1]/f[4].
void quarterTurn(ToolMATRIXf& out, float f1) {
  std::memset(out.f, 0, sizeof out.f);
  out.f[0] = kQuarterTurnCos;
  out.f[5] = kQuarterTurnCos;
  out.f[1] = f1;
  out.f[4] = -f1;
  out.f[10] = 1.0f;
  out.f[15] = 1.0f;
}

bool perspective(ToolMATRIXf& out, float fovY, float aspect, float nearPlane, float farPlane, bool rotate,
                 bool variantA) {
  // Degenerate inputs return false before out is written; the public wrappers ignore the result,
  // so out keeps its old value.
  if (aspect == 0.0f || nearPlane == farPlane) return false;
  // fovY is the full vertical angle in radians; 0 gives tangent 0 and a non-finite tangent is
  // refused too.
  const float tangent = std::tan(fovY * 0.5f);
  if (tangent == 0.0f || !std::isfinite(tangent)) return false;
  // With rotate the aspect is inverted, since the quarter turn below exchanges x and y.
  const float a = rotate ? 1.0f / aspect : aspect;
  const float focal = 1.0f / tangent;
  ToolMATRIXf p;
  std::memset(p.f, 0, sizeof p.f);
  p.f[0] = focal / a;
  p.f[5] = focal;
  // Variant A maps view z = near to depth 0 and z = far to 1 with w = z: near 1 and far 3 give
  // f[10] = 1.5 and f[14] = -1.5, so z = 3 yields 4.5 - 1.5 = 3 over w = 3, that is 1.
  if (variantA) {
    const float q = 1.0f / (farPlane - nearPlane);
    p.f[10] = farPlane * q;
    p.f[11] = 1.0f;
    p.f[14] = -(nearPlane * farPlane * q);
  } else {
    const float q = 1.0f / (nearPlane - farPlane);
    p.f[10] = (nearPlane + farPlane) * q;
    p.f[11] = -1.0f;
    p.f[14] = 2.0f * farPlane * nearPlane * q;
  }
  if (rotate) {
    ToolMATRIXf turn;
    // Multiplying on the right applies the turn after the projection; the variants turn in
    // opposite directions.
    quarterTurn(turn, variantA ? -1.0f : 1.0f);
    matrixMultiply(p, p, turn);
  }
  out = p;
  return true;
}

bool ortho(ToolMATRIXf& out, float width, float height, float nearPlane, float farPlane, bool rotate, bool variantA) {
  // Zero width or height or equal planes return false before out is written.
  if (width == 0.0f || height == 0.0f || nearPlane == farPlane) return false;
  ToolMATRIXf o;
  std::memset(o.f, 0, sizeof o.f);
  o.f[0] = 2.0f / width;
  o.f[5] = 2.0f / height;
  o.f[10] = variantA ? 1.0f / (farPlane - nearPlane) : 1.0f / (nearPlane - farPlane);
  o.f[11] = nearPlane / (nearPlane - farPlane);
  o.f[15] = 1.0f;
  if (rotate) {
    ToolMATRIXf turn;
    quarterTurn(turn, 1.0f);
    // Here the turn is on the left, so it acts on points before the orthographic scaling, the
    // reverse of perspective's order.
    matrixMultiply(o, turn, o);
  }
  out = o;
  return true;
}

}  // namespace

void matrixIdentity(ToolMATRIXf& out) {
  std::memset(out.f, 0, sizeof out.f);
  out.f[0] = out.f[5] = out.f[10] = out.f[15] = 1.0f;
}

// r holds the product until the end, so out may be the same object as a or b.
void matrixMultiply(ToolMATRIXf& out, const ToolMATRIXf& a, const ToolMATRIXf& b) {
  ToolMATRIXf r;
  for (int row = 0; row < 4; ++row) {
    for (int c = 0; c < 4; ++c) {
      float sum = a.f[4 * row] * b.f[c];
      for (int k = 1; k < 4; ++k) sum += a.f[4 * row + k] * b.f[4 * k + c];
      r.f[4 * row + c] = sum;
    }
  }
  out = r;
}

// Under row vectors the offset sits in the last row.
void matrixTranslation(ToolMATRIXf& out, float x, float y, float z) {
  matrixIdentity(out);
  out.f[12] = x;
  out.f[13] = y;
  out.f[14] = z;
}

void matrixScaling(ToolMATRIXf& out, float x, float y, float z) {
  std::memset(out.f, 0, sizeof out.f);
  out.f[0] = x;
  out.f[5] = y;
  out.f[10] = z;
  out.f[15] = 1.0f;
}

void matrixRotationX(ToolMATRIXf& out, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  matrixIdentity(out);
  out.f[5] = c;
  out.f[6] = -s;
  out.f[9] = s;
  out.f[10] = c;
}

void matrixRotationY(ToolMATRIXf& out, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  matrixIdentity(out);
  out.f[0] = c;
  out.f[2] = s;
  out.f[8] = -s;
  out.f[10] = c;
}

void matrixRotationZ(ToolMATRIXf& out, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  matrixIdentity(out);
  out.f[0] = c;
  out.f[1] = -s;
  out.f[4] = s;
  out.f[5] = c;
}

// Through r, so out may be in.
void matrixTranspose(ToolMATRIXf& out, const ToolMATRIXf& in) {
  ToolMATRIXf r;
  for (int row = 0; row < 4; ++row)
    for (int c = 0; c < 4; ++c) r.f[4 * row + c] = in.f[4 * c + row];
  out = r;
}

void matrixInverse(ToolMATRIXf& out, const ToolMATRIXf& in) {
  const float* m = in.f;
  const float products[6] = {m[0] * m[5] * m[10],   m[4] * m[9] * m[2],     m[8] * m[1] * m[6],
                             -(m[8] * m[5] * m[2]), -(m[4] * m[1] * m[10]), -(m[0] * m[9] * m[6])};
  double positive = 0.0, negative = 0.0;
  for (float p : products) {
    if (p >= 0.0f)
      positive += p;
    else
      negative += p;
  }
  const double det = positive + negative;
  // Besides an exact zero, a determinant tiny against the summed magnitudes of its terms means
  // they cancelled to rounding noise and counts as singular. For the identity, positive = 1 and
  // negative = 0, so det = 1 and the ratio is 1.
  if (det == 0.0 || std::fabs(det / (positive - negative)) < 1.0e-15) return;
  const double s = 1.0 / det;
  ToolMATRIXf r;
  r.f[0] = static_cast<float>((m[5] * m[10] - m[9] * m[6]) * s);
  r.f[1] = static_cast<float>(-(m[10] * m[1] - m[9] * m[2]) * s);
  r.f[2] = static_cast<float>((m[1] * m[6] - m[5] * m[2]) * s);
  r.f[3] = 0.0f;
  r.f[4] = static_cast<float>(-(m[10] * m[4] - m[6] * m[8]) * s);
  r.f[5] = static_cast<float>((m[10] * m[0] - m[8] * m[2]) * s);
  r.f[6] = static_cast<float>(-(m[6] * m[0] - m[2] * m[4]) * s);
  r.f[7] = 0.0f;
  r.f[8] = static_cast<float>((m[4] * m[9] - m[8] * m[5]) * s);
  r.f[9] = static_cast<float>(-(m[0] * m[9] - m[8] * m[1]) * s);
  r.f[10] = static_cast<float>((m[0] * m[5] - m[4] * m[1]) * s);
  r.f[11] = 0.0f;
  // The translation row is minus the old translation times the new 3x3, undoing the move.
  r.f[12] = -(m[12] * r.f[0] + m[13] * r.f[4] + m[14] * r.f[8]);
  r.f[13] = -(m[12] * r.f[1] + m[13] * r.f[5] + m[14] * r.f[9]);
  r.f[14] = -(m[12] * r.f[2] + m[13] * r.f[6] + m[14] * r.f[10]);
  r.f[15] = 1.0f;
  // A result with infinities or NaN is dropped, leaving out as it was.
  if (allFinite(r.f, 16)) out = r;
}

// Row i holds its constant in column 0 and the coefficients of x[0] to x[n-1] in columns 1 to n,
// so rows[i][0] = sum of rows[i][j + 1] x[j]. Rows are changed in place; n below 1 succeeds
// without writing x.
bool solveLinear(float* x, float** rows, int n) {
  if (n < 1) return true;
  if (n == 1) {
    if (rows[0][1] == 0.0f) return false;
    // One equation c = a x: row {6, 2} gives x = 3, and a zero coefficient has no unique answer.
    x[0] = rows[0][0] / rows[0][1];
    return true;
  }
  int pivot = n - 1;
  while (pivot >= 0 && rows[pivot][n] == 0.0f) --pivot;
  if (pivot < 0) return false;  // no equation involves the last unknown
  if (pivot != n - 1) {
    for (int j = 0; j <= n; ++j) {
      const float t = rows[pivot][j];
      rows[pivot][j] = rows[n - 1][j];
      rows[n - 1][j] = t;
    }
  }
  const float* last = rows[n - 1];
  // Subtracting a multiple of the pivot row clears the last unknown from every other row; their
  // column n is not rewritten, and the recursion on n - 1 no longer reads it.
  for (int i = 0; i < n - 1; ++i) {
    const float factor = rows[i][n] / last[n];
    for (int j = 0; j < n; ++j) rows[i][j] -= last[j] * factor;
  }
  // Back substitution: once x[0] to x[n-2] are known, the pivot row gives x[n-1].
  if (!solveLinear(x, rows, n - 1)) return false;
  float value = last[0];
  for (int j = 1; j < n; ++j) value -= last[j] * x[j - 1];
  x[n - 1] = value / last[n];
  return true;
}

// Column c of the inverse solves in x = e_c with in read as [4r + c]. All four solves must succeed
// and the result be finite, else out is not written; any invertible 4x4 works, not only affine
// ones.
void matrixInverseEx(ToolMATRIXf& out, const ToolMATRIXf& in) {
  ToolMATRIXf r;
  for (int c = 0; c < 4; ++c) {
    float storage[4][5];
    float* rows[4];
    for (int row = 0; row < 4; ++row) {
      storage[row][0] = row == c ? 1.0f : 0.0f;
      for (int k = 0; k < 4; ++k) storage[row][k + 1] = in.f[4 * row + k];
      rows[row] = storage[row];
    }
    float x[4];
    if (!solveLinear(x, rows, 4)) return;
    for (int j = 0; j < 4; ++j) r.f[4 * j + c] = x[j];
  }
  if (allFinite(r.f, 16)) out = r;
}

// A passes lookAt eye - at and B at - eye; lookAt puts minus that direction in the third column,
// so the two differ in which way view z points.
void matrixLookAtA(ToolMATRIXf& out, const ToolVec3& eye, const ToolVec3& at, const ToolVec3& up) {
  lookAt(out, eye, ToolVec3{eye.x - at.x, eye.y - at.y, eye.z - at.z}, up);
}

void matrixLookAtB(ToolMATRIXf& out, const ToolVec3& eye, const ToolVec3& at, const ToolVec3& up) {
  lookAt(out, eye, ToolVec3{at.x - eye.x, at.y - eye.y, at.z - eye.z}, up);
}

// The builder's result is dropped here, so rejected inputs leave out unchanged.
void matrixPerspectiveA(ToolMATRIXf& out, float fovY, float aspect, float nearPlane, float farPlane, bool rotate) {
  perspective(out, fovY, aspect, nearPlane, farPlane, rotate, true);
}

void matrixPerspectiveB(ToolMATRIXf& out, float fovY, float aspect, float nearPlane, float farPlane, bool rotate) {
  perspective(out, fovY, aspect, nearPlane, farPlane, rotate, false);
}

void matrixOrthoA(ToolMATRIXf& out, float width, float height, float nearPlane, float farPlane, bool rotate) {
  ortho(out, width, height, nearPlane, farPlane, rotate, true);
}

void matrixOrthoB(ToolMATRIXf& out, float width, float height, float nearPlane, float farPlane, bool rotate) {
  ortho(out, width, height, nearPlane, farPlane, rotate, false);
}

// t is not clamped: 0 gives a, 1 gives b, 2 gives 2b - a.
void vecLerp(ToolVec3& out, const ToolVec3& a, const ToolVec3& b, float t) {
  out = ToolVec3{(b.x - a.x) * t + a.x, (b.y - a.y) * t + a.y, (b.z - a.z) * t + a.z};
}

float vecDot(const ToolVec3& a, const ToolVec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

void vecCross(ToolVec3& out, const ToolVec3& a, const ToolVec3& b) {
  out = ToolVec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float vecLength(const ToolVec3& v) { return std::sqrt(vecDot(v, v)); }

void vecNormalize(ToolVec3& out, const ToolVec3& v) {
  const float squared = v.x * v.x + v.y * v.y + v.z * v.z;
  if (squared == 0.0f) {  // a zero vector has no direction: it stays zero
    out = v;
    return;
  }
  // The reciprocal square root is taken in double and then narrowed.
  const float s = static_cast<float>(1.0 / std::sqrt(static_cast<double>(squared)));
  out = ToolVec3{v.x * s, v.y * s, v.z * s};
}

void quatIdentity(ToolQuaternion& out) { out = ToolQuaternion{0.0f, 0.0f, 0.0f, 1.0f}; }

// Half-angle form (axis sin(angle/2), cos(angle/2)), then normalised.
void quatRotationAxis(ToolQuaternion& out, const ToolVec3& axis, float angle) {
  const float s = std::sin(angle * 0.5f);
  out = ToolQuaternion{axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f)};
  quatNormalize(out);
}

void quatNormalize(ToolQuaternion& q) {
  const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  // A zero quaternion has no length to divide by and stays as it is.
  if (length == 0.0f) return;
  const float inv = 1.0f / length;
  q.x *= inv;
  q.y *= inv;
  q.z *= inv;
  q.w *= inv;
}

void quatToAxisAngle(const ToolQuaternion& q, ToolVec3& axis, float& angle) {
  // A slightly denormalised w must not take acos and sqrt outside their domains.
  const float w = q.w > 1.0f ? 1.0f : (q.w < -1.0f ? -1.0f : q.w);
  angle = 2.0f * std::acos(w);
  float s = std::sqrt(1.0f - w * w);
  // Near angle 0, s approaches 0 and the division would explode; using 1 returns (x, y, z) itself,
  // e.g. w = 1 gives angle 0 and s = 0.
  if (std::fabs(s) < 0.0005f) s = 1.0f;
  axis = ToolVec3{q.x / s, q.y / s, q.z / s};
}

void quatSlerp(ToolQuaternion& out, const ToolQuaternion& a, const ToolQuaternion& b, float t) {
  // t outside 0 to 1 gives the identity rotation, not an extrapolation.
  if (t < 0.0f || t > 1.0f) {
    quatIdentity(out);
    return;
  }
  const float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // After negating b the dot product is positive, so this recursion goes only one level deep.
  if (d < 0.0f) {
    // The short way round: the same rotation as b, on a's side of the sphere.
    quatSlerp(out, a, ToolQuaternion{-b.x, -b.y, -b.z, -b.w}, t);
    return;
  }
  // d is clamped to 1 so rounding above 1 cannot make acos NaN; equal inputs then give theta 0 and
  // return a.
  const float theta = std::acos(d < 1.0f ? d : 1.0f);
  if (theta == 0.0f) {
    out = a;
    return;
  }
  const float sinTheta = static_cast<float>(std::sin(static_cast<double>(theta)));
  // Weights sin(t theta)/sin theta for b and sin((1 - t) theta)/sin theta for a; with d = 0 (theta
  // = pi/2) and t = 0.5 both are sin(pi/4), about 0.7071.
  const float wb = static_cast<float>(std::sin(static_cast<double>(theta * t))) / sinTheta;
  const float wa = static_cast<float>(std::sin(static_cast<double>((1.0f - t) * theta))) / sinTheta;
  out = ToolQuaternion{wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w};
  quatNormalize(out);
}

// Writes all 16 entries: the rotation of a unit quaternion in the upper 3x3, zero translation and
// a 1 in f[15].
void quatToMatrix(ToolMATRIXf& out, const ToolQuaternion& q) {
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  out.f[0] = 1.0f - 2.0f * y * y - 2.0f * z * z;
  out.f[1] = 2.0f * x * y - 2.0f * z * w;
  out.f[2] = 2.0f * x * z + 2.0f * y * w;
  out.f[3] = 0.0f;
  out.f[4] = 2.0f * x * y + 2.0f * z * w;
  out.f[5] = 1.0f - 2.0f * x * x - 2.0f * z * z;
  out.f[6] = 2.0f * y * z - 2.0f * x * w;
  out.f[7] = 0.0f;
  out.f[8] = 2.0f * x * z - 2.0f * y * w;
  out.f[9] = 2.0f * y * z + 2.0f * x * w;
  out.f[10] = 1.0f - 2.0f * x * x - 2.0f * y * y;
  out.f[11] = 0.0f;
  out.f[12] = out.f[13] = out.f[14] = 0.0f;
  out.f[15] = 1.0f;
}

// Hamilton product: w = aw bw - a·b and vector aw b + bw a + a x b, then normalised so rounding
// does not drift the length.
void quatMultiply(ToolQuaternion& out, const ToolQuaternion& a, const ToolQuaternion& b) {
  const ToolVec3 av{a.x, a.y, a.z}, bv{b.x, b.y, b.z};
  ToolVec3 cross;
  vecCross(cross, av, bv);
  const float w = a.w * b.w - vecDot(av, bv);
  out = ToolQuaternion{a.w * bv.x + b.w * av.x + cross.x, a.w * bv.y + b.w * av.y + cross.y,
                       a.w * bv.z + b.w * av.z + cross.z, w};
  quatNormalize(out);
}

// NaN gives 0 and out-of-range values saturate; others truncate toward zero, so -2.7 becomes -2.
// 2147483648.0f is exactly 2^31, the first value the cast could not hold.
std::int32_t truncateToInt32(float v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483648.0f) return 2147483647;
  if (v <= -2147483648.0f) return -2147483647 - 1;
  return static_cast<std::int32_t>(v);
}
