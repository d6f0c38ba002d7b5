// The camera as a component: its file, following its cog, side planes at any near distance, a
// camera that never had a view, and the setters.
#include <cmath>
#include <numbers>

#include "../support/GraphicsFixture.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogComposer.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "DREV/math/Quat.h"
#include "DREV/stream/XMLLoader.h"
#include "graphics/scene/Camera.h"
#include "graphics/scene/Frustum.h"

using namespace drevtest;
using DREV::Camera;
using DREV::Vector3;

namespace {

// Drives a camera through the ways it gets its state: a comp element in a stream, its own setters,
// and a Positional on the same cog. State is stored first, and Update then turns it into the view,
// the projection and the culling planes that the getters and cull queries read. ReadCamera wraps
// the given elements in a complete stream and lets the camera serialize itself only if the comp
// element opens; otherwise the camera stays as it was.
void ReadCamera(Camera& c, const std::string& body) {
  DREV::XMLLoader r;
  r.OpenText("<?xml version=\"1.0\"?>\n<Stream version=\"2.0\">\n<comp name=\"Camera\" CompID=\"5\">\n" + body +
                 "</comp>\n</Stream>\n",
             "camera.xml");
  if (r.StartElement("comp", nullptr, false, DREV::TYPE_COMP, &c)) {
    c.Serialize(r);
    r.EndElement("comp", false);
  }
  r.Close();
}

// The tolerance is absolute and per axis, for vectors that went through normalising or a
// quaternion and are not exact.
void ExpectNear(const Vector3& a, const Vector3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-5);
  EXPECT_NEAR(a.y, b.y, 1e-5);
  EXPECT_NEAR(a.z, b.z, 1e-5);
}

// Every cog gone before and after.
struct Cogs {
  // The manager is a singleton that outlives a test. Clearing it in a constructor and destructor
  // also covers a test that a failed ASSERT ends early.
  Cogs() { DREV::CogManager::Instance().DestroyAll(); }
  ~Cogs() { DREV::CogManager::Instance().DestroyAll(); }
};

}  // namespace

TEST_F(GraphicsTest, CameraFileWithEmptyElementsKeepsTheDefaults) {
  Camera c;
  ReadCamera(c,
             "<vector name=\"UpVector\"/>\n<real name=\"NearPlane\"/>\n<real name=\"FarPlane\"/>\n"
             "<real name=\"AspectRatio\"/>\n<real name=\"FOV\"/>\n<real name=\"ZoomLevel\"/>\n");
  // An element that is present but empty is no error and leaves its field alone.
  EXPECT_TRUE(reports.empty()) << reports.front();
  EXPECT_EQ(c.FOV, 0.7853982f);
  EXPECT_EQ(c.NearPlane, 1.0f);
  EXPECT_EQ(c.FarPlane, 1000.0f);
  EXPECT_EQ(c.AspectRatio, 4.0f / 3.0f);
  EXPECT_EQ(c.ZoomLevel, 0.0f);
  // The default up vector is zero, which the first Update has to replace.
  EXPECT_EQ(c.UpVector, (Vector3{0, 0, 0}));
  Camera set;
  ReadCamera(set, "<real name=\"NearPlane\"/>\n");  // the other elements are missing
  // A missing element is reported, unlike an empty one, but the field still keeps its default.
  EXPECT_FALSE(reports.empty());
  EXPECT_EQ(set.FOV, 0.7853982f);
  reports.clear();
}

TEST_F(GraphicsTest, CameraWithoutAnUpVectorViewsWithTheWorldsUp) {
  Start();
  Camera c;
  c.OnAttach();
  // Before its first update nothing is culled.
  EXPECT_FALSE(c.IsSphereCulled(0, 0, 50, 1));
  EXPECT_FALSE(c.IsBoxCulled(Vector3{0, 0, 50}, Vector3{1, 1, 1}));
  // A plane of zeros has no outside, so even a box without extent, away from the origin, is kept.
  EXPECT_FALSE(DREV::BoxOutsidePlane(DREV::Plane{0, 0, 0, 0}, Vector3{3, 3, 3}, Vector3{}));
  c.Update();  // no up vector: the world's up
  EXPECT_EQ(c.UpVector, (Vector3{0, 1, 0}));
  // A right of -x with +y up means the look is along -z. The points at z = 50 are thus behind the
  // camera and culled from now on.
  ExpectNear(c.GetRight(), Vector3{-1, 0, 0});
  EXPECT_TRUE(c.IsSphereCulled(0, 0, 50, 1));
  EXPECT_TRUE(c.IsBoxCulled(Vector3{0, 0, 50}, Vector3{1, 1, 1}));
}

TEST_F(GraphicsTest, SidePlanesFollowTheFieldOfViewAtAnyNearDistance) {
  Start();
  struct Case {
    float nearPlane;
    Vector3 center;
    bool culled;
  } cases[] = {
      // A 90-degree field and a square view: the side planes are the diagonals x = +-z, y = +-z.
      {0.1f, {9, 0, -10}, false},   {0.1f, {11, 0, -10}, true}, {0.1f, {0, -9, -10}, false},
      {0.1f, {0, -11, -10}, true},  {10, {19, 0, -20}, false},  {10, {21, 0, -20}, true},
      {10, {0, 19, -20}, false},    {10, {0, 21, -20}, true},   {10, {0, 0, -9.5f}, true},
      {10, {0, 0, -10.05f}, false},
  };
  // With near 0.1 the view is 10 wide to each side at depth 10. A sphere at x = 9 is inside, and
  // one at x = 11 is 1 / sqrt(2), about 0.71, outside the diagonal, more than its radius of 0.1.
  // With near 10 the same holds for 19 and 21 at depth 20, so the near distance must not move the
  // side planes. The last two cases test the near plane itself: depth 9.5 is 0.5 short of it,
  // depth 10.05 just past it.
  for (const Case& k : cases) {
    Camera c;
    c.SetProjection(std::numbers::pi_v<float> / 2, 1.0f, k.nearPlane, 100.0f);
    c.UpVector = Vector3{0, 1, 0};
    c.SetView(Vector3{}, Vector3{0, 0, -1}, c.UpVector);
    c.Update();
    EXPECT_EQ(c.IsSphereCulled(k.center.x, k.center.y, k.center.z, 0.1f), k.culled)
        << "near " << k.nearPlane << " at " << k.center.x << " " << k.center.y << " " << k.center.z;
  }
}

TEST_F(GraphicsTest, CameraOnACogFollowsItsPositionalAndLeavesWithIt) {
  Start();
  // Declared after Start, so the cogs are destroyed when the test body ends, before the fixture is
  // torn down.
  Cogs cogs;
  auto* composer = new DREV::CogComposer;
  composer->SetName("CameraCog");
  composer->AddComponent(DREV::COMP_POSITIONAL, &DREV::PositionalFactory::Instance());
  composer->AddComponent(DREV::COMP_CAMERA, &DREV::CameraFactory::Instance());
  DREV::CogManager::Instance().RegisterArchetype("CameraCog", composer);
  DREV::Cog* cog = DREV::CogManager::Instance().Create("CameraCog");
  ASSERT_NE(cog, nullptr);
  auto* camera = static_cast<Camera*>(cog->GetComponent(DREV::COMP_CAMERA));
  auto* pos = static_cast<DREV::Positional*>(cog->GetComponent(DREV::COMP_POSITIONAL));
  ASSERT_TRUE(camera && pos);
  // Creating the cog attached its components, and attaching made this camera the active one.
  EXPECT_EQ(drev->GetActiveCamera(), camera);
  EXPECT_TRUE(camera->IsActive());
  EXPECT_EQ(camera->GetTypeName(), "Camera");
  EXPECT_EQ(camera->GetCompID(), 5);
  camera->UpVector = Vector3{0, 1, 0};
  pos->Position = Vector3{4, 5, 6};
  pos->Orientation = DREV::Quat::FromDirection(Vector3{1, 0, 0});
  // The camera takes position and look from the Positional during Update, so the values set above
  // show only after it.
  camera->Update();
  ExpectNear(camera->GetPosition(), Vector3{4, 5, 6});
  ExpectNear(camera->GetLookDirection(), Vector3{1, 0, 0});
  ExpectNear(camera->GetUp(), Vector3{0, 1, 0});
  // Something 10 along the look is 10 deep in the view.
  Vector3 p = DREV::TransformPoint(Vector3{14, 5, 6}, camera->GetView());
  ExpectNear(p, Vector3{0, 0, 10});
  EXPECT_FALSE(camera->IsSphereCulled(14, 5, 6, 1));
  // This point is 10 behind the eye, at x = 4 - 10.
  EXPECT_TRUE(camera->IsSphereCulled(-6, 5, 6, 1));
  // Destroying takes two steps, this call and DestroyQueued. After them camera and pos are
  // dangling, and the active camera must no longer name one of them.
  cog->Destroy();
  DREV::CogManager::Instance().DestroyQueued();
  EXPECT_EQ(drev->GetActiveCamera(), nullptr);
}

TEST_F(GraphicsTest, CameraSettersStoreWithoutRecomputing) {
  Start();
  Camera c;
  c.UpVector = Vector3{0, 2, 0};
  c.SetView(Vector3{1, 1, 1}, Vector3{0, 0, -3}, c.UpVector);
  // SetView normalises the look, (0, 0, -3) to (0, 0, -1), while the up vector keeps its length of
  // 2.
  ExpectNear(c.GetLookDirection(), Vector3{0, 0, -1});
  EXPECT_EQ(c.GetUpVector(), (Vector3{0, 2, 0}));
  // The right vector is already available before any Update, and has unit length in spite of the
  // longer up.
  ExpectNear(c.GetRightVector(), Vector3{-1, 0, 0});
  c.Update();
  // A copy, as a reference would follow the matrix and make the comparison below pass whatever
  // happens.
  DREV::Matrix4 projection = c.GetProjection();
  c.SetProjection(1.0f, 2.0f, 0.5f, 50.0f);
  c.SetZoomLevel(4);
  EXPECT_EQ(c.GetProjection(), projection);
  EXPECT_EQ(c.FOV, 1.0f);
  EXPECT_EQ(c.ZoomLevel, 4.0f);
  // Only now do the stored values reach the matrix.
  c.UpdateMatrices();
  EXPECT_NEAR(c.GetProjection().m[1][1], 1 / std::tan(0.5f), 1e-5);
  // The depth offset is -near * far / (far - near), here -25 / 49.5, about -0.505.
  EXPECT_NEAR(c.GetProjection().m[3][2], -0.5f * 50.0f / 49.5f, 1e-5);
  // The rows depend on their order. The first sets 4:3, the next three have a zero or negative
  // side and must leave that ratio, and the last shows that a valid size still changes it.
  struct Size {
    float w, h, ratio;
  } sizes[] = {{800, 600, 800.0f / 600.0f},
               {800, 0, 800.0f / 600.0f},
               {0, 600, 800.0f / 600.0f},
               {-5, 10, 800.0f / 600.0f},
               {1920, 1080, 1920.0f / 1080.0f}};
  for (const Size& s : sizes) {
    c.SetAspectRatio(s.w, s.h);
    EXPECT_EQ(c.AspectRatio, s.ratio) << s.w << "x" << s.h;
  }
}
