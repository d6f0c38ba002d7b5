// Mass properties of closed triangle meshes, and the component that finds its collider.
#include <cmath>
#include <vector>

#include "PhysicsTestSupport.h"
#include "physics/InertiaBall.h"

using namespace DREV;
using namespace phystest;

namespace {

struct Mesh {
  std::vector<Vector3> vertices;
  std::vector<uint16_t> indices;
};

// A box from lo to hi, each face as two triangles wound counter-clockwise seen from outside.
Mesh Box(Vector3 lo, Vector3 hi) {
  Mesh m;
  // The bits of i choose the corner: bit 0 takes x, bit 1 y and bit 2 z from hi. Corner 5 (binary
  // 101) is therefore hi.x, lo.y, hi.z.
  for (int i = 0; i < 8; ++i) m.vertices.push_back({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z});
  // Corners run around the edge of each face, so cutting along the diagonal from the first to the
  // third gives two triangles that do not overlap.
  const int faces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
  const Vector3 out[6] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
  for (int f = 0; f < 6; ++f) {
    for (auto tri : {std::array<int, 3>{0, 1, 2}, std::array<int, 3>{0, 2, 3}}) {
      uint16_t a = uint16_t(faces[f][tri[0]]), b = uint16_t(faces[f][tri[1]]), c = uint16_t(faces[f][tri[2]]);
      Vector3 n = Cross(m.vertices[b] - m.vertices[a], m.vertices[c] - m.vertices[a]);
      // The order in the table need not be outward. Triangle 0, 2, 6 of the first face has its
      // normal along +x while the face looks along -x, so it is stored as 0, 6, 2. Without this
      // the signed volumes of the faces would partly cancel.
      if (Dot(n, out[f]) < 0) std::swap(b, c);
      m.indices.insert(m.indices.end(), {a, b, c});
    }
  }
  return m;
}

struct Props {
  float mass;
  Vector3 centre;
  Matrix4 inertia;
  bool complete;
};

Props Compute(const Mesh& m) {
  // Starts from default values, so whatever ComputeMassProperties leaves alone can be checked
  // afterwards, such as the last row and column of the matrix.
  Props p{};
  p.complete = InertiaBall::ComputeMassProperties(m.indices.data(), m.vertices.data(), uint32_t(m.vertices.size()),
                                                  uint32_t(m.indices.size() / 3), p.mass, p.centre, p.inertia);
  return p;
}

TEST(MassPropertiesTest, BoxesGiveTheirVolumeCentreAndInertia) {
  const struct {
    Vector3 lo, hi;
    float mass;
    Vector3 centre;
    // At density 1, the diagonal is the integral of the squares of the other two coordinates, and
    // the product is the negated integral of two coordinates. For the unit box at the origin that
    // is 1/3 + 1/3 = 2/3 and -(1/2 * 1/2) = -0.25.
    float diagonal, product;  // about the origin
  } rows[] = {
      {{0, 0, 0}, {1, 1, 1}, 1, {0.5f, 0.5f, 0.5f}, 2.0f / 3, -0.25f},
      {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, 1, {0, 0, 0}, 1.0f / 6, 0},  // m / 6 about its centre
      {{-1, -1, -1}, {1, 1, 1}, 8, {0, 0, 0}, 8.0f * 8 / 12, 0},
      {{2, 0, 0}, {3, 1, 1}, 1, {2.5f, 0.5f, 0.5f}, 1.0f / 6 + 0.5f, 0},  // only Ixx checked below
  };
  for (const auto& r : rows) {
    Props p = Compute(Box(r.lo, r.hi));
    EXPECT_TRUE(p.complete);
    EXPECT_NEAR(p.mass, r.mass, 1e-5);
    EXPECT_NEAR(p.centre.x, r.centre.x, 1e-5);
    EXPECT_NEAR(p.centre.y, r.centre.y, 1e-5);
    EXPECT_NEAR(p.centre.z, r.centre.z, 1e-5);
    EXPECT_NEAR(p.inertia.m[0][0], r.diagonal, 1e-5);
    // The box moved along x is symmetric no longer: Ixx stays 2/3, as x plays no part in it, but
    // Iyy grows to 19/3 + 1/3 and the products with x are not zero.
    if (r.lo.x == 2) continue;
    EXPECT_NEAR(p.inertia.m[1][1], r.diagonal, 1e-5);
    EXPECT_NEAR(p.inertia.m[2][2], r.diagonal, 1e-5);
    for (auto [i, j] : {std::pair{0, 1}, std::pair{1, 2}, std::pair{0, 2}}) {
      EXPECT_NEAR(p.inertia.m[i][j], r.product, 1e-5);
      // Compared exactly, since both halves of the symmetric matrix must hold the same value, not
      // just close ones.
      EXPECT_EQ(p.inertia.m[i][j], p.inertia.m[j][i]);
    }
    // Only the upper-left 3 x 3 is written.
    EXPECT_EQ(p.inertia.m[3][3], 1);
    EXPECT_EQ(p.inertia.m[0][3], 0);
  }
}

TEST(MassPropertiesTest, ReversedWindingNegatesMassAndMoments) {
  Mesh m = Box({0, 0, 0}, {1, 1, 1});
  // Exchanging two corners of a triangle turns its winding round, and with it the sign of all it
  // adds to the sums.
  for (size_t t = 0; t < m.indices.size(); t += 3) std::swap(m.indices[t + 1], m.indices[t + 2]);
  Props p = Compute(m);
  EXPECT_NEAR(p.mass, -1, 1e-5);
  EXPECT_NEAR(p.inertia.m[0][0], -2.0f / 3, 1e-5);
  EXPECT_NEAR(p.inertia.m[0][1], 0.25f, 1e-5);
  EXPECT_NEAR(p.centre.x, 0.5f, 1e-5);  // the centre does not depend on the winding
}

TEST(MassPropertiesTest, IndicesBeyondTheVerticesAreSkippedAndEmptyMeshesAreZero) {
  Mesh m = Box({0, 0, 0}, {1, 1, 1});
  // One more triangle whose last index is far beyond the 8 vertices. It must add nothing, so the
  // mass stays 1, and the result flag alone tells that something was left out.
  m.indices.insert(m.indices.end(), {0, 1, 60000});
  Props p = Compute(m);
  EXPECT_FALSE(p.complete);
  EXPECT_NEAR(p.mass, 1, 1e-5);
  Props none{};
  // With no triangles, null arrays are accepted and the result counts as complete. The centre must
  // come out as zero, not as 0 / 0.
  EXPECT_TRUE(InertiaBall::ComputeMassProperties(nullptr, nullptr, 0, 0, none.mass, none.centre, none.inertia));
  EXPECT_EQ(none.mass, 0);
  EXPECT_EQ(none.centre, (Vector3{}));
}

class InertiaBallTest : public PhysicsFixture {};

TEST_F(InertiaBallTest, FindsTheCogsCollider) {
  MakeComposer("Shaped", {COMP_COLLISIONCOMP, COMP_INERTIABALL});
  MakeComposer("Bare", {COMP_INERTIABALL});
  Cog* shaped = Body("Shaped", {10, 0, 10});
  Cog* bare = Body("Bare", {20, 0, 20});
  EXPECT_EQ(static_cast<InertiaBall*>(shaped->GetComponent(COMP_INERTIABALL))->GetCollision(), CollOf(shaped));
  // A cog without a collider still gets its component, so callers of GetCollision have to expect
  // null.
  EXPECT_EQ(static_cast<InertiaBall*>(bare->GetComponent(COMP_INERTIABALL))->GetCollision(), nullptr);
}

}  // namespace
