// The traps: rigid parts on a concrete pad two tiles wide, origin at the middle of the pad's
// underside, each moving the parts its behaviour names; and the satellite cursor.
#include <cmath>

#include "tools/art/ArtGenerators.h"
#include "tools/art/Paint.h"
#include "tools/art/Prims.h"
#include "tools/art/Rigid.h"

namespace drevtools::art {

namespace {

// Shapes below tag their primitives with one of these, and PaintTrapAtlas paints the cell of the
// same number. Its vector holds 16 cells for the 16 values here, so a value added after kOrange
// needs a larger vector and a layout with room for more than four by four.
enum TrapCell {
  kSteel,
  kDark,
  kHazard,
  kWood,
  kRed,
  kBrass,
  kBlue,
  kRubber,
  kGreen,
  kCopper,
  kConcrete,
  kYellow,
  kPoison,
  kPurple,
  kWhite,
  kOrange
};

// Unit axes for the shapes and turns below. Y is up, and the traps that shoot or blow do so toward
// -Z.
const Vector3 X{1, 0, 0}, Y{0, 1, 0}, Z{0, 0, 1};

// The pad every trap stands on: concrete with a hazard rim and bolts.
Sdf Pad(float half = 3.7f) {
  Sdf s;
  // A half height of 0.25 around y = 0.25 puts the underside at 0 and the top at 0.5, which is why
  // so many parts that stand on the pad have their pivot at y = 0.5.
  s.Add(Box({0, 0.25f, 0}, {half, 0.25f, half}, 0.12f, kConcrete, 0, 0.05f));
  s.Add(Box({0, 0.5f, 0}, {half - 0.1f, 0.06f, half - 0.1f}, 0.04f, kHazard, 0, 0.03f));
  // The hazard plate reaches half - 0.1 = 3.6 and the cut half - 0.6 = 3.1, so a rim 0.5 wide is
  // left. The bolts come after the cut and sit at 3.35, in the middle of that rim.
  s.Add(Cut(Box({0, 0.55f, 0}, {half - 0.6f, 0.2f, half - 0.6f}, 0.05f, kHazard, 0), 0.02f));
  // Bit 0 of i picks the side in x and bit 1 the side in z: 1 gives (3.35, -3.35), 2 gives (-3.35,
  // 3.35).
  for (int i = 0; i < 4; ++i)
    s.Add(Sphere({(i & 1 ? 1.0f : -1.0f) * (half - 0.35f), 0.55f, (i & 2 ? 1.0f : -1.0f) * (half - 0.35f)}, 0.16f,
                 kBrass, 0, 0.02f));
  return s;
}

// Fills one row of a trap's part table. parent is an index into that same table, -1 for the root,
// and the tables here list a parent before its children. The pivot is given in the parent's frame
// and the shape is built around it as the origin. The pose functions refer to parts by their place
// in the table, so inserting or moving a row means renumbering both them and the parents.
PartDef Part(std::string name, int parent, Vector3 pivot, Sdf shape, int triangles, float cell, Quat rest = {}) {
  PartDef p;
  p.name = std::move(name);
  p.parent = parent;
  p.pivot = pivot;
  p.rest = rest;
  p.shape = std::move(shape);
  p.triangles = triangles;
  p.cell = cell;
  return p;
}

Sdf One(const Primitive& p) {
  Sdf s;
  s.Add(p);
  return s;
}

// Turns a part further from the rotation its pose already has, so several calls for one part add
// up and their order can matter.
void Spin(Pose& p, int part, const Vector3& axis, float a) {
  p.rotation[size_t(part)] = Turn(p.rotation[size_t(part)], axis, a);
}

// --- the kinds ---

ArtModel Axe(const ModelRow& row) {
  Sdf frame;
  for (int side = -1; side <= 1; side += 2)
    frame.Add(Box({2.6f * float(side), 2.6f, 0}, {0.3f, 2.6f, 0.3f}, 0.08f, kWood, 0, 0.05f));
  frame.Add(Box({0, 5.1f, 0}, {2.9f, 0.3f, 0.35f}, 0.08f, kWood, 0, 0.1f));
  // The axle lies at y = 4.7 in the post's frame, the same point as the arm's pivot in the table.
  // The two numbers have to change together or the arm swings around empty air.
  frame.Add(Cylinder({0, 4.7f, 0}, 0.3f, 0.5f, kDark, 0, TurnYOnto(Z), 0.05f));
  Sdf arm = One(Capsule({0, 0, 0}, {0, -3.1f, 0}, 0.14f, 0.12f, kDark, 0, 0.02f));
  Sdf blade;
  blade.Add(Ellipsoid({0, -0.55f, 0}, {1.5f, 0.95f, 0.1f}, kSteel, 0, 0.02f));
  // Takes a bite out of the lower middle of the blade, up to y = -0.7, and leaves a crescent. With
  // the arm straight down, the uncut blade would end at 0.5 + 4.7 - 3.1 - 1.5 = 0.6, just over the
  // pad's rim at 0.56.
  blade.Add(Cut(Sphere({0, -1.9f, 0}, 1.2f, kSteel, 0), 0.1f));
  blade.Add(Box({0, -0.1f, 0}, {0.25f, 0.35f, 0.2f}, 0.05f, kRed, 0, 0.05f));
  const std::vector<PartDef> parts = {
      Part("Base", -1, {0, 0, 0}, Pad(), 300, 0.15f), Part("Post", 0, {0, 0.5f, 0}, frame, 400, 0.1f),
      Part("Arm", 1, {0, 4.7f, 0}, arm, 150, 0.05f), Part("Blade", 2, {0, -3.1f, 0}, blade, 400, 0.05f)};
  return BuildRigid(row, parts, [](std::string_view anim, float, float u, Pose& p) {
    float a = 0;
    if (anim == "Inactive") a = 0.12f * Wave(u);
    // One full swing that loses strength: a quarter through, the angle is 1.4 * 0.925 = 1.3, three
    // quarters through it is -1.4 * 0.775 = -1.09, and it is 0 at both ends. Deactivate makes
    // three fading half swings instead. The blade is the arm's child and goes with it.
    if (anim == "Activate") a = 1.4f * std::sin(2 * kPi * u) * (1 - 0.3f * u);
    if (anim == "Deactivate") a = 0.4f * std::sin(3 * kPi * u) * (1 - u);
    Spin(p, 2, Z, a);
  });
}

ArtModel BugZapper(const ModelRow& row) {
  Sdf pole;
  pole.Add(Capsule({0, 0, 0}, {0, 3.9f, 0}, 0.28f, 0.2f, kDark, 0, 0.05f));
  pole.Add(Cylinder({0, 0.3f, 0}, 0.8f, 0.3f, kSteel, 0, {}, 0.2f));
  Sdf cage;
  for (float y : {-1.0f, 0.0f, 1.0f}) cage.Add(Torus({0, y, 0}, 1.1f, 0.07f, kBrass, 0));
  for (int i = 0; i < 6; ++i) {
    const float a = 2 * kPi * float(i) / 6;
    cage.Add(Capsule({1.1f * std::cos(a), -1.0f, 1.1f * std::sin(a)}, {1.1f * std::cos(a), 1.0f, 1.1f * std::sin(a)},
                     0.06f, 0.06f, kBrass, 0, 0.02f));
  }
  cage.Add(Capsule({0, 1.0f, 0}, {0, 1.5f, 0}, 1.2f, 0.1f, kDark, 0, 0.05f));
  Sdf lamp = One(Capsule({0, -0.8f, 0}, {0, 0.8f, 0}, 0.55f, 0.55f, kBlue, 0, 0.02f));
  const std::vector<PartDef> parts = {
      Part("Base", -1, {0, 0, 0}, Pad(), 300, 0.15f), Part("Pole", 0, {0, 0.5f, 0}, pole, 250, 0.08f),
      Part("Cage", 1, {0, 4.9f, 0}, cage, 700, 0.05f), Part("Lamp", 2, {0, 0, 0}, lamp, 200, 0.08f)};
  return BuildRigid(row, parts, [](std::string_view anim, float, float u, Pose& p) {
    // This pulse holds for any clip name, and the two ifs replace it where they apply. Even at a
    // scale of 1.6 the lamp's radius is 0.55 * 1.6 = 0.88, which stays inside the bars at 1.1 -
    // 0.06 = 1.04.
    float s = 1 + 0.06f * Wave(u * 2);
    // The comma puts both the cage's turn and the new scale under this if. The lamp hangs from the
    // cage, so it turns too.
    if (anim == "Activate") Spin(p, 2, Y, 2 * kPi * Smooth(u)), s = 1 + 0.2f * Bump(u);
    if (anim == "Deactivate") s = 1 + 0.6f * Bump(u);
    p.scale[3] = {s, s, s};
  });
}

ArtModel Fan(const ModelRow& row) {
  const Quat facing = TurnYOnto(Z);  // ring and hub axes along z; the wind blows toward -z
  Sdf housing;
  housing.Add(Box({0, 0.9f, 0}, {0.6f, 0.9f, 0.6f}, 0.15f, kDark, 0, 0.05f));
  housing.Add(Torus({0, 2.9f, 0}, 2.2f, 0.22f, kRed, 0, facing));
  housing.Add(Capsule({0, 1.6f, 0}, {0, 0.7f, 0}, 0.25f, 0.35f, kDark, 0, 0.1f));
  for (int i = 0; i < 4; ++i) {
    const float a = kPi / 4 + kPi / 2 * float(i);
    housing.Add(Capsule({0, 2.9f, 0.35f}, {2.2f * std::cos(a), 2.9f + 2.2f * std::sin(a), 0.35f}, 0.05f, 0.05f, kSteel,
                        0, 0.02f));
  }
  Sdf hub = One(Cylinder({0, 0, 0}, 0.45f, 0.35f, kSteel, 0, facing, 0.05f));
  hub.Add(Sphere({0, 0, -0.35f}, 0.3f, kRed, 0, 0.1f));
  Sdf blades;
  // The blades reach 1.15 + 0.95 = 2.1 from the axis, further than the ring's inner edge at 2.2 -
  // 0.22 = 1.98. They still clear it because their part sits at z = -0.1 - 0.25 = -0.35, in front
  // of the ring's tube, which ends at z = -0.22.
  for (int i = 0; i < 4; ++i) {
    const float a = kPi / 2 * float(i);
    const Vector3 dir{std::cos(a), std::sin(a), 0};
    blades.Add(Ellipsoid(dir * 1.15f, {0.95f, 0.32f, 0.05f}, kSteel, 0, 0.1f, AxisAngle(Z, a) * AxisAngle(X, 0.4f)));
  }
  const std::vector<PartDef> parts = {
      Part("Base", -1, {0, 0, 0}, Pad(), 300, 0.15f), Part("Housing", 0, {0, 0.5f, 0}, housing, 600, 0.07f),
      Part("Hub", 1, {0, 2.9f, -0.1f}, hub, 150, 0.05f), Part("Blades", 2, {0, 0, -0.25f}, blades, 500, 0.04f)};
  return BuildRigid(
      row, parts,
      [](std::string_view anim, float, float u, Pose& p) {
        float a = 2 * kPi * u;  // Inactive: a turn in two seconds; Activate: a turn each half second
        // Slows to a stop: halfway through the clip the blades have made 1 - 0.25 = 0.75 of their
        // turn. They end on a whole turn, which looks the same as the start.
        if (anim == "Deactivate") a = 2 * kPi * (1 - (1 - u) * (1 - u));
        Spin(p, 3, Z, a);
      },
      24);
}

ArtModel Flame(const ModelRow& row) {
  // Part 0 is the main nozzle: the flame leaves along each nozzle's -y axis.
  const Vector3 forward{0, -0.12f, -1};
  // Turning +y onto the opposite of forward makes -y, the flame's way out, point forward and
  // slightly down. The jets below are aimed with the same negation.
  const Quat r0 = TurnYOnto(forward * -1.0f);
  const Vector3 t0{0, 2.4f, -2.3f};
  // The nozzle is the root, so the base has to be placed in the nozzle's frame. The pad's origin
  // is taken through the inverse of the nozzle's transform and the base rests at the inverse
  // rotation; the two cancel, and the pad stands level at the origin. Both follow from t0 and r0,
  // so the nozzle can be moved or aimed without touching the base.
  Matrix4 inv;
  Matrix4::FromRotationTranslation(t0, r0).Inverse(inv);
  const Vector3 baseInNozzle = Transform({0, 0, 0}, inv);
  auto nozzle = [](float r) {
    Sdf s;
    s.Add(Cylinder({0, 0.5f, 0}, r, 0.6f, kCopper, 0, {}, 0.05f));
    s.Add(Capsule({0, -0.3f, 0}, {0, 0.1f, 0}, r * 1.5f, r, kDark, 0, 0.05f));
    s.Add(Cut(Cylinder({0, -0.4f, 0}, r * 0.9f, 0.3f, kDark, 0), 0.02f));
    return s;
  };
  Sdf base = Pad();
  base.Add(Box({0, 1.2f, 0.8f}, {2.6f, 0.7f, 1.6f}, 0.3f, kDark, 0, 0.1f));
  Sdf tank = One(Capsule({-1.8f, 0, 0}, {1.8f, 0, 0}, 0.9f, 0.9f, kRed, 0, 0.02f));
  tank.Add(Torus({-1.0f, 0, 0}, 0.92f, 0.06f, kDark, 0, TurnYOnto(X)));
  tank.Add(Torus({1.0f, 0, 0}, 0.92f, 0.06f, kDark, 0, TurnYOnto(X)));
  Sdf pipe = One(Capsule({0, 0, 0}, {0, 0.6f, -1.9f}, 0.18f, 0.18f, kCopper, 0, 0.02f));
  Sdf pilot = One(Sphere({0, 0, 0}, 0.25f, kYellow, 0, 0.02f));
  pilot.Add(Capsule({0, -0.5f, 0}, {0, -0.1f, 0}, 0.08f, 0.08f, kDark, 0, 0.05f));
  // The tank, pipe, pilot and jets hang from the base, part 1, so their pivots read as plain pad
  // coordinates. The order here gives the numbers used by the pose: the pilot is 4, and the jets
  // appended below are 5, 6 and 7.
  std::vector<PartDef> parts = {
      Part("Nozzle", -1, t0, nozzle(0.4f), 200, 0.05f, r0),
      Part("Base", 0, baseInNozzle, base, 400, 0.15f, r0.Inverse()),
      Part("Tank", 1, {0, 2.8f, 1.4f}, tank, 300, 0.08f),
      Part("Pipe", 1, {0, 2.1f, -0.4f}, pipe, 80, 0.05f),
      Part("Pilot", 1, {0, 2.6f, -1.6f}, pilot, 100, 0.04f),
  };
  const Vector3 dirs[3] = {{-0.4f, -0.1f, -1}, {0.4f, -0.1f, -1}, {0, -0.3f, -1}};
  const Vector3 at[3] = {{-1.9f, 1.6f, -1.6f}, {1.9f, 1.6f, -1.6f}, {0, 1.0f, -1.9f}};
  for (int i = 0; i < 3; ++i)
    parts.push_back(Part("Jet" + std::to_string(i), 1, at[i], nozzle(0.28f), 150, 0.04f, TurnYOnto(dirs[i] * -1.0f)));
  return BuildRigid(row, parts, [](std::string_view anim, float, float u, Pose& p) {
    const float flicker = 1 + 0.15f * std::sin(40 * u) * (anim == "Activate" ? 2.0f : 1.0f);
    p.scale[4] = {flicker, flicker, flicker};
    if (anim == "Activate") {
      const float shake = 0.04f * std::sin(90 * u);
      for (int i : {0, 5, 6, 7}) p.position[size_t(i)].x += shake;
    }
  });
}

// The post stands off to one side, at x = -2.6, and the arm is 4.4 long, so with the arm level the
// head is at x = 1.8. The arm's pivot at y = 2.3 is the middle of the post's steel axle.
ArtModel Hammer(const ModelRow& row) {
  Sdf post;
  post.Add(Box({0, 1.2f, 0}, {0.5f, 1.3f, 0.7f}, 0.12f, kDark, 0, 0.05f));
  post.Add(Cylinder({0, 2.3f, 0}, 0.45f, 0.9f, kSteel, 0, TurnYOnto(Z), 0.05f));
  post.Add(Box({0, 0.1f, 0}, {0.9f, 0.15f, 1.0f}, 0.05f, kHazard, 0, 0.1f));
  Sdf arm = One(Capsule({0, 0, 0}, {4.4f, 0, 0}, 0.22f, 0.18f, kWood, 0, 0.02f));
  arm.Add(Box({0.3f, 0, 0}, {0.5f, 0.35f, 0.35f}, 0.1f, kSteel, 0, 0.05f));
  Sdf head;
  head.Add(Cylinder({0, 0, 0}, 0.95f, 1.1f, kRed, 0, {}, 0.05f));
  head.Add(Cylinder({0, -1.05f, 0}, 1.0f, 0.12f, kSteel, 0, {}, 0.05f));
  head.Add(Cylinder({0, 1.05f, 0}, 1.0f, 0.12f, kSteel, 0, {}, 0.05f));
  const std::vector<PartDef> parts = {
      Part("Base", -1, {0, 0, 0}, Pad(), 300, 0.15f), Part("Post", 0, {-2.6f, 0.5f, 0}, post, 300, 0.07f),
      Part("Arm", 1, {0, 2.3f, 0}, arm, 200, 0.05f), Part("Head", 2, {4.4f, 0, 0}, head, 350, 0.07f)};
  return BuildRigid(row, parts, [](std::string_view anim, float, float u, Pose& p) {
    // Negative turns about z raise the arm; the head stays upright.
    float a = -0.9f + 0.04f * Wave(u);
    // The argument passes 1 at u = 0.8, so the arm waits at -1.5 for the rest of the clip. This
    // and the slam below rely on Smooth staying at 0 before its range and at 1 after it.
    if (anim == "Activate") a = -0.9f - 0.6f * Smooth(u / 0.8f);
    if (anim == "Deactivate") {
      const float slam = Smooth(u / 0.15f), back = Smooth((u - 0.4f) / 0.6f);
      // Starts from the -1.5 where Activate ends. By u = 0.15 the slam has brought the arm to -1.5
      // + 1.85 = 0.35; it lies there until u = 0.4 and then returns to 0.35 - 1.25 = -0.9, the
      // middle of the Inactive sway.
      a = -1.5f + 1.85f * slam - 1.25f * back;
    }
    Spin(p, 2, Z, a);
    // The head is the arm's child and would tilt with it; the opposite turn cancels that.
    Spin(p, 3, Z, -a);
  });
}

ArtModel LaserTurret(const ModelRow& row) {
  Sdf base = Pad();
  base.Add(Cylinder({0, 1.0f, 0}, 1.3f, 0.6f, kDark, 0, {}, 0.2f));
  Sdf yaw;
  yaw.Add(Cylinder({0, 0.25f, 0}, 1.4f, 0.25f, kSteel, 0, {}, 0.05f));
  for (int side = -1; side <= 1; side += 2)
    yaw.Add(Box({0.9f * float(side), 0.9f, 0}, {0.18f, 0.6f, 0.45f}, 0.06f, kSteel, 0, 0.05f));
  Sdf head;
  head.Add(Ellipsoid({0, 0, 0}, {0.75f, 0.65f, 0.9f}, kRed, 0, 0.05f));
  head.Add(Cylinder({0, 0, 0}, 0.3f, 0.95f, kDark, 0, TurnYOnto(X), 0.05f));
  head.Add(Sphere({0, 0.25f, -0.75f}, 0.18f, kBlue, 0, 0.02f));
  auto segment = [](float r) {
    // A segment runs from z = 0 to -0.6, and the next pivot is 0.6 further out, so the pieces meet
    // end to end. The first pivot is at -0.75, inside the head, whose front reaches -0.9.
    Sdf s = One(Cylinder({0, 0, -0.3f}, r, 0.3f, kSteel, 0, TurnYOnto(Z), 0.02f));
    s.Add(Torus({0, 0, -0.05f}, r, 0.05f, kDark, 0, TurnYOnto(Z)));
    return s;
  };
  Sdf muzzle = One(Cylinder({0, 0, -0.12f}, 0.24f, 0.12f, kDark, 0, TurnYOnto(Z), 0.02f));
  muzzle.Add(Sphere({0, 0, -0.2f}, 0.14f, kBlue, 0, 0.02f));
  std::vector<PartDef> parts = {Part("Base", -1, {0, 0, 0}, base, 350, 0.12f),
                                Part("Yaw", 0, {0, 1.6f, 0}, yaw, 250, 0.07f),
                                Part("Pitch", 1, {0, 1.0f, 0}, head, 300, 0.06f)};
  // Barrel i becomes part 3 + i, so its parent 2 + i is the piece before it, or the head for i =
  // 0. The muzzle's parent 7 below is the last barrel and has to follow any change in the number
  // of pieces.
  for (int i = 0; i < 5; ++i)
    parts.push_back(Part("Barrel" + std::to_string(i), 2 + i, {0, 0, i == 0 ? -0.75f : -0.6f},
                         segment(0.2f - 0.015f * float(i)), 90, 0.035f));
  parts.push_back(Part("Muzzle", 7, {0, 0, -0.6f}, muzzle, 80, 0.03f));
  return BuildRigid(row, parts, [](std::string_view anim, float, float u, Pose& p) {
    // Positive turns about x lower the barrel.
    const float down = 0.45f;
    // With the barrel lowered by 0.45, its tip, about 4.1 from the joint, drops 4.1 * 0.435 = 1.8
    // from a height of 2.6, which leaves it above the pad. The yaw turns part 1 and the pitch its
    // child, so the barrel tilts in whatever direction it faces.
    float pitch = down, yaw = 0;
    if (anim == "Activate") pitch = down * (1 - Smooth(u)), yaw = kPi / 2 * Smooth(u);
    if (anim == "Deactivate") pitch = down * Smooth(u);
    Spin(p, 1, Y, yaw);
    Spin(p, 2, X, pitch);
  });
}

ArtModel LightBulb(const ModelRow& row) {
  Sdf stem;
  stem.Add(Capsule({0, 0, 0}, {0, 2.2f, 0}, 0.45f, 0.35f, kDark, 0, 0.1f));
  for (int i = 0; i < 4; ++i) stem.Add(Torus({0, 1.6f + 0.22f * float(i), 0}, 0.45f, 0.07f, kBrass, 0));
  Sdf bulb;
  bulb.Add(Sphere({0, 1.1f, 0}, 1.15f, kYellow, 0, 0.05f));
  bulb.Add(Capsule({0, 0, 0}, {0, 0.6f, 0}, 0.5f, 0.7f, kYellow, 0, 0.3f));
  const std::vector<PartDef> parts = {Part("Base", -1, {0, 0, 0}, Pad(), 300, 0.15f),
                                      Part("Stem", 0, {0, 0.5f, 0}, stem, 300, 0.06f),
                                      Part("Bulb", 1, {0, 2.5f, 0}, bulb, 400, 0.06f)};
  return BuildRigid(row, parts, [](std::string_view anim, float, float u, Pose& p) {
    float s = 1 + 0.03f * Wave(u), lift = 0;
    // Activate ends with the bulb at scale 1.35 and raised by 0.8, and Deactivate starts from the
    // same values, so the clips join without a jump. Change them in both lines.
    if (anim == "Activate") s = 1 + 0.35f * Smooth(u), lift = 0.8f * Smooth(u);
    if (anim == "Deactivate") s = 1.35f - 0.35f * Smooth(u), lift = 0.8f * (1 - Smooth(u));
    p.scale[2] = {s, s, s};
    p.position[2].y += lift;
  });
}

// The missile hangs from the pad and not from the clamp, so it doesn't stretch when the clamp
// opens. The clamp's ring has an inner radius of 0.62 - 0.1 = 0.52 and closes around the missile's
// 0.5.
ArtModel Missile(const ModelRow& row) {
  Sdf rail;
  for (int side = -1; side <= 1; side += 2)
    rail.Add(Box({0.75f * float(side), 2.6f, 0.8f}, {0.12f, 2.6f, 0.12f}, 0.04f, kDark, 0, 0.02f));
  rail.Add(Box({0, 0.3f, 0.8f}, {1.0f, 0.3f, 0.4f}, 0.08f, kDark, 0, 0.1f));
  Sdf clamp = One(Torus({0, 0, 0}, 0.62f, 0.1f, kHazard, 0));
  clamp.Add(Box({0, 0, 0.65f}, {0.15f, 0.1f, 0.2f}, 0.03f, kDark, 0, 0.05f));
  Sdf missile;
  missile.Add(Cylinder({0, 2.2f, 0}, 0.5f, 2.0f, kWhite, 0, {}, 0.05f));
  missile.Add(Capsule({0, 4.1f, 0}, {0, 5.5f, 0}, 0.5f, 0.06f, kRed, 0, 0.05f));
  missile.Add(Torus({0, 3.0f, 0}, 0.5f, 0.06f, kRed, 0));
  for (int i = 0; i < 4; ++i) {
    const float a = kPi / 2 * float(i);
    missile.Add(Box({0.6f * std::cos(a), 0.55f, 0.6f * std::sin(a)}, {0.35f, 0.5f, 0.05f}, 0.03f, kRed, 0, 0.05f,
                    AxisAngle(Y, -a)));
  }
  missile.Add(Capsule({0, -0.1f, 0}, {0, 0.3f, 0}, 0.3f, 0.45f, kDark, 0, 0.05f));
  const std::vector<PartDef> parts = {
      Part("Pad", -1, {0, 0, 0}, Pad(), 300, 0.15f), Part("Rail", 0, {0, 0.5f, 0}, rail, 250, 0.07f),
      Part("Clamp", 1, {0, 2.6f, 0}, clamp, 200, 0.04f), Part("Missile", 0, {0, 0.8f, 0}, missile, 700, 0.05f)};
  return BuildRigid(row, parts, [](std::string_view anim, float, float u, Pose& p) {
    if (anim == "Inactive") return;
    if (anim == "Activate") {
      // The shake is at full strength until u = 0.5 and gone by 0.7. Lift-off begins at 0.4, so
      // the missile still trembles as it leaves.
      const float shake = 0.05f * std::sin(80 * u) * (1 - Smooth((u - 0.5f) / 0.2f));
      p.position[3].x += shake;
      const float rise = Smooth((u - 0.4f) / 0.6f);
      // Squaring makes the start slow: with rise at 0.5 the missile is 14 * 0.25 = 3.5 up, with
      // rise at 1 all 14. Deactivate carries on from that 14.
      p.position[3].y += 14 * rise * rise;
      p.scale[2] = {1 + 0.3f * rise, 1, 1 + 0.3f * rise};
    } else {
      p.position[3].y += 14 + 30 * u;
    }
  });
}

ArtModel Pit(const ModelRow& row) {
  Sdf rim;
  rim.Add(Box({0, 0.25f, 0}, {3.8f, 0.25f, 3.8f}, 0.1f, kHazard, 0, 0.05f));
  // The cut runs from y = -0.2 to 0.8 and opens the frame right through. The rubber floor lies
  // within that range, so it is added after the cut to close the bottom again.
  rim.Add(Cut(Box({0, 0.3f, 0}, {3.35f, 0.5f, 3.35f}, 0.05f, kHazard, 0), 0.02f));
  rim.Add(Box({0, 0.04f, 0}, {3.4f, 0.04f, 3.4f}, 0.02f, kRubber, 0, 0.02f));
  // side tells which way the door reaches from its hinge: 1 for the left door, hinged at x =
  // -3.35, and -1 for the right one. A door covers 0.02 to 3.34 from its hinge, which leaves a gap
  // of 0.02 where the two meet.
  auto door = [](float side) {
    Sdf s = One(Box({1.68f * side, 0, 0}, {1.66f, 0.1f, 3.3f}, 0.05f, kSteel, 0, 0.02f));
    s.Add(Box({1.68f * side, 0.1f, 0}, {1.2f, 0.05f, 2.8f}, 0.03f, kHazard, 0, 0.02f));
    return s;
  };
  const std::vector<PartDef> parts = {Part("Rim", -1, {0, 0, 0}, rim, 400, 0.12f),
                                      Part("DoorL", 0, {-3.35f, 0.4f, 0}, door(1), 250, 0.08f),
                                      Part("DoorR", 0, {3.35f, 0.4f, 0}, door(-1), 250, 0.08f)};
  return BuildRigid(row, parts, [](std::string_view anim, float, float u, Pose& p) {
    float open = 0;
    if (anim == "Activate") open = Smooth(u / 0.4f);
    if (anim == "Deactivate") open = 1 - Smooth(u);
    // The doors reach opposite ways from their hinges, so it takes opposite signs to swing both
    // the same way up or down.
    Spin(p, 1, Z, -1.5f * open);
    Spin(p, 2, Z, 1.5f * open);
  });
}

ArtModel PoisonMist(const ModelRow& row) {
  Sdf vat;
  vat.Add(Cylinder({0, 1.5f, 0}, 2.0f, 1.5f, kGreen, 0, {}, 0.05f));
  for (float y : {0.5f, 1.5f, 2.5f}) vat.Add(Torus({0, y, 0}, 2.02f, 0.09f, kDark, 0));
  vat.Add(Sphere({1.2f, 2.0f, -1.6f}, 0.4f, kHazard, 0, 0.05f));
  // Built off-centre: the part's origin is the hinge at the vat's edge, x = -2, and the disc's
  // centre lies 2 further on, over the middle of the vat.
  Sdf lid = One(Cylinder({2.0f, 0, 0}, 2.1f, 0.12f, kDark, 0, {}, 0.02f));
  lid.Add(Capsule({2.0f, 0.1f, 0}, {2.0f, 0.5f, 0}, 0.2f, 0.15f, kSteel, 0, 0.05f));
  Sdf chimney = One(Capsule({0, 0, 0}, {0, 1.6f, 0}, 0.3f, 0.3f, kDark, 0, 0.02f));
  chimney.Add(Sphere({0, 1.9f, 0}, 0.45f, kPoison, 0, 0.15f));
  const std::vector<PartDef> parts = {
      Part("Base", -1, {0, 0, 0}, Pad(), 300, 0.15f), Part("Vat", 0, {0, 0.5f, 0}, vat, 500, 0.09f),
      Part("Lid", 1, {-2.0f, 3.08f, 0}, lid, 250, 0.07f), Part("Chimney", 1, {-1.2f, 2.9f, 1.2f}, chimney, 200, 0.05f)};
  return BuildRigid(row, parts, [](std::string_view anim, float, float u, Pose& p) {
    // The absolute value lets the idle lid rattle up to 0.03 without turning past closed into the
    // vat.
    float open = 0.03f * std::fabs(std::sin(12 * kPi * u)), s = 1 + 0.08f * Wave(u);
    if (anim == "Activate") open = 1.1f * Smooth(u / 0.5f);
    if (anim == "Deactivate") open = 1.1f * (1 - Smooth(u)), s = 1 + 0.5f * Bump(u);
    Spin(p, 2, Z, -open);
    p.scale[3] = {s, s, s};
  });
}

ArtModel Spring(const ModelRow& row) {
  Sdf base = Pad();
  base.Add(Box({0, 0.75f, 0}, {2.0f, 0.2f, 2.0f}, 0.08f, kRed, 0, 0.05f));
  // The rings and the push plate are one part, so stretching it in y works the spring. Its pivot
  // at y = 0.9 lies in the base's red plate, which keeps the foot in place while the top moves.
  Sdf coil;
  for (int i = 0; i < 6; ++i) coil.Add(Torus({0, 0.35f + 0.42f * float(i), 0}, 1.5f, 0.16f, kSteel, 0, {}, 0.05f));
  coil.Add(Box({0, 2.85f, 0}, {2.0f, 0.18f, 2.0f}, 0.08f, kRed, 0, 0.05f));
  coil.Add(Box({0, 3.05f, 0}, {1.4f, 0.05f, 1.4f}, 0.03f, kHazard, 0, 0.02f));
  Sdf latch = One(Box({0, 0.2f, 0}, {0.5f, 0.2f, 0.3f}, 0.05f, kDark, 0, 0.02f));
  latch.Add(Capsule({0, 0.4f, 0}, {0, 0.4f, 0.8f}, 0.12f, 0.02f, kHazard, 0, 0.05f));
  const std::vector<PartDef> parts = {Part("Base", -1, {0, 0, 0}, base, 350, 0.15f),
                                      Part("Coil", 0, {0, 0.9f, 0}, coil, 900, 0.06f),
                                      Part("Catch", 0, {0, 0.5f, 2.8f}, latch, 150, 0.05f)};
  return BuildRigid(row, parts, [](std::string_view anim, float, float u, Pose& p) {
    float h = 0.12f;
    // The spring shoots up within u = 0.12 to about 0.12 + 1 + 0.22 = 1.34 of its modelled height,
    // then swings around 1.12 with a wobble that has faded out by the end.
    if (anim == "Activate")
      h = 0.12f + 1.0f * Smooth(u / 0.12f) + 0.25f * std::sin(14 * u) * (1 - u) * Smooth(u / 0.12f);
    if (anim == "Deactivate") h = 1.0f - 0.88f * Smooth(u);
    // At the resting h of 0.12 the plate's top is 3.1 * 0.12 = 0.37 above the pivot. The floor of
    // 0.05 keeps a changed curve from flattening the coil or turning it inside out.
    p.scale[1] = {1, std::max(h, 0.05f), 1};
  });
}

ArtModel StatusEffect(const ModelRow& row) {
  Sdf base = Pad();
  base.Add(Capsule({0, 0.5f, 0}, {0, 2.4f, 0}, 0.4f, 0.25f, kDark, 0, 0.15f));
  Sdf dish;
  dish.Add(Sphere({0, 1.4f, 0}, 1.7f, kPurple, 0, 0.02f));
  // Two cuts make a bowl of the ball: the larger sphere, set 0.6 higher, hollows it, and the box
  // from y = 1.2 to 3.2 takes off the top, which ends at 3.1.
  dish.Add(Cut(Sphere({0, 2.0f, 0}, 1.75f, kPurple, 0), 0.05f));
  dish.Add(Cut(Box({0, 2.2f, 0}, {2, 1, 2}, 0, kPurple, 0), 0.02f));
  Sdf emitter = One(Sphere({0, 0, 0}, 0.4f, kPoison, 0, 0.02f));
  emitter.Add(Capsule({0, -0.8f, 0}, {0, -0.2f, 0}, 0.08f, 0.08f, kSteel, 0, 0.05f));
  const std::vector<PartDef> parts = {Part("Base", -1, {0, 0, 0}, base, 350, 0.15f),
                                      Part("Dish", 0, {0, 2.2f, 0}, dish, 400, 0.06f, AxisAngle(X, -0.3f)),
                                      Part("Emitter", 1, {0, 1.6f, 0}, emitter, 150, 0.04f)};
  return BuildRigid(row, parts, [](std::string_view anim, float, float u, Pose& p) {
    Spin(p, 1, Y, 0.5f * Wave(u));
    float s = 1 + 0.1f * Wave(u * 2);
    if (anim == "Activate") s = 1 + 0.8f * Smooth(u);
    if (anim == "Deactivate") s = 1.8f - 0.8f * Smooth(u);
    p.scale[2] = {s, s, s};
  });
}

// Ring, inner ring and core share one centre and hang one from the other, so lifting the ring
// lifts all three, and an inner part's turn comes on top of those outside it. The inner ring's
// tilt is built into its shape, so it wobbles as it spins.
ArtModel Vortex(const ModelRow& row) {
  Sdf base = Pad();
  base.Add(Cylinder({0, 0.8f, 0}, 2.3f, 0.35f, kDark, 0, {}, 0.2f));
  Sdf ring = One(Torus({0, 0, 0}, 2.6f, 0.25f, kPurple, 0));
  for (int i = 0; i < 3; ++i) {
    const float a = 2 * kPi * float(i) / 3;
    ring.Add(Sphere({2.6f * std::cos(a), 0, 2.6f * std::sin(a)}, 0.4f, kBlue, 0, 0.1f));
  }
  Sdf inner = One(Torus({0, 0, 0}, 1.7f, 0.18f, kBlue, 0, AxisAngle(X, 0.5f)));
  Sdf core = One(Sphere({0, 0, 0}, 0.7f, kPurple, 0, 0.02f));
  core.Add(Sphere({0.2f, 0.2f, -0.3f}, 0.45f, kBlue, 0, 0.3f));
  const std::vector<PartDef> parts = {
      Part("Base", -1, {0, 0, 0}, base, 350, 0.15f), Part("Ring", 0, {0, 2.4f, 0}, ring, 450, 0.07f),
      Part("Inner", 1, {0, 0, 0}, inner, 350, 0.06f), Part("Core", 2, {0, 0, 0}, core, 200, 0.05f)};
  return BuildRigid(
      row, parts,
      [](std::string_view anim, float, float u, Pose& p) {
        float lift = 0, turns = 1;
        if (anim == "Activate") lift = 1.5f * Smooth(u), turns = 2;
        if (anim == "Deactivate") lift = 1.5f * (1 - Smooth(u));
        p.position[1].y += lift;
        // The three turns are whole ones in every clip, so the parts end as they began. In
        // Inactive the ring makes one turn and the inner ring two the other way relative to it.
        Spin(p, 1, Y, 2 * kPi * turns * u);
        Spin(p, 2, Y, -4 * kPi * u);
        Spin(p, 3, X, 2 * kPi * u);
      },
      24);
}

// A bowl with a feed in its middle, sized by r. The box removes what lies above 0.7 r, and the
// second sphere, whose lowest point is at 0.03 r, hollows out the rest. The stalk and its red tip
// come after the cuts because they stand in the emptied space; their thickness doesn't grow with
// r.
Sdf DishShape(float r) {
  Sdf s;
  s.Add(Sphere({0, r * 0.6f, 0}, r, kWhite, 0, 0.02f));
  s.Add(Cut(Sphere({0, r * 1.05f, 0}, r * 1.02f, kWhite, 0), 0.04f));
  s.Add(Cut(Box({0, r * 1.3f, 0}, {r * 1.2f, r * 0.6f, r * 1.2f}, 0, kWhite, 0), 0.02f));
  s.Add(Capsule({0, 0, 0}, {0, r * 0.9f, 0}, 0.08f, 0.05f, kDark, 0, 0.1f));
  s.Add(Sphere({0, r * 0.95f, 0}, 0.2f, kRed, 0, 0.05f));
  return s;
}

ArtModel Satellite(const ModelRow& row) {
  Sdf mast;
  for (int i = 0; i < 3; ++i) {
    const float a = 2 * kPi * float(i) / 3;
    mast.Add(Capsule({0.9f * std::cos(a), 0, 0.9f * std::sin(a)}, {0, 3.8f, 0}, 0.12f, 0.1f, kSteel, 0, 0.1f));
  }
  mast.Add(Cylinder({0, 3.9f, 0}, 0.35f, 0.3f, kDark, 0, {}, 0.1f));
  const std::vector<PartDef> parts = {Part("Base", -1, {0, 0, 0}, Pad(), 300, 0.15f),
                                      Part("Mast", 0, {0, 0.5f, 0}, mast, 350, 0.06f),
                                      Part("Dish", 1, {0, 4.2f, 0}, DishShape(2.0f), 600, 0.06f, AxisAngle(X, -0.5f))};
  return BuildRigid(row, parts, [](std::string_view anim, float, float u, Pose& p) {
    if (anim == "Inactive") Spin(p, 2, Y, 0.4f * Wave(u));
    if (anim == "Activate") Spin(p, 2, Y, 2 * kPi * u);
    if (anim == "Deactivate") Spin(p, 2, X, 0.8f * Smooth(u));
  });
}

ArtModel SatelliteCursor(const ModelRow& row) {
  Sdf body;
  body.Add(Box({0, 0, 0}, {0.9f, 0.7f, 0.9f}, 0.2f, kBrass, 0, 0.05f));
  body.Add(Sphere({0, -0.75f, 0}, 0.45f, kRed, 0, 0.1f));
  body.Add(Capsule({0, 0.6f, 0}, {0, 1.5f, 0}, 0.06f, 0.04f, kSteel, 0, 0.05f));
  // The spar starts at the panel's pivot, 0.85 from the middle and so inside the body's half width
  // of 0.9, which leaves no gap between them.
  auto panel = [](float side) {
    Sdf s = One(Box({1.35f * side, 0, 0}, {1.15f, 0.06f, 0.75f}, 0.03f, kBlue, 0, 0.02f));
    s.Add(Capsule({0, 0, 0}, {0.3f * side, 0, 0}, 0.08f, 0.08f, kSteel, 0, 0.05f));
    return s;
  };
  const std::vector<PartDef> parts = {Part("Body", -1, {0, 0, 0}, body, 450, 0.06f),
                                      Part("PanelL", 0, {0.85f, 0, 0}, panel(1), 200, 0.05f),
                                      Part("PanelR", 0, {-0.85f, 0, 0}, panel(-1), 200, 0.05f)};
  return BuildRigid(row, parts, [](std::string_view anim, float, float u, Pose& p) {
    Spin(p, 0, Y, 0.3f * Wave(u));
    Spin(p, 1, X, 0.25f * Wave(u)), Spin(p, 2, X, -0.25f * Wave(u));
    if (anim == "Arrive") p.position[0].y += 2.5f * (1 - Smooth(u));
    // The comma keeps both under the if. Moving the root shakes the panels too, and the turn of
    // part 1 comes on top of the sway given above.
    if (anim == "Firing") p.position[0].x += 0.06f * std::sin(2 * kPi * 4 * u), Spin(p, 1, X, 0.4f * Wave(u * 2));
  });
}

}  // namespace

// Finds the function that builds a trap by the model's exact path and returns it uncalled. A path
// that isn't in the table gives nullptr, so test the result before calling it. A new trap needs a
// line in the table as well as its function.
ModelBuilder TrapBuilder(std::string_view file) {
  struct Entry {
    std::string_view file;
    ModelBuilder build;
  };
  static const Entry kTraps[] = {
      {"Models/Traps/Axe.dmf", Axe},
      {"Models/Traps/BugZapper.dmf", BugZapper},
      {"Models/Traps/Fan.dmf", Fan},
      {"Models/Traps/Flame.dmf", Flame},
      {"Models/Traps/Hammer.dmf", Hammer},
      {"Models/Traps/LaserTurret.dmf", LaserTurret},
      {"Models/Traps/LightBulb.dmf", LightBulb},
      {"Models/Traps/Missile.dmf", Missile},
      {"Models/Traps/Pit.dmf", Pit},
      {"Models/Traps/PoisonMist.dmf", PoisonMist},
      {"Models/Traps/Spring.dmf", Spring},
      {"Models/Traps/StatusEffect.dmf", StatusEffect},
      {"Models/Traps/Vortex.dmf", Vortex},
      {"Models/Traps/Satellite.dmf", Satellite},
      {"Models/Traps/SatelliteCursor.dmf", SatelliteCursor},
  };
  for (const Entry& e : kTraps)
    if (e.file == file) return e.build;
  return nullptr;
}

plat::Image PaintTrapAtlas(const PictureRow& pic) {
  // One cell for each TrapCell, laid out four across. The cells are set by name, so the order of
  // these lines doesn't matter, but a cell left out would keep its default look.
  std::vector<Cell> c(16);
  c[kSteel] = {pal::Steel, Surface::Metal};
  c[kDark] = {pal::DarkSteel, Surface::Metal};
  c[kHazard] = {pal::Hazard, Surface::Stripes, pal::Ink};
  c[kWood] = {pal::Wood, Surface::Wood};
  c[kRed] = {pal::ZorRed, Surface::Metal};
  c[kBrass] = {pal::Brass, Surface::Metal};
  c[kBlue] = {pal::Glow, Surface::Glow};
  c[kRubber] = {pal::Ink, Surface::Plain, pal::Ink, 0.3f};
  c[kGreen] = {Mix(pal::ZorGreen, pal::Ink, 0.3f), Surface::Metal};
  c[kCopper] = {pal::Copper, Surface::Metal};
  c[kConcrete] = {Mix(pal::Stone, pal::Ink, 0.15f), Surface::Stone, pal::Ink, 0.2f};
  c[kYellow] = {pal::ZorYellow, Surface::Glow};
  c[kPoison] = {pal::Poison, Surface::Glow};
  c[kPurple] = {pal::ZorPurple, Surface::Metal};
  c[kWhite] = {pal::White, Surface::Plain, pal::Ink, 0.05f};
  c[kOrange] = {pal::ZorOrange, Surface::Metal};
  return PaintAtlas(c, pic.width, 4, 23);
}

}  // namespace drevtools::art
