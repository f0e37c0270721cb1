/*
 * Implements the toolkit's 16.16 fixed-point matrix, vector and quaternion operations on top of
 * fixedMul, fixedDiv and four lookup tables for cosine, sine, tangent and arc cosine, which are
 * built once on first use. Functions that read a matrix build the result in a local and copy it to
 * out at the end, so out may alias an input, and an early return leaves out untouched. The A and B
 * look-at, perspective and ortho entry points share private helpers and differ only in the
 * direction or flag they pass. Floating point appears only in building the tables, in lengthOf and
 * in quatToAxisAngleFixed's square root.
 */
#include "scene/ToolMathsFixed.h"

#include <cmath>
#include <cstring>

namespace {

// Each table spans its range in steps of 1/1023, so the first and last trig entries both stand for
// a whole number of turns; angleIndex never returns more than 1022.
constexpr int kTableSize = 1024;

// Entries are 16.16 values truncated by the conversion to ToolFixed. Tangent is clamped to the
// int32 range because tan has poles at quarter turns. Arc cosine entry i holds acos(2i/1023 − 1),
// so entry 0 is π and entry 1023 is 0.
struct Tables {
  ToolFixed cosine[kTableSize], sine[kTableSize], tangent[kTableSize], arcCosine[kTableSize];
  Tables() {
    const double step = 2.0 * 3.14159265358979323846 / 1023.0;
    for (int i = 0; i < kTableSize; ++i) {
      cosine[i] = ToolFixed(65536.0 * std::cos(step * i));
      sine[i] = ToolFixed(65536.0 * std::sin(step * i));
      const double t = 65536.0 * std::tan(step * i);
      tangent[i] = t > 2147483647.0 ? 2147483647 : (t < -2147483648.0 ? -2147483647 - 1 : ToolFixed(t));
      arcCosine[i] = ToolFixed(65536.0 * std::acos(2.0 * i / 1023.0 - 1.0));
    }
  }
};

// Built on the first call and shared afterwards; C++ initialises a function-local static once,
// even when first calls are concurrent.
const Tables& tables() {
  static const Tables t;
  return t;
}

ToolFixed saturate(std::int64_t v) {
  if (v > 2147483647) return 2147483647;
  if (v < -2147483647 - 1) return -2147483647 - 1;
  return ToolFixed(v);
}

// The table entry of a non-negative angle; the angle wraps every full turn.
int angleIndex(std::int64_t a) { return int(((a * 65536 / kFixedTwoPi) % 65536) * 1023 / 65536); }

int arcCosineIndex(ToolFixed value) {
  const std::int64_t half = (std::int64_t(value) + 65536) / 2;
  std::int64_t wrapped = half % 65536;
  if (wrapped < 0) wrapped += 65536;
  return int(wrapped * 1023 / 65536);
}

// Through floating point, as the float twin does; plain arithmetic shifts for the squares.
ToolFixed lengthOf(std::int64_t sumOfSquares) {
  // The sum is already 16.16, so multiplying by 1/65536 gives its real value; the root is scaled
  // back and saturated.
  const float squared = float(sumOfSquares) * (1.0f / 65536.0f);
  if (squared <= 0.0f) return 0;
  return saturate(std::int64_t(std::sqrt(double(squared)) * 65536.0));
}

// d is the viewing direction and need not have unit length. Columns 0, 1 and 2 of the rotation
// receive s = fw × up, t = s × fw and −fw. The product translation × rotation moves the eye to the
// origin first and then rotates.
void lookAt(ToolMATRIXx& out, const ToolVec3x& eye, const ToolVec3x& d, const ToolVec3x& up) {
  ToolVec3x fw, u, s, t;
  vecNormalizeFixed(fw, d);
  vecNormalizeFixed(u, up);
  vecCrossFixed(s, fw, u);
  vecCrossFixed(t, s, fw);
  ToolMATRIXx rotation;
  matrixIdentityFixed(rotation);
  rotation.f[0] = s.x;
  rotation.f[4] = s.y;
  rotation.f[8] = s.z;
  rotation.f[1] = t.x;
  rotation.f[5] = t.y;
  rotation.f[9] = t.z;
  rotation.f[2] = -fw.x;
  rotation.f[6] = -fw.y;
  rotation.f[10] = -fw.z;
  ToolMATRIXx translation;
  matrixTranslationFixed(translation, -eye.x, -eye.y, -eye.z);
  matrixMultiplyFixed(out, translation, rotation);
}

// Variant A gives w = z and maps z = near to depth 0 and z = far to 1. Variant B gives w = −z and
// maps z = −near to −1 and z = −far to +1.
void perspective(ToolMATRIXx& out, ToolFixed fovY, ToolFixed aspect, ToolFixed nearPlane, ToolFixed farPlane,
                 bool rotate, bool variantA) {
  if (aspect == 0 || nearPlane == farPlane) return;
  // fovY × 32768 >> 16 halves the angle, so π/2 (102943) becomes 51471 and its tabulated tangent
  // is about 0.99. A tangent of 0, as from fovY = 0, leaves out untouched.
  const ToolFixed tangent = fixedTan(ToolFixed((std::int64_t(fovY) * 32768) >> 16));
  if (tangent == 0) return;
  // With rotate the aspect is inverted, because the image is turned a quarter turn afterwards.
  const ToolFixed a = rotate ? fixedDiv(kFixedOne, aspect) : aspect;
  const ToolFixed focal = fixedDiv(kFixedOne, tangent);
  if (a == 0) return;
  ToolMATRIXx p;
  std::memset(p.f, 0, sizeof p.f);
  p.f[0] = fixedDiv(focal, a);
  p.f[5] = focal;
  if (variantA) {
    const ToolFixed q = fixedDiv(kFixedOne, farPlane - nearPlane);
    p.f[10] = fixedMul(farPlane, q);
    p.f[11] = kFixedOne;
    p.f[14] = -fixedMul(fixedMul(nearPlane, farPlane), q);
  } else {
    const ToolFixed q = fixedDiv(kFixedOne, nearPlane - farPlane);
    p.f[10] = fixedMul(nearPlane + farPlane, q);
    p.f[11] = -kFixedOne;
    p.f[14] = fixedMul(fixedMul(2 * farPlane, nearPlane), q);
  }
  // The projection is applied first, and the turn about z follows: +π/2 in variant A and −π/2 in
  // variant B.
  if (rotate) {
    ToolMATRIXx turn;
    matrixRotationZFixed(turn, variantA ? kFixedHalfPi : -kFixedHalfPi);
    matrixMultiplyFixed(p, p, turn);
  }
  out = p;
}

// Returns with out unchanged for zero width, zero height, or near equal to far; f[0] and f[5] map
// ±width/2 and ±height/2 to ±1.
void ortho(ToolMATRIXx& out, ToolFixed width, ToolFixed height, ToolFixed nearPlane, ToolFixed farPlane, bool rotate,
           bool variantA) {
  if (width == 0 || height == 0 || nearPlane == farPlane) return;
  ToolMATRIXx o;
  std::memset(o.f, 0, sizeof o.f);
  o.f[0] = fixedDiv(2 * kFixedOne, width);
  o.f[5] = fixedDiv(2 * kFixedOne, height);
  o.f[10] = variantA ? fixedDiv(kFixedOne, farPlane - nearPlane) : fixedDiv(kFixedOne, nearPlane - farPlane);
  o.f[11] = fixedDiv(nearPlane, nearPlane - farPlane);
  o.f[15] = kFixedOne;
  // Here the turn is the left factor, so it is applied before the projection, and it is −π/2 in
  // both variants.
  if (rotate) {
    ToolMATRIXx turn;
    matrixRotationZFixed(turn, -kFixedHalfPi);
    matrixMultiplyFixed(o, turn, o);
  }
  out = o;
}

}  // namespace

// Without the bias, an arithmetic shift rounds negatives downward. For example, raw −1 × 0.5 gives
// −32768, which shifts to −1 on its own but to 0 once 0xFFFF is added. The result is not
// saturated.
ToolFixed fixedMul(ToolFixed a, ToolFixed b) {
  std::int64_t p = std::int64_t(a) * b;
  if (p < 0) p += 0xFFFF;  // truncation toward zero
  return ToolFixed(p >> 16);
}

ToolFixed fixedDiv(ToolFixed a, ToolFixed b) {
  if (b == 0) return 0;
  return saturate(std::int64_t(a) * 65536 / b);
}

// Cosine is even, so the table is looked up at the angle's magnitude; widening to 64 bits first
// keeps the negation of INT32_MIN from overflowing. For example, kFixedPi is exactly half of
// kFixedTwoPi and lands on index 511.
ToolFixed fixedCos(ToolFixed angle) {
  return tables().cosine[angleIndex(angle < 0 ? -std::int64_t(angle) : std::int64_t(angle))];
}

// For a negative angle, π − angle is positive and sin(π − angle) = sin(angle), so the table is
// still indexed by a non-negative value.
ToolFixed fixedSin(ToolFixed angle) {
  if (angle >= 0) return tables().sine[angleIndex(angle)];
  return tables().sine[angleIndex(std::int64_t(kFixedPi) - angle)];
}

ToolFixed fixedTan(ToolFixed angle) {
  const ToolFixed t = tables().tangent[angleIndex(angle < 0 ? -std::int64_t(angle) : std::int64_t(angle))];
  return angle < 0 ? -t : t;
}

void matrixIdentityFixed(ToolMATRIXx& out) {
  std::memset(out.f, 0, sizeof out.f);
  out.f[0] = out.f[5] = out.f[10] = out.f[15] = kFixedOne;
}

// Each element accumulates truncated products in 32 bits; writing through r lets out be a or b.
void matrixMultiplyFixed(ToolMATRIXx& out, const ToolMATRIXx& a, const ToolMATRIXx& b) {
  ToolMATRIXx r;
  for (int row = 0; row < 4; ++row)
    for (int c = 0; c < 4; ++c) {
      ToolFixed sum = 0;
      for (int k = 0; k < 4; ++k) sum += fixedMul(a.f[4 * row + k], b.f[4 * k + c]);
      r.f[4 * row + c] = sum;
    }
  out = r;
}

void matrixTranslationFixed(ToolMATRIXx& out, ToolFixed x, ToolFixed y, ToolFixed z) {
  matrixIdentityFixed(out);
  out.f[12] = x;
  out.f[13] = y;
  out.f[14] = z;
}

void matrixScalingFixed(ToolMATRIXx& out, ToolFixed x, ToolFixed y, ToolFixed z) {
  std::memset(out.f, 0, sizeof out.f);
  out.f[0] = x;
  out.f[5] = y;
  out.f[10] = z;
  out.f[15] = kFixedOne;
}

void matrixRotationXFixed(ToolMATRIXx& out, ToolFixed angle) {
  const ToolFixed c = fixedCos(angle), s = fixedSin(angle);
  matrixIdentityFixed(out);
  out.f[5] = c;
  out.f[6] = -s;
  out.f[9] = s;
  out.f[10] = c;
}

void matrixRotationYFixed(ToolMATRIXx& out, ToolFixed angle) {
  const ToolFixed c = fixedCos(angle), s = fixedSin(angle);
  matrixIdentityFixed(out);
  out.f[0] = c;
  out.f[2] = s;
  out.f[8] = -s;
  out.f[10] = c;
}

void matrixRotationZFixed(ToolMATRIXx& out, ToolFixed angle) {
  const ToolFixed c = fixedCos(angle), s = fixedSin(angle);
  matrixIdentityFixed(out);
  out.f[0] = c;
  out.f[1] = -s;
  out.f[4] = s;
  out.f[5] = c;
}

void matrixTransposeFixed(ToolMATRIXx& out, const ToolMATRIXx& in) {
  ToolMATRIXx r;
  for (int row = 0; row < 4; ++row)
    for (int c = 0; c < 4; ++c) r.f[4 * row + c] = in.f[4 * c + row];
  out = r;
}

// Inverts the upper 3x3 through its cofactors and determinant, then forms the translation row as
// −t × R⁻¹. The fourth column is set to (0, 0, 0, 1) whatever the input holds. For example, a pure
// translation by (1, 2, 3) gives det 1.0 and translation (−1, −2, −3).
void matrixInverseFixed(ToolMATRIXx& out, const ToolMATRIXx& in) {
  const ToolFixed* m = in.f;
  auto mul3 = [](ToolFixed a, ToolFixed b, ToolFixed c) { return fixedMul(fixedMul(a, b), c); };
  const ToolFixed products[6] = {mul3(m[0], m[5], m[10]), mul3(m[4], m[9], m[2]),   mul3(m[8], m[1], m[6]),
                                 -mul3(m[8], m[5], m[2]), -mul3(m[4], m[1], m[10]), -mul3(m[0], m[9], m[6])};
  // The six triple products are summed in 64 bits and then saturated, so an intermediate sum
  // outside the int32 range does not wrap.
  std::int64_t positive = 0, negative = 0;
  for (ToolFixed p : products) (p >= 0 ? positive : negative) += p;
  const ToolFixed det = saturate(positive + negative);
  // Only an exactly zero determinant leaves out untouched; a tiny nonzero one produces cofactors
  // that fixedDiv saturates.
  if (det == 0) return;
  auto cof = [&](ToolFixed a, ToolFixed b) { return fixedDiv(a - b, det); };
  ToolMATRIXx r;
  r.f[0] = cof(fixedMul(m[5], m[10]), fixedMul(m[9], m[6]));
  r.f[1] = -cof(fixedMul(m[10], m[1]), fixedMul(m[9], m[2]));
  r.f[2] = cof(fixedMul(m[1], m[6]), fixedMul(m[5], m[2]));
  r.f[3] = 0;
  r.f[4] = -cof(fixedMul(m[10], m[4]), fixedMul(m[6], m[8]));
  r.f[5] = cof(fixedMul(m[10], m[0]), fixedMul(m[8], m[2]));
  r.f[6] = -cof(fixedMul(m[6], m[0]), fixedMul(m[2], m[4]));
  r.f[7] = 0;
  r.f[8] = cof(fixedMul(m[4], m[9]), fixedMul(m[8], m[5]));
  r.f[9] = -cof(fixedMul(m[0], m[9]), fixedMul(m[8], m[1]));
  r.f[10] = cof(fixedMul(m[0], m[5]), fixedMul(m[4], m[1]));
  r.f[11] = 0;
  r.f[12] = -(fixedMul(m[12], r.f[0]) + fixedMul(m[13], r.f[4]) + fixedMul(m[14], r.f[8]));
  r.f[13] = -(fixedMul(m[12], r.f[1]) + fixedMul(m[13], r.f[5]) + fixedMul(m[14], r.f[9]));
  r.f[14] = -(fixedMul(m[12], r.f[2]) + fixedMul(m[13], r.f[6]) + fixedMul(m[14], r.f[10]));
  r.f[15] = kFixedOne;
  out = r;
}

// Eliminates from the last unknown downward. A row with a nonzero coefficient in column n is moved
// last, column n is cleared from the other rows, and the first n − 1 unknowns are solved
// recursively. x[n − 1] is then back-substituted from the last row.
bool solveLinearFixed(ToolFixed* x, ToolFixed** rows, int n) {
  if (n < 1) return true;
  if (n == 1) {
    if (rows[0][1] == 0) return false;
    x[0] = fixedDiv(rows[0][0], rows[0][1]);
    return true;
  }
  int pivot = n - 1;
  while (pivot >= 0 && rows[pivot][n] == 0) --pivot;
  if (pivot < 0) return false;
  if (pivot != n - 1)
    for (int j = 0; j <= n; ++j) {
      const ToolFixed t = rows[pivot][j];
      rows[pivot][j] = rows[n - 1][j];
      rows[n - 1][j] = t;
    }
  const ToolFixed* last = rows[n - 1];
  for (int i = 0; i < n - 1; ++i) {
    const ToolFixed factor = fixedDiv(rows[i][n], last[n]);
    // Column n itself is left unchanged, because the recursion reads only columns 0 to n − 1.
    for (int j = 0; j < n; ++j) rows[i][j] -= fixedMul(last[j], factor);
  }
  // Every write to x happens on the way back out of the recursion, so a false result leaves x
  // unwritten, although the rows have already been changed.
  if (!solveLinearFixed(x, rows, n - 1)) return false;
  ToolFixed value = last[0];
  for (int j = 1; j < n; ++j) value -= fixedMul(last[j], x[j - 1]);
  x[n - 1] = fixedDiv(value, last[n]);
  return true;
}

// For each column c, solves in × x = e_c, and x becomes column c of the inverse. The rows are
// rebuilt for each column because the solver overwrites them, and a failure on any column returns
// before out is written.
void matrixInverseExFixed(ToolMATRIXx& out, const ToolMATRIXx& in) {
  ToolMATRIXx r;
  for (int c = 0; c < 4; ++c) {
    ToolFixed storage[4][5];
    ToolFixed* rows[4];
    for (int row = 0; row < 4; ++row) {
      storage[row][0] = row == c ? kFixedOne : 0;
      for (int k = 0; k < 4; ++k) storage[row][k + 1] = in.f[4 * row + k];
      rows[row] = storage[row];
    }
    ToolFixed x[4];
    if (!solveLinearFixed(x, rows, 4)) return;
    for (int j = 0; j < 4; ++j) r.f[4 * j + c] = x[j];
  }
  out = r;
}

// Variant A passes eye − at, which puts the target along positive view z; variant B passes at −
// eye, which puts it along negative z.
void matrixLookAtAFixed(ToolMATRIXx& out, const ToolVec3x& eye, const ToolVec3x& at, const ToolVec3x& up) {
  lookAt(out, eye, ToolVec3x{eye.x - at.x, eye.y - at.y, eye.z - at.z}, up);
}

void matrixLookAtBFixed(ToolMATRIXx& out, const ToolVec3x& eye, const ToolVec3x& at, const ToolVec3x& up) {
  lookAt(out, eye, ToolVec3x{at.x - eye.x, at.y - eye.y, at.z - eye.z}, up);
}

void matrixPerspectiveAFixed(ToolMATRIXx& out, ToolFixed fovY, ToolFixed aspect, ToolFixed nearPlane,
                             ToolFixed farPlane, bool rotate) {
  perspective(out, fovY, aspect, nearPlane, farPlane, rotate, true);
}

void matrixPerspectiveBFixed(ToolMATRIXx& out, ToolFixed fovY, ToolFixed aspect, ToolFixed nearPlane,
                             ToolFixed farPlane, bool rotate) {
  perspective(out, fovY, aspect, nearPlane, farPlane, rotate, false);
}

void matrixOrthoAFixed(ToolMATRIXx& out, ToolFixed width, ToolFixed height, ToolFixed nearPlane, ToolFixed farPlane,
                       bool rotate) {
  ortho(out, width, height, nearPlane, farPlane, rotate, true);
}

void matrixOrthoBFixed(ToolMATRIXx& out, ToolFixed width, ToolFixed height, ToolFixed nearPlane, ToolFixed farPlane,
                       bool rotate) {
  ortho(out, width, height, nearPlane, farPlane, rotate, false);
}

// t = 1.0 returns b exactly, because fixedMul by kFixedOne is exact for either sign.
void vecLerpFixed(ToolVec3x& out, const ToolVec3x& a, const ToolVec3x& b, ToolFixed t) {
  out = ToolVec3x{fixedMul(b.x - a.x, t) + a.x, fixedMul(b.y - a.y, t) + a.y, fixedMul(b.z - a.z, t) + a.z};
}

ToolFixed vecDotFixed(const ToolVec3x& a, const ToolVec3x& b) {
  return fixedMul(a.x, b.x) + fixedMul(a.y, b.y) + fixedMul(a.z, b.z);
}

void vecCrossFixed(ToolVec3x& out, const ToolVec3x& a, const ToolVec3x& b) {
  out = ToolVec3x{fixedMul(a.y, b.z) - fixedMul(a.z, b.y), fixedMul(a.z, b.x) - fixedMul(a.x, b.z),
                  fixedMul(a.x, b.y) - fixedMul(a.y, b.x)};
}

// Each square is shifted down separately and summed in 64 bits, which holds three full-range
// squares.
ToolFixed vecLengthFixed(const ToolVec3x& v) {
  const std::int64_t sum =
      ((std::int64_t(v.x) * v.x) >> 16) + ((std::int64_t(v.y) * v.y) >> 16) + ((std::int64_t(v.z) * v.z) >> 16);
  return lengthOf(sum);
}

// Very short vectors count as zero too: raw (1, 0, 0) squares to 1, which shifts to 0, so v is
// returned as it is.
void vecNormalizeFixed(ToolVec3x& out, const ToolVec3x& v) {
  const ToolFixed length = vecLengthFixed(v);
  if (length == 0) {  // no direction: stays as it is
    out = v;
    return;
  }
  out = ToolVec3x{fixedDiv(v.x, length), fixedDiv(v.y, length), fixedDiv(v.z, length)};
}

void quatIdentityFixed(ToolQuaternionx& out) { out = ToolQuaternionx{0, 0, 0, kFixedOne}; }

// The half angle is truncated toward zero; the axis is scaled by sin(half), w is cos(half), and
// the result is normalised.
void quatRotationAxisFixed(ToolQuaternionx& out, const ToolVec3x& axis, ToolFixed angle) {
  const ToolFixed half = angle / 2;
  const ToolFixed s = fixedSin(half);
  out = ToolQuaternionx{fixedMul(axis.x, s), fixedMul(axis.y, s), fixedMul(axis.z, s), fixedCos(half)};
  quatNormalizeFixed(out);
}

void quatNormalizeFixed(ToolQuaternionx& q) {
  const std::int64_t sum = ((std::int64_t(q.x) * q.x) >> 16) + ((std::int64_t(q.y) * q.y) >> 16) +
                           ((std::int64_t(q.z) * q.z) >> 16) + ((std::int64_t(q.w) * q.w) >> 16);
  const ToolFixed length = lengthOf(sum);
  if (length == 0) return;
  q = ToolQuaternionx{fixedDiv(q.x, length), fixedDiv(q.y, length), fixedDiv(q.z, length), fixedDiv(q.w, length)};
}

// The angle is twice the tabulated arc cosine of w. When sqrt(1 − w²) falls below 32 raw units it
// is replaced by 1.0, so x, y and z pass through unscaled; for the identity quaternion the axis is
// (0, 0, 0).
void quatToAxisAngleFixed(const ToolQuaternionx& q, ToolVec3x& axis, ToolFixed& angle) {
  angle = 2 * tables().arcCosine[arcCosineIndex(q.w)];
  const float w = float(q.w) / 65536.0f;
  const float root = 1.0f - w * w;
  ToolFixed s = root > 0.0f ? saturate(std::int64_t(std::sqrt(root) * 65536.0f)) : 0;
  if (s < 32 && s > -32) s = kFixedOne;
  axis = ToolVec3x{fixedDiv(q.x, s), fixedDiv(q.y, s), fixedDiv(q.z, s)};
}

// A t outside 0 to 1.0 yields the identity rather than an extrapolation, and the dot product is
// summed in 64 bits.
void quatSlerpFixed(ToolQuaternionx& out, const ToolQuaternionx& a, const ToolQuaternionx& b, ToolFixed t) {
  if (t < 0 || t > kFixedOne) {
    quatIdentityFixed(out);
    return;
  }
  const std::int64_t d =
      std::int64_t(fixedMul(a.x, b.x)) + fixedMul(a.y, b.y) + fixedMul(a.z, b.z) + fixedMul(a.w, b.w);
  // b and −b are the same rotation. Negating b makes the dot positive, so the recursion goes only
  // one level deep and takes the shorter arc.
  if (d < 0) {
    quatSlerpFixed(out, a, ToolQuaternionx{-b.x, -b.y, -b.z, -b.w}, t);
    return;
  }
  // Equal rotations (and rounding past 1.0) have no angle between them.
  if (d >= kFixedOne) {
    out = a;
    return;
  }
  const ToolFixed theta = tables().arcCosine[arcCosineIndex(ToolFixed(d))];
  const ToolFixed sinTheta = fixedSin(theta);
  if (theta == 0 || sinTheta == 0) {
    out = a;
    return;
  }
  // At t = 0, wb is sine[0] / sin θ = 0 and wa is exactly 1.0, so a is returned before
  // normalising.
  const ToolFixed wb = fixedDiv(fixedSin(fixedMul(theta, t)), sinTheta);
  const ToolFixed wa = fixedDiv(fixedSin(fixedMul(kFixedOne - t, theta)), sinTheta);
  out = ToolQuaternionx{fixedMul(wa, a.x) + fixedMul(wb, b.x), fixedMul(wa, a.y) + fixedMul(wb, b.y),
                        fixedMul(wa, a.z) + fixedMul(wb, b.z), fixedMul(wa, a.w) + fixedMul(wb, b.w)};
  quatNormalizeFixed(out);
}

// Writes every element of out with zero translation; the diagonal terms 1 − 2(y² + z²) and so on
// hold only for a unit quaternion.
void quatToMatrixFixed(ToolMATRIXx& out, const ToolQuaternionx& q) {
  const ToolFixed x = q.x, y = q.y, z = q.z, w = q.w;
  auto m2 = [](ToolFixed a, ToolFixed b) { return 2 * fixedMul(a, b); };
  out.f[0] = kFixedOne - m2(y, y) - m2(z, z);
  out.f[1] = m2(x, y) - m2(z, w);
  out.f[2] = m2(x, z) + m2(y, w);
  out.f[3] = 0;
  out.f[4] = m2(x, y) + m2(z, w);
  out.f[5] = kFixedOne - m2(x, x) - m2(z, z);
  out.f[6] = m2(y, z) - m2(x, w);
  out.f[7] = 0;
  out.f[8] = m2(x, z) - m2(y, w);
  out.f[9] = m2(y, z) + m2(x, w);
  out.f[10] = kFixedOne - m2(x, x) - m2(y, y);
  out.f[11] = 0;
  out.f[12] = out.f[13] = out.f[14] = 0;
  out.f[15] = kFixedOne;
}

// Computes the quaternion product in vector form: w = aw·bw − a·b and the vector part is aw·b +
// bw·a + a × b. Every input is read before out is assigned, so out may be a or b.
void quatMultiplyFixed(ToolQuaternionx& out, const ToolQuaternionx& a, const ToolQuaternionx& b) {
  const ToolVec3x av{a.x, a.y, a.z}, bv{b.x, b.y, b.z};
  ToolVec3x cross;
  vecCrossFixed(cross, av, bv);
  const ToolFixed w = fixedMul(a.w, b.w) - vecDotFixed(av, bv);
  out = ToolQuaternionx{fixedMul(a.w, bv.x) + fixedMul(b.w, av.x) + cross.x,
                        fixedMul(a.w, bv.y) + fixedMul(b.w, av.y) + cross.y,
                        fixedMul(a.w, bv.z) + fixedMul(b.w, av.z) + cross.z, w};
  quatNormalizeFixed(out);
}
