// The IK solver on the sample turret: the barrel points at reachable targets, a joint set that
// cannot reach stops where its hinges allow, priorities order the joints, and files, bones or
// animations that are missing change nothing.
#include <cmath>

#include "../support/SceneFixture.h"
#include "DREV/console/Console.h"
#include "DREV/math/Quat.h"
#include "graphics/model/Animation.h"
#include "graphics/model/IKConstraints.h"
#include "graphics/model/Mesh.h"
#include "graphics/model/Skeleton.h"

using namespace drevtest;
using DREV::Model;
using DREV::Vector3;

namespace {

// Each test writes a constraint file, has the solver turn the turret towards a target, and
// measures the pose of the animation that then plays. Pose turns that animation into part
// matrices, where part 2 is the point the barrel turns about and part 8 its tip, so the aim is the
// direction from one to the other. Constraint files are cached by path across tests, which is why
// the fixture clears the cache before and after and why tests use a new file name for new
// contents.
constexpr float kDegree = 3.14159265f / 180;

struct Joint {
  int priority, bone, type;
  Vector3 axis;
};

std::string ConstraintFile(const std::string& base, int endEffector, int iterations, int speedNode,
                           const std::vector<Joint>& joints) {
  // The text is put in without escaping, so base must not contain characters that mean something
  // in XML. The list size comes from joints and therefore agrees with the entries. A speedNode of
  // -1 stands for no speed path.
  std::string s =
      "<?xml version=\"1.0\"?>\n<Stream version=\"2.0\">\n<ConstraintInfo>\n<string name=\"BaseAnimation\">" + base +
      "</string>\n<int name=\"EndEffector\">" + std::to_string(endEffector) +
      "</int>\n<int name=\"MaxNumIterations\">" + std::to_string(iterations) + "</int>\n<int name=\"SpeedNode\">" +
      std::to_string(speedNode) + "</int>\n<list name=\"JointConstraints\" size=\"" + std::to_string(joints.size()) +
      "\" type=\"Constraint\">\n";
  for (const Joint& j : joints) {
    s += "<Constraint><int name=\"Priority\">" + std::to_string(j.priority) + "</int><int name=\"BoneIndex\">" +
         std::to_string(j.bone) + "</int><int name=\"Type\">" + std::to_string(j.type) +
         "</int><real name=\"Angle\">0</real><vector name=\"Direction\"><real name=\"x\">" + std::to_string(j.axis.x) +
         "</real><real name=\"y\">" + std::to_string(j.axis.y) + "</real><real name=\"z\">" + std::to_string(j.axis.z) +
         "</real></vector></Constraint>\n";
  }
  return s + "</list>\n</ConstraintInfo>\n</Stream>\n";
}

// The yaw ring, part 1, turns about the vertical axis, and the pitch joint, part 2, about x. The
// lower priority number is solved first.
const Joint kYaw{1, 1, 1, {0, 1, 0}}, kPitch{2, 2, 1, {1, 0, 0}};

float AngleBetween(const Vector3& a, const Vector3& b) {
  // Rounding can take the cosine of nearly parallel vectors just above 1, where acos gives NaN,
  // hence the clamp. Neither vector may have zero length.
  return std::acos(std::clamp(DREV::Dot(a, b) / (a.Length() * b.Length()), -1.0f, 1.0f));
}

// The translation is in the last row of the matrix.
Vector3 At(const DREV::Matrix4& m) { return {m.m[3][0], m.m[3][1], m.m[3][2]}; }

class IKTest : public SceneTest {
 protected:
  void SetUp() override {
    // The base fixture goes first because AddModel needs its scene.
    SceneTest::SetUp();
    // A cached file is not read again when it changes on disk, so an entry left by an earlier test
    // could hide the file this one writes.
    DREV::ClearConstraintCache();
    turret = AddModel(kTurret, {kRed}, "Basic", Vector3{0, 0, 0});
  }
  void TearDown() override {
    DREV::ClearConstraintCache();
    SceneTest::TearDown();
  }
  std::string Write(const std::string& name, const std::string& text) {
    WriteFile(dir.File(name), text);
    return dir.File(name);
  }
  // Every part's world matrix at the first key of what the turret plays now.
  std::vector<DREV::Matrix4> Pose() {
    const DREV::Skeleton& s = *turret->GetMesh()->GetSkeleton();
    std::vector<DREV::Matrix4> m(s.BoneTable.size());
    // The last playing animation is the generated one, also during a blend, where it is the
    // target. Something must be playing, since back() on an empty list is undefined.
    const DREV::Animation* playing = turret->Animation.GetPlaying().back();
    // Starts the hierarchy from a default matrix, so the position and turn of the cog are not in
    // the result.
    DREV::Skeleton::PoseAtKey(s.Roots, 0, m, *playing, DREV::Matrix4{});
    return m;
  }

  TempDir dir;
  Model* turret = nullptr;
};

}  // namespace

TEST_F(IKTest, BarrelPointsAtReachableTargets) {
  const std::string file = Write("aim.xml", ConstraintFile("Activate", 8, 4, -1, {kYaw, kPitch}));
  const Vector3 targets[] = {{5, 1.05f, -5}, {-4, 3, 2}, {0, 0.2f, -6}, {6, 6, 0.5f}, {-0.5f, 1.5f, 8}};
  // Upright, and on a cog that is itself turned and tilted (the joints' frames then differ
  // from the world's).
  const DREV::Quat orientations[] = {DREV::IdentityQuat, DREV::Quat{0.9238795f, 0.1f, 0.3826834f, 0.05f}};
  for (DREV::Quat o : orientations) {
    // The second quaternion is not of unit length as written (its squared length is about 1.01),
    // and it is used below to rotate points. The loop variable is a copy, so the constant stays as
    // it is.
    o.Normalize();
    turret->GetPositional()->Orientation = o;
    for (const Vector3& t : targets) {
      ASSERT_TRUE(DREV::GenerateIKAnimation(file, t, 2.0f, turret->GetOwner()));
      EXPECT_EQ(turret->Animation.GetCurrentAnimationName(), "IKGenerated");
      std::vector<DREV::Matrix4> m = Pose();
      // Pose() places the parts without the cog's turn: apply it to both ends.
      const Vector3 pivot = DREV::Quat::RotateVector(o, At(m[2])), tip = DREV::Quat::RotateVector(o, At(m[8]));
      // The turret stands at the origin, so turning both points by o is enough to put them in the
      // world space of the target.
      EXPECT_LT(AngleBetween(tip - pivot, t - pivot), 0.5f * kDegree) << t.x << " " << t.y << " " << t.z;
    }
  }
}

TEST_F(IKTest, AJointSetThatCannotReachStopsAtItsHinges) {
  // Only the yaw ring may turn: the barrel turns towards the target's bearing and stays level.
  const std::string file = Write("yaw.xml", ConstraintFile("Activate", 8, 4, -1, {kYaw}));
  const Vector3 t{3, 8, -3};
  ASSERT_TRUE(DREV::GenerateIKAnimation(file, t, 2.0f, turret->GetOwner()));
  const std::vector<DREV::Matrix4> m = Pose();
  const Vector3 pivot = At(m[2]), tip = At(m[8]);
  // Turning about the vertical axis cannot change heights, so pivot and tip stay level with each
  // other.
  EXPECT_NEAR(tip.y, pivot.y, 1e-4) << "the pitch joint did not move";
  const Vector3 flat{tip.x - pivot.x, 0, tip.z - pivot.z}, bearing{t.x - pivot.x, 0, t.z - pivot.z};
  EXPECT_LT(AngleBetween(flat, bearing), 0.5f * kDegree);
  // The target is 8 up and about 4.2 out, roughly 62 degrees above the horizon from the origin, so
  // a level barrel misses it widely even with the right bearing.
  EXPECT_GT(AngleBetween(tip - pivot, t - pivot), 30 * kDegree) << "the target itself is out of reach";
}

TEST_F(IKTest, PrioritiesOrderTheJointsWhateverTheFileOrder) {
  const Vector3 t{-4, 3, 2};
  // A single iteration is used because further ones could bring both orders to nearly the same aim
  // and hide the difference.
  const std::string inOrder = Write("a.xml", ConstraintFile("Activate", 8, 1, -1, {kYaw, kPitch}));
  const std::string reversed = Write("b.xml", ConstraintFile("Activate", 8, 1, -1, {kPitch, kYaw}));
  Joint yawLast = kYaw, pitchFirst = kPitch;
  // With yaw at 3 and pitch at 0, pitch is solved first although the file still lists yaw first.
  yawLast.priority = 3;
  pitchFirst.priority = 0;
  const std::string pitchFirstFile = Write("c.xml", ConstraintFile("Activate", 8, 1, -1, {yawLast, pitchFirst}));
  ASSERT_TRUE(DREV::GenerateIKAnimation(inOrder, t, 2.0f, turret->GetOwner()));
  const std::vector<DREV::Matrix4> a = Pose();
  ASSERT_TRUE(DREV::GenerateIKAnimation(reversed, t, 2.0f, turret->GetOwner()));
  const std::vector<DREV::Matrix4> b = Pose();
  ASSERT_TRUE(DREV::GenerateIKAnimation(pitchFirstFile, t, 2.0f, turret->GetOwner()));
  const std::vector<DREV::Matrix4> c = Pose();
  // Exact equality is meant: the same joints solved in the same order repeat the same arithmetic.
  for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << "part " << i;
  EXPECT_GT((At(c[8]) - At(a[8])).Length(), 1e-3f) << "pitch before yaw is another solve";
}

TEST_F(IKTest, NoIterationsPlaysAnUnchangedCopyAndASpeedPathBlends) {
  const std::string none = Write("none.xml", ConstraintFile("Activate", 8, 0, -1, {kYaw, kPitch}));
  ASSERT_TRUE(DREV::GenerateIKAnimation(none, Vector3{5, 5, 5}, 2.0f, turret->GetOwner()));
  ASSERT_EQ(turret->Animation.GetCurrentAnimationName(), "IKGenerated");
  // Both references are used only before the next solve, which replaces what is playing.
  const DREV::Animation& copy = *turret->Animation.GetPlaying()[0];
  const DREV::Animation& base = *turret->Animation.FindAnimation("Activate");
  ASSERT_EQ(copy.PathCount, base.PathCount);
  for (uint32_t p = 0; p < base.PathCount; ++p)
    EXPECT_EQ(copy.Paths[p].Keys[0].Rotation, base.Paths[p].Keys[0].Rotation);
  EXPECT_FALSE(turret->Animation.LoopAnimation);
  // Here the speed path is 1 and not -1, so the solver blends from the current pose to the new one
  // over a time of its own instead of switching at once.
  const std::string blend = Write("blend.xml", ConstraintFile("Activate", 8, 2, 1, {kYaw, kPitch}));
  ASSERT_TRUE(DREV::GenerateIKAnimation(blend, Vector3{-5, 1, 0}, 2.0f, turret->GetOwner()));
  EXPECT_EQ(turret->Animation.GetCurrentAnimationName(), "Blending");
  EXPECT_GT(turret->Animation.GetBlendDuration(), 0.0f);
}

TEST_F(IKTest, MissingPiecesAreReportedAndChangeNothing) {
  const struct {
    const char* what;
    std::string text;
    const char* message;
  } cases[] = {
      {"end effector past the bones", ConstraintFile("Activate", 9, 2, -1, {kYaw}), "end effector 9"},
      {"joint past the bones", ConstraintFile("Activate", 8, 2, -1, {{1, 12, 1, {0, 1, 0}}}), "joint 12"},
      {"no such base animation", ConstraintFile("Aim", 8, 2, -1, {kYaw}), "has no animation \"Aim\""},
      {"damaged file", "<?xml version=\"1.0\"?>\n<Stream version=\"2.0\">\n<Other/>\n</Stream>\n", "could not be read"},
  };
  int n = 0;
  for (const auto& c : cases) {
    // Puts a known animation back before each case, so the name check at the end shows that the
    // failed call did not touch it.
    turret->SetAnimation("Deactivate", true);
    reports.clear();
    // Each case needs its own file name, or the cache would return the contents of an earlier
    // case.
    const std::string file = Write("bad" + std::to_string(n++) + ".xml", c.text);
    EXPECT_FALSE(DREV::GenerateIKAnimation(file, Vector3{5, 5, 5}, 2.0f, turret->GetOwner())) << c.what;
    EXPECT_TRUE(Logged(c.message)) << c.what;
    EXPECT_EQ(turret->Animation.GetCurrentAnimationName(), "Deactivate") << c.what;
  }
  EXPECT_FALSE(DREV::GenerateIKAnimation(dir.File("absent.xml"), Vector3{}, 2.0f, turret->GetOwner()));
  EXPECT_TRUE(Logged("no constraint file"));
  // A cog without a model, or none at all, is left alone.
  EXPECT_FALSE(DREV::GenerateIKAnimation(dir.File("bad0.xml"), Vector3{}, 2.0f, nullptr));
}

TEST_F(IKTest, AConstraintFileIsReadOnce) {
  const std::string file = Write("once.xml", ConstraintFile("Activate", 8, 4, -1, {kYaw, kPitch}));
  const DREV::ConstraintInfo* first = DREV::CachedConstraintInfo(file);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->JointConstraints.size(), 2u);
  EXPECT_EQ(first->EndEffector, 8);
  // The new text has 0 iterations and no joints. The same pointer and the old value of 4 below
  // show that it was not read.
  Write("once.xml", ConstraintFile("Activate", 8, 0, -1, {}));
  EXPECT_EQ(DREV::CachedConstraintInfo(file), first);
  EXPECT_EQ(first->MaxNumIterations, 4);
}

TEST_F(IKTest, TheShippedConstraintsAimTheSampleTurret) {
  const Vector3 t{4, 2, -4};
  EXPECT_NE(DREV::Console::Instance().FindCommand("GenIK"), nullptr) << "the console runs it with this file";
  ASSERT_TRUE(DREV::GenerateIKAnimation("Data/Constraints.xml", t, 2.0f, turret->GetOwner()));
  // Blending, and not IKGenerated, because the shipped file names a speed path.
  EXPECT_EQ(turret->Animation.GetCurrentAnimationName(), "Blending");
  const std::vector<DREV::Matrix4> m = Pose();  // the blend's target
  EXPECT_LT(AngleBetween(At(m[8]) - At(m[2]), t - At(m[2])), 0.5f * kDegree);
  // The streamed part is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(reports.empty()) << reports.front();
}
