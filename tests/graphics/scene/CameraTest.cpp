// The camera: its matrices, culling planes, pick ray and the active camera.
#include <cmath>

#include "../support/GraphicsFixture.h"
#include "DREV/stream/XMLLoader.h"
#include "DREV/stream/XMLWriter.h"
#include "graphics/scene/Camera.h"
#include "graphics/scene/Frustum.h"
#include "graphics/scene/Light.h"

using namespace drevtest;
using DREV::Camera;
using DREV::Vector3;

namespace {

// Checks the camera's matrices, culling, pick rays, active state and stream form against numbers
// worked out by hand. LookFrom puts the eye at a point with the look along -z and +y up, so depth
// in the view is the distance travelled towards -z. It ends with Update, which builds the matrices
// and planes, so fields such as NearPlane have to be set before it is called.
void LookFrom(Camera& c, const Vector3& eye) {
  c.UpVector = Vector3{0, 1, 0};
  c.SetView(eye, Vector3{0, 0, -1}, c.UpVector);
  c.Update();
}

}  // namespace

TEST_F(GraphicsTest, CameraBasisAndMatricesAtIdentityOrientation) {
  Start();
  Camera c;
  LookFrom(c, Vector3{1, 2, 3});
  EXPECT_EQ(c.GetLookDirection(), (Vector3{0, 0, -1}));
  // The right vector is up cross look: (0, 1, 0) x (0, 0, -1) = (-1, 0, 0).
  EXPECT_EQ(c.GetRight(), (Vector3{-1, 0, 0}));
  EXPECT_EQ(c.GetUp(), (Vector3{0, 1, 0}));
  Vector3 p = DREV::TransformPoint(Vector3{1, 2, -7}, c.GetView());  // 10 in front of the eye
  EXPECT_NEAR(p.x, 0, 1e-5);
  EXPECT_NEAR(p.y, 0, 1e-5);
  EXPECT_NEAR(p.z, 10, 1e-5);
  const DREV::Matrix4& proj = c.GetProjection();
  // The vertical scale is the cotangent of half the field of view. The default of 0.7853982 gives
  // about 2.414, and dividing by the aspect ratio of 4 / 3 gives about 1.811 for x.
  float s = 1 / std::tan(c.FOV / 2);
  EXPECT_NEAR(proj.m[1][1], s, 1e-5);
  EXPECT_NEAR(proj.m[0][0], s / c.AspectRatio, 1e-5);
  // Depth is scaled by far / (far - near), with the default planes at 1 and 1000.
  EXPECT_NEAR(proj.m[2][2], 1000.0f / 999.0f, 1e-5);
  // This element carries the view depth into w, which the perspective division needs.
  EXPECT_EQ(proj.m[2][3], 1.0f);
  // The billboard matrix has no eye position in it, while the inverse view keeps the eye in its
  // last row.
  EXPECT_EQ(c.GetBillboard().m[3][0], 0.0f);
  EXPECT_NEAR(c.GetInverseView().m[3][2], 3.0f, 1e-5);
}

TEST_F(GraphicsTest, CullingPlanesUseTheNearPlaneAndFieldOfView) {
  Start();
  struct Case {
    float nearPlane;
    Vector3 center;
    float radius;
    bool culled;
  } cases[] = {{1, {0, 0, -0.5f}, 1, false}, {1, {0, 0, 2.5f}, 1, true},     {5, {0, 0, -3}, 1, true},
               {5, {0, 0, -5.5f}, 1, false}, {1, {0, 0, -1001.5f}, 1, true}, {1, {50, 0, -10}, 1, true},
               {1, {0, 50, -10}, 1, true},   {1, {0, 0, -100}, 1, false}};
  // A sphere is culled only when it lies wholly outside a plane. With near 1, a centre at depth
  // 0.5 is 0.5 short of the plane and its radius of 1 reaches across, so it stays. With near 5, a
  // centre at depth 3 is 2 short and goes. Depth 1001.5 is 1.5 beyond the far plane. At depth 10
  // the view reaches about 5.5 sideways and 4.1 up, so an offset of 50 is far outside.
  for (const Case& k : cases) {
    Camera c;
    // Set before LookFrom, whose Update builds the planes from it.
    c.NearPlane = k.nearPlane;
    LookFrom(c, Vector3{});
    EXPECT_EQ(c.IsSphereCulled(k.center.x, k.center.y, k.center.z, k.radius), k.culled)
        << k.center.x << " " << k.center.y << " " << k.center.z << " near " << k.nearPlane;
  }
  Camera c;
  LookFrom(c, Vector3{});
  // A box straddling the near plane is not outside it.
  EXPECT_FALSE(DREV::BoxOutsidePlane(c.GetPlanes()[Camera::PLANE_NEAR], Vector3{0, 0, -1}, Vector3{1, 1, 1}));
  EXPECT_TRUE(c.IsBoxCulled(Vector3{0, 0, 10}, Vector3{1, 1, 1}));
  EXPECT_FALSE(c.IsBoxCulled(Vector3{0, 0, -10}, Vector3{1, 1, 1}));
}

// No up vector (a camera made without its file) or one that is not a number: the world's up,
// logged once; an up along the look keeps the previous view.
TEST_F(GraphicsTest, MissingUpVectorFallsBackToTheWorldsUp) {
  Start();
  // Three ways to have no usable direction: no length, a component that is not a number, and a
  // length too small to normalise.
  const struct {
    const char* what;
    Vector3 up;
  } missing[] = {{"zero", Vector3{}}, {"not a number", Vector3{std::nanf(""), 0, 0}}, {"tiny", Vector3{0, 1e-9f, 0}}};
  for (const auto& k : missing) {
    SCOPED_TRACE(k.what);
    Camera c;
    c.UpVector = k.up;
    c.SetView(Vector3{9, 9, 9}, Vector3{0, 0, -1}, k.up);
    // Marks the last line logged so far, so that only newer ones are counted. back() needs the
    // console to hold a line already.
    const size_t before = DREV::Console::Instance().DisplayLines(DREV::Console::kDisplayLines).back().id;
    c.Update();
    // The first Update stored the world's up in UpVector, so the second finds a valid vector and
    // logs nothing.
    c.Update();
    EXPECT_EQ(c.UpVector, (Vector3{0, 1, 0}));
    EXPECT_EQ(c.GetUp(), (Vector3{0, 1, 0}));
    // A bad up vector that got into the basis would spread through the view as NaN or infinity.
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) ASSERT_TRUE(std::isfinite(c.GetView().m[i][j]));
    int logged = 0;
    for (const auto& l : DREV::Console::Instance().DisplayLines(DREV::Console::kDisplayLines))
      logged += l.id > before && l.message == "Camera: no up vector; the world's up (0, 1, 0) is used";
    EXPECT_EQ(logged, 1);
  }
  Camera c;
  LookFrom(c, Vector3{0, 0, 5});
  DREV::Matrix4 before = c.GetView();
  // Up and look are now parallel, so their cross product is zero and gives no right vector. Update
  // has to leave the old matrix whole.
  c.UpVector = DREV::ForwardAxis;
  c.Update();
  EXPECT_EQ(c.GetView(), before);
}

TEST_F(GraphicsTest, PickRayThroughTheCentreFollowsTheLook) {
  Start();
  Camera c;
  // Attaching makes this the active camera, which the call through drev below relies on, as it
  // names no camera.
  c.OnAttach();
  LookFrom(c, Vector3{0, 10, 0});
  DREV::Ray ray;
  // The middle of the screen has no sideways or vertical offset, so the ray is the look itself,
  // starting at the eye.
  ASSERT_TRUE(c.GetPickRay(drev->GetScreenWidth() / 2, drev->GetScreenHeight() / 2, ray));
  EXPECT_NEAR(ray.origin.y, 10, 1e-5);
  EXPECT_NEAR(ray.direction.x, 0, 1e-5);
  EXPECT_NEAR(ray.direction.y, 0, 1e-5);
  EXPECT_NEAR(ray.direction.z, -1, 1e-5);
  ASSERT_TRUE(drev->GetPickRay(0, 0, ray));  // top left: up and against the right direction
  EXPECT_GT(ray.direction.y, 0);
  EXPECT_LT(DREV::Dot(ray.direction, c.GetRight()), 0);
}

TEST_F(GraphicsTest, LastAttachedCameraIsActive) {
  Start();
  auto a = std::make_unique<Camera>();
  auto b = std::make_unique<Camera>();
  a->OnAttach();
  b->OnAttach();
  EXPECT_EQ(drev->GetActiveCamera(), b.get());
  EXPECT_FALSE(a->IsActive());
  EXPECT_TRUE(b->IsActive());
  // Destroying the active camera clears the pointer. It does not pass to a, although a is still
  // attached.
  b.reset();
  EXPECT_EQ(drev->GetActiveCamera(), nullptr);
  a.reset();
}

namespace {

// One function serves writer and loader, since both are streams and the component's Serialize
// works in either direction. EndElement is called only for an element that opened.
template <class C>
void SerializeComp(DREV::Stream& s, C& c) {
  if (s.StartElement("comp", nullptr, false, DREV::TYPE_COMP, &c)) {
    c.Serialize(s);
    s.EndElement("comp", false);
  }
}

}  // namespace

TEST_F(GraphicsTest, CameraAndLightFieldsRoundTripThroughTheirFiles) {
  Camera c;
  c.UpVector = Vector3{0, 1, 0.5f};
  c.NearPlane = 2;
  c.FarPlane = 500;
  c.FOV = 1.25f;
  c.ZoomLevel = 3;
  DREV::Light l;
  l.LightType = "Spot";
  l.Range = 40;
  l.Direction = Vector3{0, -1, 0};
  l.Diffuse = DREV::Color{1, 0.5f, 0, 1};
  {
    DREV::XMLWriter w(config.File("camera.xml"));
    SerializeComp(w, c);
    SerializeComp(w, l);
    // Closed before the file is read back below.
    w.Close();
  }
  const std::string text = drevtest::ReadFile(config.File("camera.xml"));
  // The text is checked as well, because a round trip alone would pass if writer and loader shared
  // the same wrong name or number.
  EXPECT_NE(text.find("<comp name=\"Camera\" CompID=\"5\">"), std::string::npos) << text;
  EXPECT_NE(text.find("<comp name=\"Light\" CompID=\"10\">"), std::string::npos) << text;
  Camera back;
  DREV::Light lightBack;
  DREV::XMLLoader r(config.File("camera.xml"));
  // The components are read in the order in which they were written.
  SerializeComp(r, back);
  SerializeComp(r, lightBack);
  r.Close();
  EXPECT_EQ(back.UpVector, c.UpVector);
  EXPECT_EQ(back.NearPlane, 2.0f);
  EXPECT_EQ(back.FarPlane, 500.0f);
  EXPECT_EQ(back.FOV, 1.25f);
  EXPECT_EQ(back.ZoomLevel, 3.0f);
  EXPECT_EQ(lightBack.LightType, "Spot");
  EXPECT_EQ(lightBack.Range, 40.0f);
  EXPECT_EQ(lightBack.Direction, l.Direction);
  EXPECT_EQ(lightBack.Diffuse, l.Diffuse);
  // Specular and Active were never changed, so they show that defaults survive the trip too.
  EXPECT_EQ(lightBack.Specular, (DREV::Color{1, 1, 1, 1}));
  EXPECT_TRUE(lightBack.Active);
  EXPECT_TRUE(reports.empty()) << reports.front();
}
