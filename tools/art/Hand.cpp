// The player's hand: a cartoon glove on the hand rig, palm down, fingers forward, with the
// animations the cursor plays.
#include <cmath>

#include "tools/art/ArtGenerators.h"
#include "tools/art/Paint.h"
#include "tools/art/Prims.h"
#include "tools/art/Rigid.h"
#include "tools/art/Rigs.h"

namespace drevtools::art {

namespace {

enum HandCell { kGlove, kCuff, kSeam, kButton };

Vector3 At(const std::vector<Matrix4>& w, size_t i) { return {w[i].m[3][0], w[i].m[3][1], w[i].m[3][2]}; }

Sdf GloveShape(const std::vector<ArtBone>& rig) {
  const std::vector<Matrix4> w = RestWorld(rig);
  Sdf s;
  // Palm and back of the hand.
  s.Add(Box({0, 0.02f, 0.3f}, {0.95f, 0.3f, 0.85f}, 0.28f, kGlove, 1, 0.05f));
  s.Add(Ellipsoid({0, 0.18f, 0.35f}, {0.85f, 0.22f, 0.75f}, kGlove, 1, 0.2f));
  // Wrist and a rolled cuff.
  const Quat along = TurnYOnto({0, 0, 1});
  s.Add(Cylinder({0, 0.15f, 1.45f}, 0.62f, 0.4f, kGlove, 0, along, 0.25f));
  s.Add(Torus({0, 0.15f, 1.9f}, 0.72f, 0.2f, kCuff, 0, along, 0.1f));
  s.Add(Cylinder({0, 0.15f, 2.05f}, 0.78f, 0.15f, kCuff, 0, along, 0.05f));
  // The three seams on the back.
  for (int i = -1; i <= 1; ++i)
    s.Add(Capsule({0.3f * float(i), 0.42f, 0.9f}, {0.3f * float(i), 0.45f, 0.1f}, 0.035f, 0.035f, kSeam, 1, 0.02f));
  // Fingers: a capsule a joint, the last one rounded off past the tip joint.
  const float radius[5] = {0.24f, 0.21f, 0.22f, 0.21f, 0.18f};
  for (int f = 0; f < 5; ++f) {
    const size_t b = size_t(2 + 3 * f);
    const Vector3 j0 = At(w, b), j1 = At(w, b + 1), j2 = At(w, b + 2);
    const Vector3 dir = (j2 - j1) * (1 / std::max((j2 - j1).Length(), 1e-4f));
    const Vector3 tip = j2 + dir * (f == 0 ? 0.28f : 0.3f);
    const float r = radius[f];
    s.Add(Capsule(j0 + Vector3{0, 0.02f, 0.15f}, j1, r * 1.05f, r, kGlove, int(b), 0.1f));
    s.Add(Capsule(j1, j2, r, r * 0.95f, kGlove, int(b + 1), 0.05f));
    s.Add(Capsule(j2, tip, r * 0.95f, r * 0.9f, kGlove, int(b + 2), 0.05f));
  }
  return s;
}

// Turns of the finger joints: curl (+ bends the fingers down under the palm), spread.
void Fingers(Pose& p, float curl, float spread, float thumb) {
  for (int f = 0; f < 5; ++f) {
    const size_t b = size_t(2 + 3 * f);
    const float side = float(f) - 2.0f;
    if (f == 0) {
      // The thumb folds in under the palm.
      p.rotation[b] = Turn(p.rotation[b], {0, 1, 0}, 0.7f * thumb);
      p.rotation[b] = Turn(p.rotation[b], {1, 0, 0}, 0.5f * thumb);
      p.rotation[b + 1] = Turn(p.rotation[b + 1], {1, 0, 1}, 0.6f * thumb);
      continue;
    }
    p.rotation[b] = Turn(p.rotation[b], {0, 1, 0}, -0.12f * side * spread);
    p.rotation[b] = Turn(p.rotation[b], {1, 0, 0}, 0.9f * curl);
    p.rotation[b + 1] = Turn(p.rotation[b + 1], {1, 0, 0}, 1.0f * curl);
    p.rotation[b + 2] = Turn(p.rotation[b + 2], {1, 0, 0}, 0.8f * curl);
  }
}

void HandCurve(std::string_view anim, float, float u, Pose& p) {
  const Vector3 X{1, 0, 0}, Z{0, 0, 1};
  if (anim == "Idle") {
    // The fingers drum one after another.
    for (int f = 1; f < 5; ++f) {
      const float k = Bump(std::clamp(u * 2.0f - 0.25f * float(f - 1), 0.0f, 1.0f));
      const size_t b = size_t(2 + 3 * f);
      p.rotation[b] = Turn(p.rotation[b], X, -0.5f * k);
      p.rotation[b + 1] = Turn(p.rotation[b + 1], X, 0.4f * k);
    }
    p.rotation[0] = Turn(p.rotation[0], X, 0.08f * Bump(u));
  } else if (anim == "Idle2") {
    // A wave: the hand rolls side to side with its fingers spread.
    const float e = Bump(u);
    Fingers(p, -0.15f * e, 1.5f * e, -0.5f * e);
    p.rotation[0] = Turn(p.rotation[0], Z, 0.5f * e * std::sin(6 * kPi * u));
    p.position[0].y += 0.3f * e;
  } else if (anim == "Grab") {
    const float open = Bump(std::min(u / 0.6f, 0.5f)), close = Smooth((u - 0.3f) / 0.5f);
    Fingers(p, 1.15f * close - 0.3f * open, 1.0f * open * (1 - close), 1.2f * close - 0.4f * open);
    p.rotation[0] = Turn(p.rotation[0], X, 0.35f * close);
  } else if (anim == "Hold") {
    const float squeeze = 0.08f * Wave(u);
    Fingers(p, 1.15f + squeeze, 0, 1.2f + squeeze);
    p.rotation[0] = Turn(p.rotation[0], X, 0.35f);
  } else if (anim == "Release") {
    const float closed = 1 - Smooth(u / 0.35f), spread = Bump(std::min(u, 1.0f));
    Fingers(p, 1.15f * closed - 0.35f * spread, 1.6f * spread, 1.2f * closed - 0.5f * spread);
    p.rotation[0] = Turn(p.rotation[0], X, 0.35f * closed - 0.2f * spread);
  } else if (anim == "Stun") {
    // Splayed and shaking, drooping, then shaking it off.
    const float e = Bump(u);
    Fingers(p, -0.3f * e + 0.4f * e * std::sin(30 * u), 1.8f * e, -0.6f * e);
    p.rotation[0] = Turn(p.rotation[0], Z, 0.35f * e * std::sin(40 * u));
    p.rotation[0] = Turn(p.rotation[0], X, 0.5f * e);
    p.position[0].y -= 0.4f * e;
  } else if (anim == "TrapDrop") {
    // A flick: the fingers open and the hand dips.
    const float e = Bump(u);
    Fingers(p, -0.35f * e, 1.4f * e, -0.5f * e);
    p.rotation[0] = Turn(p.rotation[0], X, 0.6f * e);
    p.position[0].y -= 0.5f * e;
  }
}

}  // namespace

ArtModel BuildHand(const ModelRow& row) {
  ArtModel m;
  m.file = std::string(row.file);
  m.kind = FileKind::Skinned;
  m.bones = HandRig();
  const Sdf s = GloveShape(m.bones);
  Vector3 lo, hi;
  s.Bounds(lo, hi);
  MeshOptions opt;
  opt.cell = 0.06f, opt.targetTriangles = 1900, opt.maxError = 0.004f, opt.weightSpread = 0.08f;
  m.subs.push_back(SurfaceToDmf(MeshSdf(s, lo, hi, opt), true));
  for (const AnimRow& clip : row.animations)
    m.animations.push_back(SampleAnimation(
        m.bones, clip, [&](float t, float u, Pose& p) { HandCurve(clip.name, t, u, p); }, 20));
  return m;
}

plat::Image PaintHandAtlas(const PictureRow& pic) {
  std::vector<Cell> c(4);
  c[kGlove] = {pal::Glove, Surface::Cloth, pal::Ink, 0.06f};
  c[kCuff] = {pal::ZorYellow, Surface::Cloth, pal::Ink, 0.1f};
  c[kSeam] = {Scale(pal::Glove, 0.55f), Surface::Plain};
  c[kButton] = {pal::Brass, Surface::Metal};
  return PaintAtlas(c, pic.width, 4, 17);
}

}  // namespace drevtools::art
