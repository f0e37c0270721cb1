// The six riders. Each part is built in the frame it is drawn in (RiderFrame.h): the
// torso round its centre, the head round the neck, each limb along +x from its upper
// joint to its lower one. Sizes follow the ragdoll's bodies: the torso and the head fill
// their boxes, every limb is as thick as its body and as long as its bone, with round
// ends centred on the joints so that bent knees and elbows stay closed.
#include <cmath>

#include "tools/assetgen/Characters.h"
#include "tools/assetgen/RiderFrame.h"
#include "tools/assetgen/Shapes.h"

namespace assetgen {
using namespace tex;

namespace {

namespace rf = riderframe;
constexpr float kPi = 3.14159265f;

Mesh in(Mesh m, const UvRect& r) { return m.uvInto(r); }

Mesh blob(float x, float y, float z, float rx, float ry, float rz, float e, float degrees, const UvRect& cell) {
  return in(roundBox(rx, ry, rz, e, 20, 12), cell).rotateZ(degrees).translate(x, y, z);
}

// A rounded box whose texture wraps with the seam at the back: u = 0.5 faces +x.
Mesh wrapped(float rx, float ry, float rz, float e, const UvRect& rect) {
  return in(roundBox(rx, ry, rz, e, 32, 20).rotateY(180), rect);
}

Mesh limb(float bone, const UvRect& cell) {
  const float r = rf::kLimbThickness / 2;
  return in(capsule({-bone / 2, 0, 0}, {bone / 2, 0, 0}, r, 14), cell);
}

Part part(const std::string& node, Mesh mesh, const std::string& texture) {
  Part p;
  p.node = node;
  p.mesh = std::move(mesh);
  p.texture = texture;
  return p;
}

Mesh torso(const Character& c, const Sheet& s) {
  const float hx = rf::kTorsoHalf[0], hy = rf::kTorsoHalf[1];
  Mesh m = wrapped(hx, hy, 13.5f, 0.55f, s.decal(0));
  // Shoulders broad enough to carry the arms (drawn 22 units either side), hips for
  // the legs (12 either side).
  m.add(blob(-4, 17, 0, 6, 6, 20, 0.5f, 0, s.cell(c.head == HeadStyle::santa ? kTop : kTop)));
  m.add(blob(-3, -17, 0, 7, 6, 16, 0.5f, 0, s.cell(kPants)));
  if (c.head == HeadStyle::santa) m.add(blob(2, -6, 0, 8, 12, 14.5f, 0.8f, 0, s.cell(kTop)));        // belly
  if (c.head == HeadStyle::santa) m.add(blob(-2, 20.5f, 0, 8, 2.5f, 15, 0.6f, 0, s.cell(kWhite)));   // fur collar
  if (c.head == HeadStyle::cool) m.add(blob(-1, 19, 0, 9, 3.5f, 14.5f, 0.5f, 0, s.cell(kTop)));      // jacket collar
  if (c.head == HeadStyle::fullHelmet) m.add(blob(-6, 2, 0, 3.5f, 14, 10, 0.5f, 0, s.cell(kTop2)));  // back armour
  return m;
}

Mesh head(const Character& c, const Sheet& s) {
  const float cx = rf::kHeadCentre[0], cy = rf::kHeadCentre[1], hx = rf::kHeadHalf[0], hy = rf::kHeadHalf[1];
  Mesh m;
  float e = 0.7f;
  if (c.head == HeadStyle::alien) e = 0.95f;
  if (c.head == HeadStyle::santa || c.head == HeadStyle::cool) e = 0.85f;
  m.add(wrapped(hx, hy, 11.5f, e, s.decal(1)).translate(cx, cy, 0));
  // The neck down to the collar, which sits lower and further back when the rider leans.
  const UvRect neckCell = s.cell(c.head == HeadStyle::fullHelmet ? kTop2 : kSkin);
  m.add(in(sweep({{{1, 2, 0}, 4.5f, 4.5f}, {{-6, -11, 0}, 4.5f, 4.5f}}, 12, TubeEnd::flat), neckCell));
  switch (c.head) {
    case HeadStyle::openHelmet:  // peak over the eyes, goggles pushed up
      m.add(blob(7.5f, 18.5f, 0, 4.5f, 1.0f, 9, 0.5f, -8, s.cell(kHelmet2)));
      m.add(blob(5.5f, 21, 0, 3, 2, 9.5f, 0.6f, -30, s.cell(kVisor)));
      break;
    case HeadStyle::fullHelmet:  // chin bar and a visor peak
      m.add(blob(5, 0, 0, 5, 4.2f, 9.5f, 0.6f, 0, s.cell(kHelmet)));
      m.add(blob(6, 20, 0, 4, 1.2f, 9.5f, 0.5f, -12, s.cell(kHelmet2)));
      break;
    case HeadStyle::alien:  // antennae with bobbles
      for (float z : {-5.0f, 5.0f}) {
        const float side = z > 0 ? 1.0f : -1.0f;
        m.add(in(sweep(taper(bend({-2, 22, z}, {-3, 30, z + 2 * side}, {-8, 35, z + 4 * side}, 6), 1.2f, 0.8f), 8),
                 s.cell(kHair)));
        m.add(blob(-8.5f, 36, z + 4.5f * side, 2.4f, 2.4f, 2.4f, 1, 0, s.cell(kEyeGlow)));
      }
      break;
    case HeadStyle::santa:  // beard, red nose, the hat flopping back with its bobble
      m.add(blob(4, 1.5f, 0, 6, 8, 10, 0.9f, 10, s.cell(kWhite)));
      m.add(blob(9.5f, 7.5f, 0, 2.6f, 2.4f, 2.4f, 1, 0, s.cell(kNose)));
      m.add(blob(0, 19.5f, 0, 11, 3, 12.5f, 0.7f, 0, s.cell(kWhite)));
      {
        std::vector<Station> hat;
        const auto path = bend({0, 21, 0}, {-4, 36, 0}, {-17, 30, 0}, 8);
        for (std::size_t k = 0; k < path.size(); ++k) {
          const float f = float(k) / float(path.size() - 1);
          hat.push_back({path[k], 10.0f * (1 - f) + 1.2f, 11.0f * (1 - f) + 1.2f});
        }
        m.add(in(sweep(hat, 16), s.cell(kHelmet)));
        m.add(blob(-18.5f, 29, 0, 4, 4, 4, 1, 0, s.cell(kWhite)));
      }
      break;
    case HeadStyle::horned:  // two curved horns
      for (float z : {-6.0f, 6.0f}) {
        const float side = z > 0 ? 1.0f : -1.0f;
        m.add(in(sweep(taper(bend({-1, 20, z}, {-6, 30, z + 5 * side}, {3, 35, z + 7 * side}, 8), 3.2f, 0.4f), 10),
                 s.cell(kHorn)));
      }
      m.add(blob(-3, 2, 0, 4, 7, 12, 0.8f, 0, s.cell(kHair)));  // a mane down the back of the neck
      break;
    case HeadStyle::cool:  // quiff, sunglasses, nose
      m.add(blob(1.5f, 21.5f, 0, 10.5f, 6, 12, 0.6f, -14, s.cell(kHair)));
      m.add(blob(11, 24, 0, 4, 3.5f, 9, 0.7f, -30, s.cell(kHair)));
      m.add(blob(7.6f, 12, 0, 2.4f, 2.4f, 10.5f, 0.3f, 0, s.cell(kBlack)));
      m.add(blob(9.2f, 7, 0, 1.8f, 2.2f, 1.8f, 1, 0, s.cell(kSkin)));
      break;
  }
  return m;
}

Mesh forearm(const Character& c, const Sheet& s) {
  Mesh m = limb(rf::kForearm, s.cell(c.head == HeadStyle::cool ? kTop : kTop));
  m.add(blob(rf::kForearm / 2 - 1, 0, 0, 5.6f, 5.2f, 5.2f, 0.8f, 0, s.cell(kGloves)));
  if (c.head == HeadStyle::santa) m.add(blob(8, 0, 0, 2.2f, 5.8f, 5.8f, 0.7f, 0, s.cell(kWhite)));  // fur cuff
  if (c.head == HeadStyle::alien || c.head == HeadStyle::horned)                                    // claws
    for (float z : {-2.5f, 0.0f, 2.5f})
      m.add(in(cone(1.0f, 0, 0, 4, 8), s.cell(kHorn)).rotateZ(-70).translate(rf::kForearm / 2 + 1.5f, 2.5f, z));
  return m;
}

Mesh shin(const Character& c, const Sheet& s) {
  Mesh m = limb(rf::kShin, s.cell(kPants));
  // The boot: leg to the ankle, the foot pointing forward (+y of the shin's frame).
  m.add(blob(16, 0, 0, 8, 5.6f, 5.6f, 0.6f, 0, s.cell(kBoots)));
  m.add(blob(20, 5, 0, 4, 7.5f, 5.4f, 0.6f, 0, s.cell(kBoots)));
  if (c.head == HeadStyle::santa) m.add(blob(8, 0, 0, 1.8f, 6.2f, 6.2f, 0.7f, 0, s.cell(kWhite)));
  return m;
}

}  // namespace

Model driverModel(const Character& c) {
  const Sheet s = driverSheet(c);
  const std::string tex = driverSheetName(c);
  Model m;
  const Mesh upperArm = limb(rf::kUpperArm, s.cell(kTop));
  Mesh thigh = limb(rf::kThigh, s.cell(kPants));
  if (c.head == HeadStyle::fullHelmet) thigh.add(blob(rf::kThigh / 2, 0, 0, 3, 5.3f, 5.3f, 0.6f, 0, s.cell(kTop2)));
  const Mesh lower = forearm(c, s), foot = shin(c, s);
  // The drawing walks the parts in file order; the far limbs first.
  m.parts.push_back(part("driver_arm_left_s1", upperArm, tex));
  m.parts.push_back(part("driver_arm_left_s2", lower, tex));
  m.parts.push_back(part("driver_leg_left_s1", thigh, tex));
  m.parts.push_back(part("driver_leg_left_s2", foot, tex));
  m.parts.push_back(part("driver_body", torso(c, s), tex));
  m.parts.push_back(part("driver_head_01", head(c, s), tex));
  m.parts.push_back(part("driver_leg_right_s1", thigh, tex));
  m.parts.push_back(part("driver_leg_right_s2", foot, tex));
  m.parts.push_back(part("driver_arm_right_s1", upperArm, tex));
  m.parts.push_back(part("driver_arm_right_s2", lower, tex));
  (void)kPi;
  return m;
}

}  // namespace assetgen
