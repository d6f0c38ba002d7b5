/*
 * Computes a closed mesh's volume, centre of mass and inertia by turning each volume integral into
 * a sum over the surface triangles (the divergence theorem). Each triangle adds per-axis
 * polynomials times its unnormalised normal, and the totals are then divided by constants. The
 * calculation is static and uses nothing of the component, which just keeps the CollisionComp
 * found on attaching.
 */
#include "physics/InertiaBall.h"

#include "DREV/cog/Cog.h"
#include "physics/CollisionComp.h"

namespace DREV {

InertiaBallFactory& InertiaBallFactory::Instance() {
  static InertiaBallFactory factory;
  return factory;
}

void InertiaBall::OnAttach() {
  mCollision = mOwner ? static_cast<CollisionComp*>(mOwner->GetComponent(COMP_COLLISIONCOMP)) : nullptr;
}

namespace {

// The per-axis subexpressions of one triangle's coordinates.
struct Sub {
  double f1, f2, f3, g0, g1, g2;
};

// The f values sum the products of one, two and three coordinates, repeats allowed; the g values
// serve the mixed products. For 1, 2, 3: f1 = 6, f2 = 25, f3 = 90, g0 = 32.
Sub Subexpressions(double w0, double w1, double w2) {
  Sub s;
  double t0 = w0 + w1;
  s.f1 = t0 + w2;
  double t1 = w0 * w0;
  double t2 = t1 + w1 * t0;
  s.f2 = t2 + w2 * s.f1;
  s.f3 = w0 * t1 + w1 * t2 + w2 * s.f2;
  s.g0 = s.f2 + w0 * (s.f1 + w0);
  s.g1 = s.f2 + w1 * (s.f1 + w1);
  s.g2 = s.f2 + w2 * (s.f1 + w2);
  return s;
}

}  // namespace

bool InertiaBall::ComputeMassProperties(const uint16_t* indices, const Vector3* vertices, uint32_t vertexCount,
                                        uint32_t triangleCount, float& mass, Vector3& centre, Matrix4& inertia) {
  double s1 = 0, sx = 0, sy = 0, sz = 0, sxx = 0, syy = 0, szz = 0, sxy = 0, syz = 0, szx = 0;
  bool allUsed = true;
  for (uint32_t t = 0; indices && vertices && t < triangleCount; ++t) {
    uint16_t i0 = indices[3 * t], i1 = indices[3 * t + 1], i2 = indices[3 * t + 2];
    if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount) {
      allUsed = false;
      continue;
    }
    const Vector3 &p0 = vertices[i0], &p1 = vertices[i1], &p2 = vertices[i2];
    // Reversed winding negates this normal and with it mass and inertia, while the centre keeps
    // its place because both signs cancel.
    Vector3 d = Cross(p1 - p0, p2 - p0);
    Sub x = Subexpressions(p0.x, p1.x, p2.x);
    Sub y = Subexpressions(p0.y, p1.y, p2.y);
    Sub z = Subexpressions(p0.z, p1.z, p2.z);
    s1 += d.x * x.f1;
    sx += d.x * x.f2;
    sy += d.y * y.f2;
    sz += d.z * z.f2;
    sxx += d.x * x.f3;
    syy += d.y * y.f3;
    szz += d.z * z.f3;
    sxy += d.x * (p0.y * x.g0 + p1.y * x.g1 + p2.y * x.g2);
    syz += d.y * (p0.z * y.g0 + p1.z * y.g1 + p2.z * y.g2);
    szx += d.z * (p0.x * z.g0 + p1.x * z.g1 + p2.x * z.g2);
  }
  // A tetrahedron with corners at the origin and one unit along each axis ends with s1 = 1/6 and
  // sx = 1/24, so its centre x is 0.25.
  s1 /= 6;
  sx /= 24, sy /= 24, sz /= 24;
  sxx /= 60, syy /= 60, szz /= 60;
  sxy /= 120, syz /= 120, szx /= 120;
  mass = float(s1);
  // An empty or flat mesh has no volume to take a centre from.
  centre = s1 != 0 ? Vector3{float(sx / s1), float(sy / s1), float(sz / s1)} : Vector3{};
  inertia.m[0][0] = float(syy + szz);
  inertia.m[1][1] = float(sxx + szz);
  inertia.m[2][2] = float(sxx + syy);
  inertia.m[0][1] = inertia.m[1][0] = float(-sxy);
  inertia.m[1][2] = inertia.m[2][1] = float(-syz);
  inertia.m[0][2] = inertia.m[2][0] = float(-szx);
  return allUsed;
}

}  // namespace DREV
