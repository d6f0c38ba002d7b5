// Rigid-part models from shapes.
#include "tools/art/Rigid.h"

#include <algorithm>
#include <cmath>

namespace drevtools::art {

// The axis is perpendicular to both directions and the angle comes from their dot product. The
// direction must not have zero length, as it is divided by it.
Quat TurnYOnto(const Vector3& dir) {
  const float l = dir.Length();
  const Vector3 d = dir * (1 / l), y{0, 1, 0};
  Vector3 axis = DREV::Cross(y, d);
  const float c = std::clamp(DREV::Dot(y, d), -1.0f, 1.0f);
  // A direction along or against +y has no cross product, so x serves as the axis for the turn by
  // 0 or pi.
  if (axis.Length() < 1e-6f) axis = {1, 0, 0};
  const float angle = std::acos(c);
  // Tries both senses of rotation and keeps the one whose matrix really lands on the direction.
  for (float sign : {1.0f, -1.0f}) {
    const Quat q = AxisAngle(axis, sign * angle);
    const Vector3 got = Transform(y, Matrix4::FromRotation(q));
    if ((got - d).Length() < 1e-3f) return q;
  }
  return {};
}

ArtModel BuildRigid(const ModelRow& row, const std::vector<PartDef>& parts, const PartCurve& curve,
                    float keysPerSecond) {
  ArtModel m;
  m.file = std::string(row.file);
  m.kind = FileKind::RigidParts;
  std::vector<ArtBone> bones;
  for (size_t i = 0; i < parts.size(); ++i) {
    const PartDef& p = parts[i];
    Vector3 lo, hi;
    p.shape.Bounds(lo, hi);
    MeshOptions opt;
    opt.cell = p.cell;
    opt.targetTriangles = p.triangles;
    opt.maxError = 0.01f;
    SurfaceMesh s = MeshSdf(p.shape, lo, hi, opt);
    if (p.maxY < 1e8f)
      // The top stays at its height exactly: upward faces near it are laid on it, nothing above.
      for (size_t v = 0; v < s.positions.size(); ++v) {
        Vector3& at = s.positions[v];
        // With maxY 2 and cell 0.1, an upward vertex at 1.93 rises to 2 and one at 2.04 drops to
        // 2.
        if (at.y > p.maxY - p.cell && s.normals[v].y > 0.7f) at.y = p.maxY;
        at.y = std::min(at.y, p.maxY);
      }
    // Sub-mesh i is part i, so parent indices carry over unchanged and -1 becomes the no-parent
    // mark.
    m.subs.push_back(SurfaceToDmf(s, false, uint32_t(i), p.parent < 0 ? 0xFFFFFFFFu : uint32_t(p.parent)));
    bones.push_back({p.name, p.parent, p.pivot, p.rest});
  }
  for (const AnimRow& clip : row.animations)
    m.animations.push_back(SampleAnimation(
        bones, clip, [&](float t, float u, Pose& pose) { curve(clip.name, t, u, pose); }, keysPerSecond));
  return m;
}

}  // namespace drevtools::art
