/*
 * Builds the bike frame's solid pieces and the rider's settled pose, working in metres in the
 * frame body's axes and converting each point (x, y) to model units as (-100 y, 100 x). box turns
 * a rectangle's corners about its centre before converting them. riderPose places the torso and
 * head from the lean, then solves each two-bone arm and leg for its middle joint. Each limb part
 * is then placed at the middle of its bone, with the bone's direction as its angle.
 */
#include "tools/assetgen/RiderFrame.h"

#include <algorithm>
#include <cmath>

namespace assetgen::riderframe {

namespace {

constexpr double kPi = 3.14159265358979323846;

struct P {
  double x, y;
};
// Turns the vector (u, v) counter-clockwise by a radians.
P turn(double a, double u, double v) { return {u * std::cos(a) - v * std::sin(a), u * std::sin(a) + v * std::cos(a)}; }
P plus(P a, P b) { return {a.x + b.x, a.y + b.y}; }
P mid(P a, P b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

// A box of the frame body: half sizes and centre in metres, angle in degrees.
Poly box(double hx, double hy, double cx, double cy, double degrees) {
  const double a = degrees * kPi / 180.0;
  Poly out;
  for (const auto& [u, v] : {std::pair{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}}) {
    const P q = plus({cx, cy}, turn(a, u, v));
    out.push_back({static_cast<float>(-100 * q.y), static_cast<float>(100 * q.x)});
  }
  return out;
}

}  // namespace

std::vector<Poly> framePieces() {
  Poly seat;
  // The seat is given by its outline points directly, with no turning.
  for (const auto& [x, y] : {std::pair{-0.1, 0.25}, {-0.2, 0.2}, {-0.2, -0.2}, {-0.1, -0.25}})
    seat.push_back({static_cast<float>(-100 * y), static_cast<float>(100 * x)});
  return {box(0.1, 0.5, -0.02, 0, 0), box(0.05, 0.133, -0.1, -0.38, -60), box(0.05, 0.133, -0.15, 0.25, -150), seat,
          box(0.1, 0.15, 0.12, -0.1, 30)};
}

std::vector<PartPlace> riderPose(float lean) {
  // The pose code of the riding tick, on a frame at the origin and angle 0, run until
  // the rider's lag has died away.
  const double y = std::clamp(double(lean), -0.2, 0.12);
  // For example, lean -0.2 gives x 0.2, and lean 0.1 gives x 0.02.
  const double x = y < 0 ? -y : y / 5;
  // At lean 0 the torso angle is -pi/5, which is -36 degrees.
  const double driverAngle = y < 0 ? -kPi / 5 - std::abs(y) : 5.5 * std::abs(y) - kPi / 5;
  const double beta = driverAngle;
  const P body = {x + 0.35, y + 0.2};
  const P head = plus(body, turn(beta, 0.35, -0.01));
  const P armb = plus(body, turn(beta, 0.2, 0.05)), arme = {0.32, -0.16};
  double d = std::hypot(armb.x - arme.x, armb.y - arme.y);
  // Both arm bones are 0.32 long, so cos e is half the shoulder-to-hand distance over one bone.
  // The clamp keeps acos defined when the hand is out of reach.
  double e = std::acos(std::clamp(d / 0.64, -1.0, 1.0));
  double g = kPi / 2 - e + std::atan2(armb.y - arme.y, armb.x - arme.x);
  const P armm = plus(armb, {-0.32 * std::sin(g), 0.32 * std::cos(g)});
  const P legb = plus(body, turn(beta, -0.2, 0.03)), lege = turn(beta, -0.25, -0.05);
  d = std::hypot(legb.x - lege.x, legb.y - lege.y);
  // Law of cosines with a 0.41 thigh and a 0.38 shin; 0.1681 and 0.1444 are their squares.
  e = std::acos(std::clamp((d * d + 0.1681 - 0.1444) / (2 * d * 0.41), -1.0, 1.0));
  g = kPi / 2 + e + std::atan2(legb.y - lege.y, legb.x - lege.x);
  const P legm = plus(legb, {-0.41 * std::sin(g), 0.41 * std::cos(g)});
  // Adds pi/2 for the model's 90-degree turn, so that each limb runs along its own +x.
  auto angleOf = [](P a, P b) { return std::atan2(b.y - a.y, b.x - a.x) + kPi / 2; };
  auto place = [](const char* node, P p, double radians, float z) {
    return PartPlace{node, static_cast<float>(-100 * p.y), static_cast<float>(100 * p.x),
                     static_cast<float>(radians * 180 / kPi), z};
  };
  const double a1 = angleOf(armb, armm), a2 = angleOf(armm, arme), l1 = angleOf(legb, legm), l2 = angleOf(legm, lege);
  return {place("driver_body", body, beta, 0),
          place("driver_head_01", head, 0, 0),
          place("driver_arm_right_s1", mid(armb, armm), a1, 22),
          place("driver_arm_right_s2", mid(armm, arme), a2, 22),
          place("driver_arm_left_s1", mid(armb, armm), a1, -22),
          place("driver_arm_left_s2", mid(armm, arme), a2, -22),
          place("driver_leg_right_s1", mid(legb, legm), l1, 12),
          place("driver_leg_right_s2", mid(legm, lege), l2, 14),
          place("driver_leg_left_s1", mid(legb, legm), l1, -12),
          place("driver_leg_left_s2", mid(legm, lege), l2, -14)};
}

}  // namespace assetgen::riderframe
