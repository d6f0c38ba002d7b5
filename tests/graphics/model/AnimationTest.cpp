// Key sampling with its per-path cursor, key matrices, snapshots and clones, bone hierarchies
// and the three ways of posing them, and the lifetime of animations held beyond their set.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../support/AnimationKeys.h"
#include "graphics/model/Animation.h"
#include "graphics/model/AnimationSet.h"
#include "graphics/model/PoseSource.h"
#include "graphics/model/Skeleton.h"

namespace {

using DREV::Animation;
using DREV::AnimationKey;
using DREV::Matrix4;
using DREV::Quat;
using DREV::Vector3;

using drevtest::Key;

// An animation whose paths hold the given keys; the caller releases it.
Animation* Make(const std::vector<std::vector<AnimationKey>>& paths, float length = 1) {
  // Starts with the one count that the caller gives back. The stored counts are taken from the
  // lists so that both agree.
  Animation* a = new Animation();
  a->Length = length;
  a->PathCount = uint32_t(paths.size());
  for (const auto& keys : paths) a->Paths.push_back({uint32_t(keys.size()), keys});
  return a;
}

// Turn of an angle about y as a unit quaternion.
Quat TurnY(float angle) { return {std::cos(angle / 2), 0, std::sin(angle / 2), 0}; }

// Fixed poses by path, as a playing animation would answer them.
struct FixedPoses : DREV::PoseSource {
  std::vector<AnimationKey> poses;
  std::vector<uint32_t> asked;
  void SamplePath(uint32_t path, Quat& r, Vector3& p, Vector3& s) override {
    // Notes the order of the requests, so a test can check which paths were asked for and that
    // none was asked twice.
    asked.push_back(path);
    // Checked access: a request for a path without a pose throws and fails the test instead of
    // reading past the list.
    const AnimationKey& k = poses.at(path);
    r = k.Rotation;
    p = k.Position;
    s = k.Scale;
  }
};

// Compares all sixteen elements with a small tolerance, because products of rotations don't come
// out exact.
void ExpectNear(const Matrix4& a, const Matrix4& b) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(a.m[i][j], b.m[i][j], 1e-5f) << i << "," << j;
}

// Between keys x follows time, so 0.25 gives 2.5, and beyond the last key that key holds. Just
// before a key the sample snaps to it: 0.99995 would blend to 9.9995, which this comparison would
// reject, yet 10 is expected.
TEST(AnimationSample, PositionsBetweenAndBeyondTheKeys) {
  Animation* a = Make({{Key(0, {0, 0, 0}), Key(1, {10, 0, 0})}});
  struct Case {
    float time;
    float x;
  } cases[] = {{0, 0}, {0.25f, 2.5f}, {0.5f, 5}, {0.99995f, 10}, {1, 10}, {2, 10}};
  for (const Case& c : cases) {
    // A new cursor for each time, so no result depends on the sample before it.
    uint32_t cursor = 0;
    Quat r;
    Vector3 p, s;
    a->SampleKeys(0, c.time, cursor, r, p, s);
    EXPECT_FLOAT_EQ(p.x, c.x) << "t = " << c.time;
  }
  a->Release();
}

// With one key there is no second one to blend with, so times before and after it give the key
// unchanged and the cursor stays at 0.
TEST(AnimationSample, SingleKeyAlwaysYieldsThatKey) {
  Animation* a = Make({{Key(0, {3, 4, 5}, TurnY(0.5f), {2, 2, 2})}});
  for (float t : {-1.0f, 0.0f, 0.3f, 7.0f}) {
    uint32_t cursor = 0;
    Quat r;
    Vector3 p, s;
    a->SampleKeys(0, t, cursor, r, p, s);
    EXPECT_EQ(p, (Vector3{3, 4, 5}));
    EXPECT_EQ(r, TurnY(0.5f));
    EXPECT_EQ(s, (Vector3{2, 2, 2}));
    EXPECT_EQ(cursor, 0u);
  }
  a->Release();
}

// The cursor is the index of the key at or before the time. It has to jump ahead over several
// keys, from 0 to 2, stop at the last key for time 5, and come back to 0 when time goes back to
// 0.25, as it does when an animation loops.
TEST(AnimationSample, CursorFollowsTimeBothWays) {
  Animation* a = Make({{Key(0, {0, 0, 0}), Key(1, {1, 0, 0}), Key(2, {2, 0, 0}), Key(3, {3, 0, 0})}});
  struct Step {
    float time;
    uint32_t cursor;
    float x;
  } steps[] = {{0.5f, 0, 0.5f}, {2.5f, 2, 2.5f}, {2.75f, 2, 2.75f}, {5, 3, 3}, {0.25f, 0, 0.25f}, {1.5f, 1, 1.5f}};
  // Kept across the steps on purpose: each sample starts searching from where the one before left
  // off.
  uint32_t cursor = 0;
  for (const Step& s : steps) {
    Quat r;
    Vector3 p, sc;
    a->SampleKeys(0, s.time, cursor, r, p, sc);
    EXPECT_EQ(cursor, s.cursor) << "t = " << s.time;
    EXPECT_FLOAT_EQ(p.x, s.x) << "t = " << s.time;
  }
  a->Release();
}

// Time 1 is halfway between the keys at 0 and 2, so the turn of 1 becomes 0.5 and the x scale is
// halfway from 1 to 3.
TEST(AnimationSample, RotationSlerpsAndScaleBlends) {
  Animation* a = Make({{Key(0, {}, TurnY(0), {1, 1, 1}), Key(2, {}, TurnY(1.0f), {3, 1, 1})}});
  uint32_t cursor = 0;
  Quat r;
  Vector3 p, s;
  a->SampleKeys(0, 1, cursor, r, p, s);
  EXPECT_NEAR(r.w, TurnY(0.5f).w, 1e-5f);
  EXPECT_NEAR(r.y, TurnY(0.5f).y, 1e-5f);
  EXPECT_FLOAT_EQ(s.x, 2);
  // The path transform is the sampled pose as one matrix.
  cursor = 0;
  ExpectNear(a->GetPathTransform(0, 1, cursor), Matrix4::FromRotationScale3Translation(r, s, p));
  a->Release();
}

TEST(AnimationKeys, KeyMatrixAndMissingKeys) {
  Animation* a = Make({{Key(0, {1, 2, 3}, TurnY(0.3f), {2, 3, 4})}});
  // The arguments go rotation, scale, position, while a key lists its position first.
  Matrix4 expected = Matrix4::FromRotationScale3Translation(TurnY(0.3f), {2, 3, 4}, {1, 2, 3});
  ExpectNear(a->GetKeyMatrix(0, 0), expected);
  // A path or key beyond the data gives the identity pose rather than reading past the lists.
  ExpectNear(a->GetKeyMatrix(0, 5), Matrix4{});
  ExpectNear(a->GetKeyMatrix(9, 0), Matrix4{});
  // The cursor is as far out of range as the path, so neither may be used to read a list.
  uint32_t cursor = 7;
  ExpectNear(a->GetPathTransform(4, 0.5f, cursor), Matrix4{});
  a->Release();
}

// A clone takes over the length and the keys, but starts with an empty name, the default rate of 1
// instead of 3, and its own single count for the caller to release.
TEST(AnimationCopies, CloneKeepsKeysButNotNameOrRate) {
  Animation* a = Make({{Key(0, {1, 0, 0}), Key(0.5f, {2, 0, 0})}, {Key(0, {0, 5, 0})}}, 2.5f);
  a->Name = "Walk";
  a->Rate = 3;
  Animation* c = Animation::Clone(*a);
  EXPECT_EQ(c->GetRefCount(), 1);
  EXPECT_EQ(c->Name, "");
  EXPECT_EQ(c->Rate, 1.0f);
  EXPECT_EQ(c->Length, 2.5f);
  ASSERT_EQ(c->PathCount, 2u);
  ASSERT_EQ(c->Paths.size(), 2u);
  EXPECT_EQ(c->Paths[0].KeyCount, 2u);
  EXPECT_EQ(c->Paths[0].Keys[1].Position, (Vector3{2, 0, 0}));
  EXPECT_EQ(c->Paths[1].Keys[0].Position, (Vector3{0, 5, 0}));
  // The copy is its own: bending it leaves the source alone.
  c->Paths[0].Keys[1].Position.x = 9;
  EXPECT_EQ(a->Paths[0].Keys[1].Position.x, 2);
  c->Release();
  a->Release();
}

// A snapshot takes the number of paths from the animation and the poses from the source, one key
// at time 0 for each path. Its length is 1, not the animation's 4.
TEST(AnimationCopies, SnapshotHoldsTheCurrentPoseOfEveryPath) {
  Animation* a = Make({{Key(0, {})}, {Key(0, {})}, {Key(0, {})}}, 4);
  FixedPoses now;
  // A different pose for each path, so poses stored under the wrong path would show.
  now.poses = {Key(0, {1, 0, 0}), Key(0, {0, 2, 0}, TurnY(1)), Key(0, {0, 0, 3}, {}, {2, 2, 2})};
  Animation* snap = Animation::Snapshot(*a, now);
  EXPECT_EQ(now.asked, (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_EQ(snap->GetRefCount(), 1);
  EXPECT_EQ(snap->Length, 1.0f);
  EXPECT_EQ(snap->Rate, 1.0f);
  ASSERT_EQ(snap->PathCount, 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    ASSERT_EQ(snap->Paths[i].KeyCount, 1u);
    EXPECT_EQ(snap->Paths[i].Keys[0].Time, 0.0f);
    EXPECT_EQ(snap->Paths[i].Keys[0].Position, now.poses[i].Position);
    EXPECT_EQ(snap->Paths[i].Keys[0].Rotation, now.poses[i].Rotation);
    EXPECT_EQ(snap->Paths[i].Keys[0].Scale, now.poses[i].Scale);
  }
  snap->Release();
  a->Release();
}

// Each animation starts with the set's count. Releasing the set gives back that count and no more,
// so one that is also held elsewhere stays alive until its other holder releases it.
TEST(AnimationSetLife, AnimationHeldElsewhereOutlivesItsSet) {
  auto* set = new DREV::AnimationSet();
  Animation* walk = set->AddAnimation();
  set->AddAnimation();
  EXPECT_EQ(set->AnimationCount, 2u);
  EXPECT_EQ(walk->Rate, 1.0f);
  walk->AddRef();  // a playing animation object holds it
  // Release returns the count that is left, so 0 means that the set is gone.
  EXPECT_EQ(set->Release(), 0);
  EXPECT_EQ(walk->GetRefCount(), 1);
  walk->Paths.resize(1);  // still a live object (the sanitizer build checks)
  EXPECT_EQ(walk->Release(), 0);
}

// A skeleton with bones of these parents, table filled and linked.
DREV::Skeleton* Linked(const std::vector<int32_t>& parents) {
  auto* s = new DREV::Skeleton();
  s->BoneCount = uint32_t(parents.size());
  // Sized once before linking, because Roots and Children point straight into this list and would
  // dangle if it grew.
  s->Bones.resize(parents.size());
  for (size_t i = 0; i < parents.size(); ++i) {
    s->Bones[i].ID = int32_t(i);
    // A parent of -1 makes the bone a root.
    s->Bones[i].ParentIndex = parents[i];
  }
  s->FillBoneTable();
  s->LinkBones();
  return s;
}

// Bones 1 and 2 hang under bone 0, and bone 3 under bone 1. Children are listed by bone index, and
// one root reaches the whole tree.
TEST(SkeletonLinks, ParentsBecomeOneHierarchyInBoneOrder) {
  DREV::Skeleton* s = Linked({-1, 0, 0, 1});
  ASSERT_EQ(s->Roots.size(), 1u);
  EXPECT_EQ(s->Roots[0], &s->Bones[0]);
  ASSERT_EQ(s->Bones[0].Children.size(), 2u);
  EXPECT_EQ(s->Bones[0].Children[0], &s->Bones[1]);
  EXPECT_EQ(s->Bones[0].Children[1], &s->Bones[2]);
  ASSERT_EQ(s->Bones[1].Children.size(), 1u);
  EXPECT_EQ(s->Bones[1].Children[0], &s->Bones[3]);
  EXPECT_TRUE(s->Bones[3].Children.empty());
  // Linking again gives the same hierarchy, not doubled children.
  s->LinkBones();
  EXPECT_EQ(s->Roots.size(), 1u);
  EXPECT_EQ(s->Bones[0].Children.size(), 2u);
  s->Release();
}

// Bone 0 comes before its parent, bone 1, so linking can't rely on parents standing first in the
// list.
TEST(SkeletonLinks, SeveralRootsKeepBoneOrder) {
  DREV::Skeleton* s = Linked({1, -1, -1, 2});
  ASSERT_EQ(s->Roots.size(), 2u);
  EXPECT_EQ(s->Roots[0], &s->Bones[1]);
  EXPECT_EQ(s->Roots[1], &s->Bones[2]);
  EXPECT_EQ(s->Bones[1].Children, (std::vector<DREV::Bone*>{&s->Bones[0]}));
  EXPECT_EQ(s->Bones[2].Children, (std::vector<DREV::Bone*>{&s->Bones[3]}));
  s->Release();
}

class SkeletonPose : public ::testing::Test {
 protected:
  void SetUp() override {
    // A plain chain of three, so bone 2 gathers the transforms of both bones above it and shows
    // errors in order or inheritance most clearly.
    skeleton = Linked({-1, 0, 1});
    // Each bone one unit along x from its parent, turned a quarter about y, scaled by 2.
    poses.poses.assign(3, Key(0, {1, 0, 0}, TurnY(1.5707963f), {2, 2, 2}));
    world = Matrix4::FromScaleTranslation({1, 1, 1}, {0, 5, 0});
    // The same pose with and without its scale: rigid parts are checked against the first, skinned
    // bones against the second.
    local = Matrix4::FromRotationScale3Translation(TurnY(1.5707963f), {2, 2, 2}, {1, 0, 0});
    unscaled = Matrix4::FromRotationTranslation({1, 0, 0}, TurnY(1.5707963f));
  }
  void TearDown() override { skeleton->Release(); }
  DREV::Skeleton* skeleton = nullptr;
  FixedPoses poses;
  Matrix4 world, local, unscaled;
};

// The part's own matrix stands on the left and its parent's result on the right. Scale is passed
// down as well, so the third part is scaled by 2 * 2 * 2 = 8.
TEST_F(SkeletonPose, RigidPartsComposeLocalThenParent) {
  std::vector<Matrix4> parts(3);
  DREV::Skeleton::PoseRigidRoots(skeleton->Roots, world, parts, poses);
  ExpectNear(parts[0], local * world);
  ExpectNear(parts[1], local * local * world);
  ExpectNear(parts[2], local * local * local * world);
}

TEST_F(SkeletonPose, SkinnedBonesIgnoreScaleAndPutTheBindFirst) {
  Matrix4 bind = Matrix4::FromScaleTranslation({1, 1, 1}, {0, 0, -4});
  // Each bone owns its bind matrix, so each gets a copy of its own.
  for (DREV::Bone& b : skeleton->Bones) b.BindMatrix = std::make_unique<Matrix4>(bind);
  std::vector<Matrix4> bones(3);
  DREV::Skeleton::PoseSkinnedRoots(skeleton->Roots, world, bones, poses);
  // The bind matrix is put in front of the finished pose and isn't handed down: bone 2 has three
  // turns in its product but its own bind matrix just once.
  ExpectNear(bones[0], bind * unscaled * world);
  ExpectNear(bones[1], bind * unscaled * unscaled * world);
  ExpectNear(bones[2], bind * unscaled * unscaled * unscaled * world);
}

// The fixture's bones have no bind matrix, and the result is then the unscaled pose alone, as if
// the bind were the identity.
TEST_F(SkeletonPose, BonesWithoutBindMatrixAreNotDereferenced) {
  std::vector<Matrix4> bones(3);
  DREV::Skeleton::PoseSkinnedRoots(skeleton->Roots, world, bones, poses);
  ExpectNear(bones[1], unscaled * unscaled * world);
}

// Takes the key by its index, not by time, and keeps the scale. Key 1 holds the fixture's pose, so
// the chain gives three local matrices; key 0 is the identity, which leaves the world matrix
// alone.
TEST_F(SkeletonPose, PoseAtKeyUsesThatKeyOfEveryPath) {
  Animation* a = Make({{Key(0, {}), Key(1, {1, 0, 0}, TurnY(1.5707963f), {2, 2, 2})},
                       {Key(0, {}), Key(1, {1, 0, 0}, TurnY(1.5707963f), {2, 2, 2})},
                       {Key(0, {}), Key(1, {1, 0, 0}, TurnY(1.5707963f), {2, 2, 2})}});
  std::vector<Matrix4> bones(3);
  DREV::Skeleton::PoseAtKey(skeleton->Roots, 1, bones, *a, world);
  ExpectNear(bones[2], local * local * local * world);
  DREV::Skeleton::PoseAtKey(skeleton->Roots, 0, bones, *a, world);
  ExpectNear(bones[2], world);
  a->Release();
}

TEST_F(SkeletonPose, ShortMatrixListIsNotWrittenPast) {
  // One matrix fewer than there are bones. The third bone has no place to be written, but the two
  // before it still have to be posed in full.
  std::vector<Matrix4> parts(2, Matrix4::FromScaleTranslation({1, 1, 1}, {7, 7, 7}));
  DREV::Skeleton::PoseRigidRoots(skeleton->Roots, world, parts, poses);
  ASSERT_EQ(parts.size(), 2u);
  ExpectNear(parts[1], local * local * world);
}

}  // namespace
