// The Zorblins: one rig for every kind, a body of smooth-joined primitives with what marks each
// kind (the Driller's drill, the Kamikaze's bomb pack, the Psychic's big head, ...), their skins
// and status looks painted into one atlas layout, their animations and their distance maps.
#include "tools/art/Zorblins.h"

#include <cmath>
#include <map>
#include <string>

#include "tools/art/ArtAnim.h"
#include "tools/art/Prims.h"
#include "tools/art/Raster.h"
#include "tools/art/SurfaceToDmf.h"

namespace drevtools::art {

namespace {

// Atlas cells of every Zorblin skin (4 x 4 cells of 64 pixels).
enum ZCell {
  kSkin,
  kBelly,
  kEyeWhite,
  kPupil,
  kMouth,
  kCloth,
  kMetal,
  kProp,
  kProp2,
  kGlow,
  kStripes,
  kSpots,
  kTeeth,
  kBoots,
  // Sizes the cell vectors and so has to stay last. The 14 cells before it leave two of the
  // sixteen free.
  kCellCount
};

// The colours end up in the atlas through SkinCells, while the scales shape the body. Rows that
// leave the scales out get 1.
struct KindLook {
  std::string_view kind;
  Rgba skin, belly, cloth, prop, prop2;
  float headScale = 1, bodyScale = 1;
};

// Basic must stay the first row, since LookOf falls back to it.
const KindLook kLooks[] = {
    {"Basic", pal::ZorGreen, pal::ZorLime, pal::ZorBrown, pal::ZorBrown, pal::Wood},
    {"Driller", pal::ZorOrange, pal::Bone, pal::DarkSteel, pal::Steel, pal::Hazard},
    {"Kamikaze", pal::ZorRed, pal::Bone, pal::White, pal::Ink, pal::Fire},
    {"Psychic", pal::ZorPurple, pal::ZorPink, pal::ZorBlue, pal::ZorPink, pal::Glow, 1.4f, 0.85f},
    {"Bomber", pal::ZorBlue, pal::Bone, pal::ZorBrown, pal::Ink, pal::Brass},
    {"Squad", pal::ZorTeal, pal::Bone, pal::ZorRed, pal::Wood, pal::ZorRed},
    {"Ninja", Mix(pal::ZorGreen, pal::Ink, 0.5f), pal::Bone, pal::Ink, pal::ZorRed, pal::Steel},
    {"Miner", pal::ZorBrown, pal::Bone, pal::ZorBlue, pal::Hazard, pal::Glow},
    {"Spiker", pal::ZorLime, pal::Bone, pal::ZorPurple, pal::Bone, pal::Bone},
    {"Stacker", pal::ZorGrey, pal::Bone, pal::Hazard, pal::Hazard, pal::Ink, 1, 1.1f},
    {"Random", pal::ZorPink, pal::ZorYellow, pal::ZorTeal, pal::ZorYellow, pal::ZorBlue},
};

// Returns a reference into the table, which lives as long as the program, so callers may keep it.
// An unknown kind gets the first look rather than an error.
const KindLook& LookOf(std::string_view kind) {
  for (const KindLook& k : kLooks)
    if (k.kind == kind) return k;
  return kLooks[0];
}

// The body every kind shares, its head scaled for the Psychic.
Sdf ZorblinBody(const KindLook& look) {
  Sdf s;
  const float hs = look.headScale, bs = look.bodyScale;
  const bool stacker = look.kind == "Stacker";
  // A bigger head is also set higher so that it stays on the shoulders: at scale 1 the centre is
  // at 1.06, at the Psychic's 1.4 it is 0.7 + 0.504 = 1.204. AddKindProps repeats this formula,
  // and the two must agree or hats and goggles come loose.
  const Vector3 head{0, 0.7f + 0.36f * hs, 0};
  if (stacker) {
    s.Add(Box({0, 0.1f, 0}, {0.55f, 0.62f, 0.5f}, 0.18f, kSkin, kBody));
    s.Add(Box({0, 0.0f, -0.05f}, {0.45f, 0.42f, 0.48f}, 0.12f, kCloth, kBody, 0.02f));
  } else {
    s.Add(Ellipsoid({0, 0.02f, 0}, Vector3{0.56f, 0.6f, 0.48f} * bs, kSkin, kBody));
    s.Add(Ellipsoid({0, 0.45f, 0}, Vector3{0.47f, 0.38f, 0.42f} * bs, kSkin, kChest, 0.15f));
    s.Add(Ellipsoid({0, 0.0f, -0.14f}, Vector3{0.4f, 0.45f, 0.36f} * bs, kBelly, kBody, 0.04f));
    // Pants.
    s.Add(Ellipsoid({0, -0.28f, 0}, Vector3{0.55f, 0.3f, 0.47f} * bs, kCloth, kBody, 0.03f));
  }
  s.Add(Sphere(head, 0.47f * hs, kSkin, kHead, 0.12f));
  s.Add(Ellipsoid(head + Vector3{0, -0.12f * hs, -0.18f * hs}, Vector3{0.36f, 0.25f, 0.3f} * hs, kSkin, kHead, 0.1f));
  // Eyes, pupils, mouth, teeth.
  for (int side = -1; side <= 1; side += 2) {
    const float x = float(side) * 0.19f * hs;
    const bool big = look.kind != "Random" || side < 0;
    const float er = (big ? 0.15f : 0.1f) * hs;
    s.Add(Sphere(head + Vector3{x, 0.06f * hs, -0.37f * hs}, er, kEyeWhite, kHead, 0.02f));
    // The pupil has to stand out of the eyeball to be seen. Its centre is 0.75 of the eye's radius
    // forward and its own radius is 0.45 of it, so it ends at 1.2: for an eye of 0.15 that is
    // 0.18, 0.03 in front of the white.
    s.Add(Sphere(head + Vector3{x * 0.95f, 0.05f * hs, -0.37f * hs - er * 0.75f}, er * 0.45f, kPupil, kHead, 0.005f));
    // Ears.
    s.Add(Capsule(head + Vector3{float(side) * 0.38f * hs, 0.05f, 0.02f},
                  head + Vector3{float(side) * 0.78f * hs, 0.32f * hs, 0.08f}, 0.13f * hs, 0.025f, kSkin, kHead,
                  0.06f));
  }
  s.Add(Ellipsoid(head + Vector3{0, -0.2f * hs, -0.38f * hs}, Vector3{0.16f, 0.05f, 0.06f} * hs, kMouth, kHead, 0.02f));
  s.Add(Box(head + Vector3{0.06f, -0.17f * hs, -0.43f * hs}, Vector3{0.035f, 0.035f, 0.02f} * hs, 0.01f, kTeeth, kHead,
            0.01f));
  // Arms and hands.
  for (int side = -1; side <= 1; side += 2) {
    // Positive x is the model's left, so side > 0 takes the L bones.
    const float x = float(side);
    const int arm = side > 0 ? kArmL : kArmR, fore = side > 0 ? kForearmL : kForearmR,
              hand = side > 0 ? kHandL : kHandR;
    // Upper arm and forearm share the elbow as an end point, as thigh and shin share the knee, so
    // no gap opens between them. The joints are fixed numbers that don't follow bodyScale, so a
    // smaller body keeps full-sized limbs.
    const Vector3 shoulder{0.62f * x, 0.52f, 0}, elbow{0.75f * x, 0.14f, 0}, wrist{0.78f * x, -0.2f, 0};
    s.Add(Capsule(shoulder + Vector3{-0.1f * x, 0.02f, 0}, elbow, 0.14f, 0.11f, kSkin, arm, 0.06f));
    s.Add(Capsule(elbow, wrist, 0.11f, 0.1f, kSkin, fore, 0.05f));
    s.Add(Sphere(wrist + Vector3{0.02f * x, -0.1f, 0}, 0.15f, kSkin, hand, 0.05f));
    s.Add(Capsule(wrist + Vector3{0.02f * x, -0.12f, -0.08f}, wrist + Vector3{0.03f * x, -0.22f, -0.17f}, 0.05f, 0.04f,
                  kSkin, hand, 0.03f));
    // Legs and boots.
    const int thigh = side > 0 ? kThighL : kThighR, shin = side > 0 ? kShinL : kShinR,
              foot = side > 0 ? kFootL : kFootR;
    const Vector3 hip{0.26f * x, -0.4f, 0}, knee{0.28f * x, -0.82f, 0}, ankle{0.28f * x, -1.24f, 0};
    s.Add(Capsule(hip, knee, 0.16f, 0.13f, kSkin, thigh, 0.06f));
    s.Add(Capsule(knee, ankle, 0.13f, 0.12f, kSkin, shin, 0.04f));
    s.Add(Ellipsoid(ankle + Vector3{0, -0.08f, -0.1f}, {0.17f, 0.1f, 0.26f}, kBoots, foot, 0.05f));
  }
  return s;
}

// What marks each kind.
void AddKindProps(Sdf& s, const KindLook& look) {
  const std::string_view k = look.kind;
  const float hs = look.headScale;
  const Vector3 head{0, 0.7f + 0.36f * hs, 0};
  const Quat upright{};
  if (k == "Basic") {
    s.Add(Ellipsoid({0, 0.2f, 0}, {0.5f, 0.35f, 0.45f}, kCloth, kChest, 0.02f));  // tunic
    s.Add(Torus({0, -0.1f, 0}, 0.5f, 0.05f, kProp2, kBody));                      // belt
  } else if (k == "Driller") {
    // A drill in place of the right hand, goggles on the brow.
    s.Add(Cylinder({-0.8f, -0.32f, 0}, 0.17f, 0.08f, kProp2, kHandR));
    // The body's hand, a ball of 0.15 at (-0.8, -0.3, 0), is still there; the collar of 0.17 and
    // the drill's wide end cover it. The drill is tied to the right hand's bone and so follows the
    // arm.
    Primitive drill = Capsule({-0.8f, -0.38f, 0}, {-0.81f, -0.95f, -0.05f}, 0.16f, 0.01f, kMetal, kHandR, 0.02f);
    s.Add(drill);
    // Rings for the thread, each 0.14 lower and 0.04 narrower than the last: radii 0.13, 0.09 and
    // 0.05, in step with the cone's taper.
    for (int i = 0; i < 3; ++i)
      s.Add(Torus({-0.8f, -0.48f - 0.14f * float(i), -0.01f * float(i)}, 0.13f - 0.04f * float(i), 0.025f, kMetal,
                  kHandR));
    s.Add(Torus(head + Vector3{0, 0.14f, 0}, 0.44f, 0.05f, kProp2, kHead));
    for (int side = -1; side <= 1; side += 2)
      s.Add(Cylinder(head + Vector3{float(side) * 0.19f, 0.2f, -0.36f}, 0.12f, 0.05f, kGlow, kHead,
                     AxisAngle({1, 0, 0}, kPi / 2)));
  } else if (k == "Kamikaze") {
    // A bomb pack with a fuse, a headband.
    s.Add(Sphere({0, 0.62f, 0.62f}, 0.46f, kProp, kProp, 0.05f));
    s.Add(Capsule({0, 1.05f, 0.66f}, {0.08f, 1.3f, 0.72f}, 0.05f, 0.04f, kProp2, kProp, 0.02f));
    s.Add(Sphere({0.08f, 1.33f, 0.72f}, 0.08f, kGlow, kProp, 0.01f));
    s.Add(Torus({0, 0.4f, 0.1f}, 0.52f, 0.05f, kProp2, kChest, AxisAngle({1, 0, 0}, 0.35f)));  // strap
    s.Add(Torus(head + Vector3{0, 0.3f, 0}, 0.37f, 0.07f, kCloth, kHead));
  } else if (k == "Psychic") {
    // The big head with a glowing brain showing on top.
    for (int i = 0; i < 5; ++i) {
      const float a = float(i) * 1.25f;
      s.Add(Sphere(head + Vector3{0.22f * std::cos(a), 0.5f, 0.22f * std::sin(a)}, 0.18f, kGlow, kHead, 0.08f));
    }
    s.Add(Torus({0, 0.35f, 0}, 0.45f, 0.06f, kCloth, kChest));
  } else if (k == "Bomber") {
    // A pilot's cap and goggles, bombs on a vest.
    s.Add(Ellipsoid(head + Vector3{0, 0.18f, 0.02f}, {0.5f, 0.3f, 0.5f}, kProp2, kHead, 0.02f));
    for (int side = -1; side <= 1; side += 2)
      s.Add(Cylinder(head + Vector3{float(side) * 0.19f, 0.2f, -0.38f}, 0.12f, 0.05f, kGlow, kHead,
                     AxisAngle({1, 0, 0}, kPi / 2)));
    for (int i = 0; i < 3; ++i) s.Add(Sphere({-0.25f + 0.25f * float(i), 0.38f, -0.42f}, 0.15f, kProp, kChest, 0.03f));
  } else if (k == "Squad") {
    // The leader's banner on a pole on its back.
    s.Add(Capsule({0, 0.1f, 0.45f}, {0, 1.7f, 0.45f}, 0.06f, 0.06f, kProp, kProp, 0.02f));
    s.Add(Box({0.42f, 1.4f, 0.45f}, {0.4f, 0.28f, 0.03f}, 0.01f, kProp2, kProp, 0.01f));
    s.Add(Sphere({0, 1.73f, 0.45f}, 0.09f, kProp2, kProp, 0.01f));
    s.Add(Torus(head + Vector3{0, 0.22f, 0}, 0.32f, 0.06f, kProp2, kHead));  // a crown band
  } else if (k == "Ninja") {
    // Mask over the head and a band whose tails hang behind.
    s.Add(Sphere(head, 0.5f, kCloth, kHead, 0.02f));
    s.Add(Box(head + Vector3{0, 0.06f, -0.36f}, {0.34f, 0.09f, 0.12f}, 0.05f, kSkin, kHead, 0.02f));
    s.Add(Torus(head + Vector3{0, 0.17f, 0}, 0.49f, 0.045f, kProp, kHead));
    s.Add(Capsule(head + Vector3{0, 0.15f, 0.48f}, head + Vector3{0.15f, -0.35f, 0.62f}, 0.05f, 0.03f, kProp, kHead,
                  0.02f));
    s.Add(Ellipsoid({0, 0.2f, 0}, {0.5f, 0.38f, 0.46f}, kCloth, kChest, 0.02f));
  } else if (k == "Miner") {
    // A helmet with a lamp.
    s.Add(Ellipsoid(head + Vector3{0, 0.15f, 0}, {0.53f, 0.36f, 0.53f}, kProp, kHead, 0.02f));
    s.Add(Cylinder(head + Vector3{0, 0.02f, 0}, 0.62f, 0.03f, kProp, kHead));
    s.Add(Cylinder(head + Vector3{0, 0.3f, -0.48f}, 0.11f, 0.06f, kGlow, kHead, AxisAngle({1, 0, 0}, kPi / 2), 0.01f));
    s.Add(Ellipsoid({0, 0.25f, -0.1f}, {0.48f, 0.33f, 0.4f}, kCloth, kChest, 0.02f));
  } else if (k == "Spiker") {
    // Spikes down the back and over the head.
    for (int i = 0; i < 5; ++i) {
      const float y = -0.1f + 0.3f * float(i);
      const Vector3 root{0, y + (i > 2 ? 0.35f : 0.0f), i > 2 ? 0.3f : 0.42f};
      s.Add(Capsule(root, root + Vector3{0, 0.12f, 0.36f}, 0.1f, 0.01f, kProp, i > 2 ? kHead : kChest, 0.03f));
    }
    for (int side = -1; side <= 1; side += 2)
      s.Add(Capsule({0.6f * float(side), 0.6f, 0}, {0.8f * float(side), 0.9f, 0.05f}, 0.08f, 0.01f, kProp,
                    side > 0 ? kArmL : kArmR, 0.02f));
  } else if (k == "Stacker") {
    // Hazard stripes and a flat top to stand on.
    s.Add(Box({0, 0.55f, 0}, {0.5f, 0.05f, 0.45f}, 0.03f, kStripes, kChest, 0.02f));
  } else if (k == "Random") {
    // A propeller cap.
    s.Add(Ellipsoid(head + Vector3{0, 0.3f, 0}, {0.42f, 0.2f, 0.42f}, kSpots, kHead, 0.02f));
    s.Add(Capsule(head + Vector3{0, 0.45f, 0}, head + Vector3{0, 0.62f, 0}, 0.03f, 0.03f, kProp2, kHead, 0.01f));
    s.Add(Box(head + Vector3{0, 0.64f, 0}, {0.35f, 0.015f, 0.06f}, 0.01f, kProp, kHead, 0.01f,
              AxisAngle({0, 1, 0}, 0.6f)));
  }
  (void)upright;
}

// Turns a look into atlas cells. The normal skin is set first and a status then overwrites a few
// cells, so an affected Zorblin keeps its own clothes and props. A status other than Dumb or Blind
// changes nothing.
std::vector<Cell> SkinCells(const KindLook& look, std::string_view status) {
  std::vector<Cell> c(kCellCount);
  c[kSkin] = {look.skin, Surface::Skin, pal::Ink, 0.12f};
  c[kBelly] = {Mix(look.skin, look.belly, 0.5f), Surface::Skin, pal::Ink, 0.08f};
  c[kEyeWhite] = {pal::White, Surface::Eye};
  c[kPupil] = {pal::Ink, Surface::Eye};
  c[kMouth] = {{0.35f, 0.08f, 0.1f, 1}, Surface::Plain};
  c[kCloth] = {look.cloth, Surface::Cloth, pal::Ink, 0.1f};
  c[kMetal] = {pal::Steel, Surface::Metal};
  c[kProp] = {look.prop, look.kind == "Kamikaze" ? Surface::Metal : Surface::Plain, pal::Ink, 0.12f};
  c[kProp2] = {look.prop2, Surface::Cloth, pal::Ink, 0.12f};
  c[kGlow] = {look.kind == "Psychic" ? pal::ZorPink : pal::Glow, Surface::Glow};
  c[kStripes] = {pal::Hazard, Surface::Stripes, pal::Ink};
  c[kSpots] = {pal::ZorYellow, Surface::Spots, pal::ZorRed};
  c[kTeeth] = {pal::Bone, Surface::Plain};
  c[kBoots] = {pal::ZorBrown, Surface::Cloth, pal::Ink, 0.2f};
  if (status == "Dumb") {
    // Spiralling eyes and a sickly tint.
    c[kPupil] = {pal::White, Surface::Spiral, pal::Ink};
    c[kEyeWhite] = {pal::White, Surface::Spiral, pal::Ink};
    // Replaces the base colour alone, so the skin keeps its surface, and at 35 percent the kind's
    // own colour still shows through.
    c[kSkin].base = Mix(c[kSkin].base, pal::Poison, 0.35f);
  } else if (status == "Blind") {
    // A cloth over the eyes.
    c[kEyeWhite] = {pal::Cloth, Surface::Cloth, pal::Ink, 0.2f};
    // The pupils get the same cloth as the whites; otherwise they would show as dark spots on the
    // blindfold.
    c[kPupil] = {pal::Cloth, Surface::Cloth, pal::Ink, 0.2f};
  }
  return c;
}

// Key-frame curves by animation name.
void ZorblinPose(std::string_view kind, std::string_view anim, float t, float u, float length, Pose& p) {
  // Positive turns about z raise a left limb outward (the key's rotation turns the other way).
  auto turn = [&](int bone, const Vector3& axis, float a) {
    // Each call builds on the rotation the bone already has. The axes passed here are X, Y or Z
    // alone, so a z other than 0 means the Z axis, and its angle is negated: 0.12 for the left arm
    // goes in as -0.12.
    p.rotation[size_t(bone)] = Turn(p.rotation[size_t(bone)], axis, axis.z != 0 ? -a : a);
  };
  const Vector3 X{1, 0, 0}, Y{0, 1, 0}, Z{0, 0, 1};
  (void)t;
  if (anim == "Stand") {
    p.position[kBody].y += 0.025f * Wave(u);
    turn(kChest, X, 0.05f * Wave(u));
    // The phase shifts keep the head out of step with the breathing of body and chest, so the
    // parts don't all turn back at once.
    turn(kHead, Z, 0.08f * Wave(u, 0.25f));
    turn(kHead, X, -0.05f * Wave(u, 0.1f));
    turn(kArmL, Z, 0.08f + 0.05f * Wave(u));
    turn(kArmR, Z, -0.08f - 0.05f * Wave(u));
    turn(kForearmL, X, -0.2f), turn(kForearmR, X, -0.2f);
  } else if (anim == "Walk") {
    const float s = Wave(u);
    // The absolute value gives two bobs for each cycle of the legs, one a step, and the -0.03 lets
    // the body sink a little between them.
    p.position[kBody].y += 0.07f * std::fabs(Wave(u, 0.0f)) - 0.03f;
    turn(kBody, Z, 0.06f * s);
    turn(kBody, X, 0.08f);
    turn(kThighL, X, 0.55f * s), turn(kThighR, X, -0.55f * s);
    // Knees bend one way, so max drops the other half of the wave. The minus sign on the left
    // makes the legs take turns: while one shin is bent the other is straight.
    turn(kShinL, X, 0.7f * std::max(0.0f, -Wave(u, 0.15f))), turn(kShinR, X, 0.7f * std::max(0.0f, Wave(u, 0.15f)));
    turn(kArmL, X, -0.5f * s), turn(kArmR, X, 0.5f * s);
    turn(kArmL, Z, 0.12f), turn(kArmR, Z, -0.12f);
    turn(kForearmL, X, -0.4f), turn(kForearmR, X, -0.4f);
    turn(kHead, Y, 0.1f * s);
    turn(kProp, Z, 0.08f * s);
  } else if (anim == "Attack") {
    // Wind up, strike at the half, recover.
    const float wind = Smooth(u / 0.4f) * (1 - Smooth((u - 0.4f) / 0.1f));
    const float strike = Smooth((u - 0.4f) / 0.1f) * (1 - Smooth((u - 0.6f) / 0.4f));
    turn(kArmR, X, 2.6f * wind - 1.0f * strike);
    turn(kForearmR, X, -0.8f * wind);
    turn(kArmL, X, -0.6f * wind + 0.3f * strike);
    turn(kChest, Y, 0.35f * wind - 0.4f * strike);
    turn(kBody, X, -0.1f * wind + 0.3f * strike);
    turn(kHead, X, 0.15f * strike);
    p.position[kBody].y -= 0.08f * strike;
  } else if (anim == "Struggle") {
    // f runs at twice the rate of s, so arms and head thrash twice for each cycle of the legs.
    const float s = Wave(u), f = Wave(2 * u);
    turn(kThighL, X, 0.8f * s), turn(kThighR, X, -0.8f * s);
    turn(kShinL, X, 0.7f * std::fabs(s)), turn(kShinR, X, 0.7f * std::fabs(s));
    turn(kArmL, Z, 1.6f + 0.5f * f), turn(kArmR, Z, -1.6f - 0.5f * f);
    turn(kForearmL, X, -0.6f * s), turn(kForearmR, X, 0.6f * s);
    turn(kHead, Y, 0.45f * f);
    turn(kBody, Z, 0.15f * s);
  } else if (anim == "Special1") {
    // The Driller dives into the ground, drill first, spinning.
    const float e = Smooth(u);
    // Two whole turns, so it faces the same way once it is down.
    turn(kBody, Y, 4 * kPi * e);
    turn(kArmR, Z, -2.8f * Smooth(u / 0.3f)), turn(kArmL, Z, 2.8f * Smooth(u / 0.3f));
    turn(kThighL, X, -0.3f * e), turn(kThighR, X, -0.3f * e);
    p.position[kBody].y -= 2.6f * Smooth((u - 0.2f) / 0.8f);
  } else if (anim == "Special2") {
    // And comes up again.
    const float e = Smooth(u);
    turn(kBody, Y, 4 * kPi * e);
    turn(kArmR, Z, -2.8f * (1 - Smooth((u - 0.7f) / 0.3f))), turn(kArmL, Z, 2.8f * (1 - Smooth((u - 0.7f) / 0.3f)));
    // Starts 2.6 down with the arms at 2.8, as Special1 ends, so one clip can follow the other.
    // The body is up again at u = 0.8, and the arms begin to drop at 0.7.
    p.position[kBody].y -= 2.6f * (1 - Smooth(u / 0.8f));
  } else if (anim == "Special") {
    if (kind == "Kamikaze") {
      // Crouch, then a lunge forward, arms back.
      const float crouch = Smooth(u / 0.4f) * (1 - Smooth((u - 0.5f) / 0.2f));
      // The lunge starts at 0.45, while the legs are still bent, and isn't taken back: the clip
      // ends leaning, 0.6 forward toward -z.
      const float lunge = Smooth((u - 0.45f) / 0.15f);
      turn(kBody, X, 0.5f * lunge);
      turn(kThighL, X, -0.9f * crouch), turn(kThighR, X, -0.9f * crouch);
      turn(kShinL, X, 1.2f * crouch), turn(kShinR, X, 1.2f * crouch);
      turn(kArmL, X, 1.2f * lunge), turn(kArmR, X, 1.2f * lunge);
      p.position[kBody].y -= 0.3f * crouch;
      p.position[kBody].z -= 0.6f * lunge;
    } else if (kind == "Psychic") {
      // Hands to the temples, the head back, floating.
      const float e = Bump(u * 0.5f + 0.0f) * 0 + Smooth(u / 0.2f) * (1 - Smooth((u - 0.85f) / 0.15f));
      turn(kArmL, Z, 2.3f * e), turn(kArmR, Z, -2.3f * e);
      turn(kForearmL, Z, 1.2f * e), turn(kForearmR, Z, -1.2f * e);
      turn(kHead, X, -0.35f * e + 0.05f * Wave(u * 4));
      // The bob is multiplied by e as well, so the body is back at its normal height at both ends
      // of the clip.
      p.position[kBody].y += 0.35f * e + 0.05f * Wave(u * 3) * e;
    } else if (kind == "Bomber") {
      // Shaking harder and harder, then a last jolt.
      const float e = u * u;
      turn(kBody, Z, 0.25f * e * Wave(u * 12));
      turn(kHead, Y, 0.4f * e * Wave(u * 15, 0.2f));
      turn(kArmL, Z, 0.8f * e + 0.3f * Wave(u * 10)), turn(kArmR, Z, -0.8f * e - 0.3f * Wave(u * 10));
      p.position[kBody].y += 0.05f * e * Wave(u * 20);
    } else if (kind == "Ninja") {
      // Backs away crouched, arms up, ready to leap.
      const float e = Smooth(u / 0.25f);
      turn(kBody, X, 0.35f * e);
      turn(kThighL, X, -0.8f * e), turn(kThighR, X, -0.5f * e);
      turn(kShinL, X, 1.0f * e), turn(kShinR, X, 0.8f * e);
      turn(kArmR, X, -1.2f * e), turn(kArmL, X, -0.5f * e);
      turn(kForearmR, X, -1.2f * e);
      p.position[kBody].y -= 0.3f * e + 0.04f * Wave(u * 4) * e;
    } else if (kind == "Stacker") {
      // Folds into a block and stays so.
      const float e = Smooth(u / 0.8f);
      turn(kThighL, X, -1.5f * e), turn(kThighR, X, -1.5f * e);
      turn(kShinL, X, 2.4f * e), turn(kShinR, X, 2.4f * e);
      turn(kArmL, Z, -0.3f * e), turn(kArmR, Z, 0.3f * e);
      turn(kHead, X, 0.2f * e);
      p.position[kBody].y -= 0.55f * e;
    } else {
      // A celebration: arms up and a hop.
      const float e = Bump(u);
      turn(kArmL, Z, 2.5f * e), turn(kArmR, Z, -2.5f * e);
      turn(kThighL, X, -0.4f * e), turn(kThighR, X, -0.4f * e);
      turn(kShinL, X, 0.6f * e), turn(kShinR, X, 0.6f * e);
      turn(kHead, X, -0.3f * e);
      p.position[kBody].y += 0.45f * std::sin(kPi * u);
      turn(kBody, Y, 2 * kPi * Smooth(u));
    }
  }
  (void)length;
}

// The returned text belongs to the list of kinds or to a literal and not to file, so it stays
// valid after file is gone. A path that names no kind counts as Basic.
std::string_view KindOf(std::string_view file) {
  // Models/Zorblin<Kind>.dmf or Models/<Kind>DM.dmf
  for (std::string_view k : kZorblinKinds) {
    if (file == "Models/Zorblin" + std::string(k) + ".dmf" || file == "Models/" + std::string(k) + "DM.dmf") return k;
    // Takes any path with a folder or file name that starts with the kind. Kinds are tried in the
    // order of kZorblinKinds, and the first hit wins.
    if (file.find("/" + std::string(k)) != std::string_view::npos) return k;
  }
  return "Basic";
}

}  // namespace

// Joins body and props into one shape and meshes that. BuildZorblin and BuildDistanceMap both come
// here, so the emission points lie on the same surface as the model.
SurfaceMesh ZorblinSurface(std::string_view kind) {
  const KindLook& look = LookOf(kind);
  Sdf s = ZorblinBody(look);
  AddKindProps(s, look);
  MeshOptions opt;
  opt.cell = 0.055f;
  // SurfaceToDmf stores vertex and face numbers in 16 bits, with 0xFFFF for a missing neighbour,
  // so both counts have to stay below 65535. A much higher target would bring that limit near.
  opt.targetTriangles = 1450;
  opt.maxError = 0.01f;
  opt.weightSpread = 0.1f;
  return MeshSdf(s, {-1.0f, -1.5f, -0.8f}, {1.0f, 2.2f, 1.0f}, opt);
}

ArtModel BuildZorblin(const ModelRow& row) {
  const std::string_view kind = KindOf(row.file);
  ArtModel m;
  m.file = std::string(row.file);
  m.kind = FileKind::Skinned;
  // The bones have to be in place before the loop below, which hands them to SampleAnimation for
  // each clip.
  m.bones = ZorblinRig();
  m.subs.push_back(SurfaceToDmf(ZorblinSurface(kind), true));
  for (const AnimRow& clip : row.animations)
    m.animations.push_back(SampleAnimation(
        m.bones, clip, [&](float t, float u, Pose& p) { ZorblinPose(kind, clip.name, t, u, clip.length, p); }, 20));
  return m;
}

ArtModel BuildDistanceMap(const ModelRow& row) {
  const SurfaceMesh s = ZorblinSurface(KindOf(row.file));
  ArtModel m;
  m.file = std::string(row.file);
  m.kind = FileKind::Points;
  // Every third surface point: a few hundred emission points over the body.
  for (size_t i = 0; i < s.positions.size(); i += 3)
    m.points.push_back({s.positions[i].x, s.positions[i].y, s.positions[i].z});
  return m;
}

plat::Image PaintZorblinSkin(const PictureRow& pic) {
  const std::string file(pic.file);
  std::string_view status = "";
  if (file.find("Dumb.png") != std::string::npos) status = "Dumb";
  if (file.find("Blind.png") != std::string::npos) status = "Blind";
  // Returns before the kind is looked up, so the metallic skin doesn't depend on it. Steel goes
  // into all the cells first; pupils and mouth are then darkened, or they would vanish into the
  // face.
  if (file.find("Metallic.png") != std::string::npos) {
    std::vector<Cell> metal(kCellCount, Cell{pal::Steel, Surface::Metal, pal::Ink, 0.2f});
    metal[kPupil] = {pal::DarkSteel, Surface::Metal};
    metal[kMouth] = {pal::DarkSteel, Surface::Metal};
    return PaintAtlas(metal, pic.width, 4, 5);
  }
  const std::string_view kind = KindOf(pic.file);
  return PaintAtlas(SkinCells(LookOf(kind), status), pic.width, 4, int(kind.size()));
}

namespace {

// Gives -1 for a clip the model doesn't have. The callers pass the result straight on to
// RasterModel.
int AnimIndex(const ArtModel& m, std::string_view name) {
  for (size_t i = 0; i < m.animations.size(); ++i)
    if (m.animations[i].name == name) return int(i);
  return -1;
}

plat::Image Backdrop(int w, int h, const Rgba& top, const Rgba& bottom) {
  plat::Image img;
  img.width = unsigned(w), img.height = unsigned(h);
  img.rgba.resize(size_t(w) * size_t(h) * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Runs from 0 in the top row to 1 in the bottom one. h has to be at least 2, since h - 1 is
      // the divisor.
      const float t = float(y) / float(h - 1);
      const float dx = (float(x) / float(w) - 0.5f), dy = (t - 0.88f) * 4;
      Rgba c = Mix(top, bottom, t);
      // An ellipse centred at 88 percent of the height. It reaches 0.5 / 3 = 0.167 of the width to
      // either side and 0.5 / 4 = 0.125 of the height up and down.
      if (dx * dx * 9 + dy * dy < 0.25f) c = Scale(c, 0.7f);  // a shadow on the ground
      uint8_t* p = &img.rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
      p[0] = Byte(c.r), p[1] = Byte(c.g), p[2] = Byte(c.b), p[3] = 255;
    }
  return img;
}

// Falls back to the first model row, of whatever group, when the kind has no Zorblin model.
const ModelRow& ZorblinRow(std::string_view kind) {
  for (const ModelRow& r : kModels)
    if (r.group == "Zorblin" && r.file == "Models/Zorblin" + std::string(kind) + ".dmf") return r;
  return kModels[0];
}

}  // namespace

plat::Image PaintZorblinArt(const PictureRow& pic) {
  const std::string_view kind = KindOf(pic.file);
  const ModelRow& row = ZorblinRow(kind);
  const ArtModel m = BuildZorblin(row);
  const KindLook& look = LookOf(kind);
  // The backdrop has to come first, because RasterModel draws into the image it is given.
  plat::Image img = Backdrop(pic.width, pic.height, Mix(pal::Sky, pal::White, 0.3f), Mix(look.skin, pal::Ink, 0.5f));
  const plat::Image tex = PaintAtlas(SkinCells(look, ""), 256, 4, int(kind.size()));
  View v;
  v.yaw = 0.55f, v.pitch = -0.12f, v.centre = {0, 0.15f, 0}, v.halfSize = 1.9f;
  RasterModel(m, tex, v, AnimIndex(m, "Attack"), 0.35f, img);
  return img;
}

plat::Image PaintZorblinIcons(const PictureRow& pic) {
  plat::Image img = Backdrop(pic.width, pic.height, {0, 0, 0, 0}, {0, 0, 0, 0});
  // Backdrop makes its pixels opaque and serves here just to size the sheet. Clearing the bytes
  // leaves the cells without an icon transparent.
  for (auto& b : img.rgba) b = 0;
  const int cell = 64;
  // kZorblinKinds and kZorblinIconIndex are read with the same k, so they have to keep the same
  // order.
  for (size_t k = 0; k < kZorblinKinds.size(); ++k) {
    const std::string_view kind = kZorblinKinds[k];
    const ArtModel m = BuildZorblin(ZorblinRow(kind));
    const KindLook& look = LookOf(kind);
    const plat::Image tex = PaintAtlas(SkinCells(look, ""), 256, 4, int(kind.size()));
    // Each icon is drawn on a small image of its own and then copied, so a model can't spill over
    // into a neighbour's cell.
    plat::Image icon = Backdrop(cell, cell, Mix(look.skin, pal::White, 0.6f), Mix(look.skin, pal::Ink, 0.3f));
    View v;
    v.yaw = 0.4f, v.pitch = -0.15f, v.centre = {0, 0.6f, 0}, v.halfSize = 1.2f;
    RasterModel(m, tex, v, AnimIndex(m, "Stand"), 0, icon);
    // Cell of the kind's index, and BasicStand's (1) shares the Basic picture.
    for (int index : {kZorblinIconIndex[k], k == 0 ? 1 : -1}) {
      if (index < 0) continue;
      // Four cells to a row: index 6 goes to column 2 of row 1, so its corner is at (128, 64). The
      // sheet must be at least 256 wide and tall enough for the highest index, as the copy below
      // writes by these offsets alone.
      const int ox = (index % 4) * cell, oy = (index / 4) * cell;
      for (int y = 0; y < cell; ++y)
        for (int x = 0; x < cell; ++x)
          for (int c = 0; c < 4; ++c)
            img.rgba[(size_t(oy + y) * img.width + size_t(ox + x)) * 4 + size_t(c)] =
                icon.rgba[(size_t(y) * size_t(cell) + size_t(x)) * 4 + size_t(c)];
    }
  }
  return img;
}

}  // namespace drevtools::art
