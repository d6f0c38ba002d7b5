// Beams: creation and refusal, the polyline of each kind, mitred ribbon joints and vertices,
// expiry by lifetime and by owner, and beams of no length.
#include <cmath>

#include "../support/EffectFixture.h"
#include "DREV/math/Random.h"
#include "DREV/math/ValueNoise.h"
#include "graphics/effects/Beam.h"
#include "graphics/overlay/Sprite.h"
#include "platform/sys/Random.h"

using DREV::Beam;
using DREV::BeamList;
using DREV::Vector3;
using namespace drevtest;

namespace {

void ExpectVec(const Vector3& got, const Vector3& want, float eps = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, eps);
  EXPECT_NEAR(got.y, want.y, eps);
  EXPECT_NEAR(got.z, want.z, eps);
}

class BeamTest : public EffectTestBase {
 protected:
  BeamList& Beams() { return drev->GetBeams(); }
  Beam* Add(uint32_t owner, float lifetime, Vector3 s, Vector3 e, int segments, int kind, float amplitude = 0) {
    return Beam::Create(Beams(), owner, lifetime, s.x, s.y, s.z, e.x, e.y, e.z, 0.5f, amplitude, segments, 10, kind);
  }
  int StripDraws() { return Device().CountCalls("DrawPrimitive TriangleStrip"); }
};

}  // namespace

TEST_F(BeamTest, CreationStoresTheBeamAndRefusesFewerThanTwoSegments) {
  plat::SeedRandom(3);
  Beam* b = Add(0, 1, {0, 0, 0}, {0, 0, 10}, 5, Beam::STRAIGHT);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(Beams().beams.size(), 1u);
  EXPECT_FLOAT_EQ(b->length, 10);
  EXPECT_FLOAT_EQ(b->segmentLength, 2);
  ExpectVec(b->direction, Vector3{0, 0, 1});
  ExpectVec(b->side, Vector3{-1, 0, 0});  // (-d.z, 0, d.x) for a beam along z
  ExpectVec(b->side2, Cross(b->direction, b->side));
  EXPECT_GE(b->phase, 0);
  EXPECT_LE(b->phase, 100);
  EXPECT_EQ(Add(0, 1, {0, 0, 0}, {0, 0, 10}, 1, Beam::STRAIGHT), nullptr);
  EXPECT_EQ(Add(0, 1, {0, 0, 0}, {0, 0, 10}, 0, Beam::STRAIGHT), nullptr);
  EXPECT_EQ(Beams().beams.size(), 1u);
  EXPECT_TRUE(Logged("Beam refused: it needs at least two segments, not 1"));
  Beam* up = Add(0, 1, {0, 0, 0}, {0, 10, 0}, 2, Beam::STRAIGHT);
  ExpectVec(up->side, Vector3{0, 0, -1});  // (0, d.z, -d.y) when |d.y| > |d.x|
}

TEST_F(BeamTest, PolylinesOfTheKinds) {
  const Vector3 look{0, 0, -1};
  Beam* two = Add(0, 1, {0, 0, 0}, {10, 0, 0}, 2, Beam::WOBBLE, 3);
  EXPECT_EQ(two->Polyline(look), (std::vector<Vector3>{{0, 0, 0}, {10, 0, 0}}));
  Beam* ten = Add(0, 1, {0, 0, 0}, {10, 0, 0}, 10, Beam::STRAIGHT);
  std::vector<Vector3> p = ten->Polyline(look);
  ASSERT_EQ(p.size(), 10u);  // 8 inside, spaced length / 10
  for (size_t i = 1; i + 1 < p.size(); ++i) ExpectVec(p[i], Vector3{float(i), 0, 0});
  EXPECT_NEAR(p[9].x - p[8].x, 2.0f, 1e-5f);  // the last gap is twice as long
  Beam* wobble = Add(0, 1, {0, 0, 0}, {10, 0, 0}, 6, Beam::WOBBLE, 2);
  wobble->age = 0.3f;
  const std::vector<Vector3> w = wobble->Polyline(look);
  ASSERT_EQ(w.size(), 6u);
  for (size_t i = 1; i + 1 < w.size(); ++i) {
    // Across the side vector (0, 0, 1) by the beam noise at frequency x age + phase + 10 i.
    const float n = DREV::ValueNoise::BeamSum1D(10 * 0.3f + wobble->phase + 10.0f * float(i)) * 2;
    ExpectVec(w[i], Vector3{float(i) * 10 / 6, 0, n});
  }
  Beam* view = Add(0, 1, {0, 0, 0}, {10, 0, 0}, 6, Beam::WOBBLE_VIEW, 2);
  for (const Vector3& q : view->Polyline(look)) EXPECT_EQ(q.z, 0);  // across look x direction, here y
  Beam* other = Add(0, 1, {0, 0, 0}, {10, 0, 0}, 6, 9);
  EXPECT_EQ(other->Polyline(look).size(), 2u);  // only the ends
  Beam* spike = Add(0, 1, {0, 0, 0}, {10, 0, 0}, 5, Beam::WOBBLE_SPIKE);
  EXPECT_EQ(spike->Polyline(look).size(), 5u);
  EXPECT_STREQ(spike->SegmentTexture(3, 4), "Textures\\spike.dds");
  EXPECT_STREQ(spike->SegmentTexture(2, 4), "Textures\\BlueGlow.dds");
  EXPECT_STREQ(Add(0, 1, {}, {1, 0, 0}, 2, Beam::LASER)->SegmentTexture(0, 1), "Textures\\LaserBlast.dds");
  EXPECT_STREQ(Add(0, 1, {}, {1, 0, 0}, 2, Beam::RED_BEAM)->SegmentTexture(0, 1), "Textures\\RedBeam.dds");
}

TEST_F(BeamTest, JointsAreMitredAndLimitedToFiveTimesTheWidth) {
  // A right-angle bend seen from above: sides of the two segments at 90 degrees.
  const std::vector<Vector3> pts{{0, 0, 0}, {10, 0, 0}, {10, 0, 10}};
  const std::vector<Vector3> sides = Beam::Sides(pts, Vector3{5, 100, 5});
  ASSERT_EQ(sides.size(), 2u);
  for (const Vector3& s : sides) EXPECT_NEAR(s.Length(), 1, 1e-4f);
  const Beam::Joint j0 = Beam::SegmentJoint(sides, 0, 1);
  EXPECT_NEAR(j0.w0, 1, 1e-4f);  // the free end keeps the width
  // At the bend the joint side is the mean of two perpendicular sides: half along each.
  EXPECT_NEAR(j0.w1, 2.0f, 0.02f);
  // A hairpin: the averaged side almost vanishes, so the stretch stops at five times.
  const std::vector<Vector3> hairpin{{0, 0, 0}, {10, 0, 0}, {0, 0, 0.01f}};
  const std::vector<Vector3> hs = Beam::Sides(hairpin, Vector3{5, 100, 0});
  const Beam::Joint j = Beam::SegmentJoint(hs, 0, 1);
  EXPECT_NEAR(j.w1, 5, 1e-3f);
  // A single segment uses its side at both ends.
  const std::vector<Vector3> one{{0, 0, 0}, {10, 0, 0}};
  const Beam::Joint s = Beam::SegmentJoint(Beam::Sides(one, Vector3{5, 10, 0}), 0, 2);
  ExpectVec(s.s0, s.s1);
  EXPECT_NEAR(s.w0, 2, 1e-5f);
}

TEST_F(BeamTest, QuadVerticesGoToTheSpriteRingAsAStrip) {
  const int first = DREV::BuildBeamQuad(Vector3{0, 0, 1}, Vector3{0, 0, 1}, Vector3{0, 0, 0}, Vector3{10, 0, 0}, 1, 2);
  ASSERT_GE(first, 0);
  struct V {
    float x, y, z;
    uint32_t c;
    float u, v;
  };
  auto* v = static_cast<V*>(DREV::Sprite::Buffer()->Lock(unsigned(first) * 24, 4 * 24, plat::LOCK_NOOVERWRITE));
  ASSERT_NE(v, nullptr);
  const float want[4][5] = {{0, 0, -1, 0, 1}, {0, 0, 1, 0, 0}, {10, 0, -2, 1, 1}, {10, 0, 2, 1, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(v[i].x, want[i][0]);
    EXPECT_EQ(v[i].z, want[i][2]);
    EXPECT_EQ(v[i].u, want[i][3]);
    EXPECT_EQ(v[i].v, want[i][4]);
  }
  DREV::Sprite::Unlock();
}

TEST_F(BeamTest, LifetimeAndOwnerDecideWhenABeamGoes) {
  DREV::Cog* owner = Make("BeamOwner", CogFile("BeamOwner", ""));
  ASSERT_NE(owner, nullptr);
  Add(0, 1, {0, 0, -50}, {10, 0, -50}, 4, Beam::STRAIGHT);
  Add(owner->GetID(), 100, {0, 0, -50}, {0, 10, -50}, 2, Beam::LASER);
  Device().ClearCalls();
  DREV::DrawBeams(Beams(), 0.5f);
  EXPECT_EQ(StripDraws(), 3 + 1);  // three segments and one
  DREV::DrawBeams(Beams(), 0.5f);  // age 1.0: not past its lifetime yet
  EXPECT_EQ(Beams().beams.size(), 2u);
  DREV::DrawBeams(Beams(), 0.5f);  // drawn at 1.5
  DREV::DrawBeams(Beams(), 0.5f);  // removed in the first pass after its age passed 1
  EXPECT_EQ(Beams().beams.size(), 1u);
  DREV::CogManager::Instance().DestroyAll();
  DREV::DrawBeams(Beams(), 0.5f);
  EXPECT_TRUE(Beams().beams.empty());
}

TEST_F(BeamTest, ABeamOfNoLengthDrawsNothingAndGivesNoNaN) {
  Beam* b = Add(0, 1, {3, 3, 3}, {3, 3, 3}, 4, Beam::WOBBLE, 1);
  ASSERT_NE(b, nullptr);
  EXPECT_FALSE(std::isnan(b->side.x) || std::isnan(b->direction.x) || std::isnan(b->segmentLength));
  Device().ClearCalls();
  DREV::DrawBeams(Beams(), 0.1f);
  EXPECT_EQ(StripDraws(), 0);
  for (const Vector3& p : b->Polyline(Vector3{0, 0, -1})) EXPECT_FALSE(std::isnan(p.x) || std::isnan(p.z));
}

TEST_F(BeamTest, MovingBeamsTravelAlongTheirDirection) {
  Beam* b = Beam::CreateMoving(Beams(), 0, 5, 0, 0, -50, 10, 0, -50, 0.5f, 0, 2, 10, Beam::STRAIGHT, 1);
  ASSERT_NE(b, nullptr);
  DREV::DrawBeams(Beams(), 0.1f);
  ExpectVec(b->start, Vector3{1, 0, -50});
  ExpectVec(b->end, Vector3{11, 0, -50});
}
