// Model components drawn on OpenGL: the rigged walker's limbs where its pose puts them, a
// skinned draw that matches an unskinned one of the same pose, a shadow volume that darkens the
// ground beside a box and nowhere else, and a model of several parts that draws each of them.
#include <array>
#include <cmath>
#include <cstdlib>

#include <gtest/gtest.h>

#include "../support/SceneFixture.h"
#include "DREV/math/Quat.h"
#include "GraphicsGLFixture.h"
#include "graphics/effects/Sun.h"
#include "graphics/model/Mesh.h"
#include "graphics/render/Material.h"
#include "graphics/render/RenderQueue.h"
#include "graphics/render/ShaderMethod.h"

using namespace drevtest;
using DREV::Vector3;

namespace {

constexpr int kW = 160, kH = 120;
using Rgba = std::array<int, 4>;
const Rgba kBackground{128, 128, 128, 255};

int Difference(const Rgba& a, const Rgba& b) {
  int d = 0;
  for (int i = 0; i < 3; ++i) d = std::max(d, std::abs(a[size_t(i)] - b[size_t(i)]));
  return d;
}

class ModelGLTest : public GraphicsGLFixture {
 protected:
  ModelGLTest() : GraphicsGLFixture(kW, kH) {}
  void SetUp() override {
    GraphicsGLFixture::SetUp();
    if (HasFatalFailure()) return;
    DREV::CogManager::Instance().DestroyAll();
    RegisterComposition("ModelCog", DREV::COMP_MODEL, &DREV::ModelFactory::Instance());
    RegisterComposition("SkinCog", DREV::COMP_SKINMODEL, &DREV::SkinModelFactory::Instance());
    camera = std::make_unique<DREV::Camera>();
    camera->OnAttach();
    camera->UpVector = Vector3{0, 1, 0};
    drev->SetSceneUpdate([this](float, DREV::RenderQueue& q) {
      for (DREV::Positional* p : positionals) p->InView = true;
      if (extra) extra(q);
    });
  }
  void TearDown() override {
    DREV::CogManager::Instance().DestroyAll();
    camera.reset();
    GraphicsGLFixture::TearDown();
  }
  void LookFrom(const Vector3& eye) {
    camera->SetView(eye, Vector3{0, 0, -1}, camera->UpVector);
    camera->Update();
  }
  // A camera on a cog of its own, at eye looking towards a point.
  void LookAt(const Vector3& eye, const Vector3& target) {
    RegisterComposition("CameraCog", DREV::COMP_CAMERA, &DREV::CameraFactory::Instance());
    DREV::Cog* cog = DREV::CogManager::Instance().Create("CameraCog");
    auto* p = static_cast<DREV::Positional*>(cog->GetComponent(DREV::COMP_POSITIONAL));
    p->Position = eye;
    p->Orientation = DREV::Quat::FromDirection(target - eye);
    camera.reset();
    cogCamera = static_cast<DREV::Camera*>(cog->GetComponent(DREV::COMP_CAMERA));
    cogCamera->UpVector = Vector3{0, 1, 0};
    cogCamera->Update();
  }
  const DREV::Camera& Cam() const { return cogCamera ? *cogCamera : *camera; }
  template <class T>
  T* Make(const char* composition, uint32_t compID, const Vector3& at) {
    DREV::Cog* cog = DREV::CogManager::Instance().Create(composition);
    auto* p = static_cast<DREV::Positional*>(cog->GetComponent(DREV::COMP_POSITIONAL));
    p->Position = at;
    positionals.push_back(p);
    return static_cast<T*>(cog->GetComponent(compID));
  }
  DREV::Model* AddModel(const std::string& mesh, std::vector<std::string> materials, const Vector3& at, float scale = 1,
                        int shadow = 0) {
    auto* m = Make<DREV::Model>("ModelCog", DREV::COMP_MODEL, at);
    m->ModelFileName = mesh;
    m->Materials = std::move(materials);
    m->shader = "Basic";
    m->Scale = scale;
    m->ShadowType = shadow;
    m->LoadModel();
    return m;
  }
  DREV::SkinModel* AddWalker(const Vector3& at) {
    auto* m = Make<DREV::SkinModel>("SkinCog", DREV::COMP_SKINMODEL, at);
    m->FileMaterial = kWalkerMat;
    m->shader = "Skin";
    m->SetModel(kWalker);
    return m;
  }
  std::vector<uint8_t> Capture() {
    drev->Update();
    std::vector<uint8_t> px;
    plat::GfxDevice* d = drev->GetDevice();
    EXPECT_TRUE(d->ReadSurface(d->GetBackBuffer(), px));
    return px;
  }
  static Rgba At(const std::vector<uint8_t>& px, int x, int y) {
    x = std::clamp(x, 0, kW - 1);
    y = std::clamp(y, 0, kH - 1);
    const uint8_t* p = &px[(size_t(y) * kW + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
  // The pixel a world point lands on.
  std::array<int, 2> Project(const Vector3& p) const {
    const Vector3 ndc = DREV::TransformCoord(p, Cam().GetView() * Cam().GetProjection());
    return {int(std::lround((ndc.x + 1) * 0.5f * kW)), int(std::lround((1 - ndc.y) * 0.5f * kH))};
  }
  Rgba PixelOf(const std::vector<uint8_t>& px, const Vector3& p) const {
    auto xy = Project(p);
    return At(px, xy[0], xy[1]);
  }

  std::unique_ptr<DREV::Camera> camera;
  DREV::Camera* cogCamera = nullptr;
  std::vector<DREV::Positional*> positionals;
  std::function<void(DREV::RenderQueue&)> extra;
};

// The walker's mesh drawn as it lies in the file (its rest pose) through "Basic".
struct RestPoseDraw : DREV::Renderable {
  DREV::Mesh* mesh = nullptr;
  DREV::Matrix4 world;
  void BindGeometry(plat::GfxDevice& device, uint16_t, int, bool) override { mesh->Bind(device); }
  void Draw(plat::GfxDevice& device, float, DREV::ShaderMethod& m, DREV::RenderItem&) override {
    const float white[4] = {1, 1, 1, 1};
    m.SetColor(DREV::ShaderMethod::MODEL_COLOR, white);
    m.SetWorld(world);
    for (unsigned p = 0; p < m.GetPassCount(); ++p) {
      m.BeginPass(p);
      mesh->DrawSubMesh(device, 0);
      m.EndPass();
    }
  }
  void DrawShadow(plat::GfxDevice&, DREV::ShaderMethod&, DREV::RenderItem&) override {}
  void DrawBounds(plat::GfxDevice&, DREV::ShaderMethod&) override {}
};

}  // namespace

TEST_F(ModelGLTest, WalkerShowsItsLimbsWhereThePosePutsThem) {
  LookFrom(Vector3{0, 1.2f, 0});
  const Vector3 at{0, 0, -6};
  DREV::SkinModel* walker = AddWalker(at);
  ASSERT_TRUE(walker->CanSkin());
  walker->SetAnimation("Wave", false);
  // The right forearm's middle at rest, and raised: turned about the shoulder by the key.
  const Vector3 shoulder{0.4f, 1.9f, 0}, hanging{0.4f, 1.225f, 0};
  const float a = -0.8f * 3.14159265f;
  const Vector3 raised =
      shoulder + DREV::Quat::RotateVector(DREV::Quat{std::cos(a / 2), 0, 0, std::sin(a / 2)}, hanging - shoulder);
  const struct {
    float time;
    bool armUp;
  } keys[] = {{0.0f, false}, {1.0f, true}};
  for (const auto& k : keys) {
    walker->Animation.CurTime = k.time;
    const std::vector<uint8_t> px = Capture();
    const Rgba up = PixelOf(px, at + raised), down = PixelOf(px, at + hanging);
    EXPECT_EQ(Difference(up, kBackground) > 30, k.armUp) << "raised hand at " << k.time;
    EXPECT_EQ(Difference(down, kBackground) > 30, !k.armUp) << "hanging hand at " << k.time;
    // The body and the head do not move.
    EXPECT_GT(Difference(PixelOf(px, at + Vector3{0, 1.55f, 0.2f}), kBackground), 30);
    EXPECT_GT(Difference(PixelOf(px, at + Vector3{0, 2.2f, 0.25f}), kBackground), 30);
    // The orange of its material: more red than blue.
    EXPECT_GT(PixelOf(px, at + Vector3{0, 1.55f, 0.2f})[0], PixelOf(px, at + Vector3{0, 1.55f, 0.2f})[2] + 40);
  }
  EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(ModelGLTest, SkinnedAndUnskinnedDrawsOfTheRestPoseMatch) {
  LookFrom(Vector3{0, 1.2f, 0});
  const Vector3 at{0.3f, 0, -5};
  DREV::SkinModel* walker = AddWalker(at);
  walker->Animation.CurTime = 0;  // the first key of "Walk" is the rest pose
  const std::vector<uint8_t> skinned = Capture();
  walker->GetPositional()->Visible = false;
  RestPoseDraw rest;
  rest.mesh = walker->GetMesh();
  rest.world = DREV::Matrix4::FromRotationScaleTranslation(at, DREV::IdentityQuat, 1);
  const uint16_t basic = drev->GetShaderControl().GetMethod("Basic")->GetIndex();
  extra = [&](DREV::RenderQueue& q) {
    DREV::RenderItem* item = q.Allocate();
    item->method = basic;
    item->renderable = &rest;
    item->material = walker->GetMaterial();
    item->materialID = walker->GetMaterial()->GetID();
    item->meshID = rest.mesh->GetID();
    q.AddItem(item);
  };
  const std::vector<uint8_t> plain = Capture();
  ASSERT_EQ(skinned.size(), plain.size());
  int worst = 0, covered = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      worst = std::max(worst, Difference(At(skinned, x, y), At(plain, x, y)));
      covered += Difference(At(plain, x, y), kBackground) > 30;
    }
  EXPECT_LE(worst, 3);
  EXPECT_GT(covered, 300) << "the walker covers part of the frame";
  extra = nullptr;
}

TEST_F(ModelGLTest, ShadowVolumeDarkensTheGroundBesideTheBoxAndNowhereElse) {
  LookAt(Vector3{0, 8, -4}, Vector3{0, 0, -12});
  AddModel("Models/Plane.dmf", {kGreen}, Vector3{0, 0, -12}, 40);
  AddModel("Models/UnitCube.dmf", {kRed}, Vector3{0, 1, -12}, 2, DREV::Model::SHADOW_VOLUME);
  // The sun at midnight (its stream mode lets the time stand): light from -x, 36 degrees off the
  // vertical, so the shadow of the 2-high box reaches about 1.45 units to its +x side.
  drev->GetSun()->SetDayMode(DREV::Sun::STREAM);
  drev->GetSun()->SetTimeOfDay(3.14159265f);
  drev->Toggles.Shadows = false;
  const std::vector<uint8_t> lit = Capture();
  drev->Toggles.Shadows = true;
  const std::vector<uint8_t> shaded = Capture();
  const struct {
    const char* what;
    Vector3 ground;
    bool shadowed;
  } points[] = {
      {"+x of the box", {2.0f, 0, -12}, true},
      {"+x of the box, nearer", {2.2f, 0, -11.5f}, true},
      {"-x of the box, towards the light", {-2.0f, 0, -12}, false},
      {"in front of the box", {0, 0, -9}, false},
      {"far out on +x", {6, 0, -12}, false},
      {"behind", {2, 0, -16}, false},
      {"the box's lit top", {0, 2, -12}, false},
  };
  for (const auto& p : points) {
    const Rgba a = PixelOf(lit, p.ground), b = PixelOf(shaded, p.ground);
    if (p.shadowed) {
      EXPECT_LT(b[1], a[1] * 0.8) << p.what;
    } else {
      EXPECT_LE(Difference(a, b), 2) << p.what;
    }
  }
  EXPECT_GT(drev->Stats.ShadowTriangleCount, 0u);
  EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(ModelGLTest, SkinnedShadowVolumeFollowsThePose) {
  LookAt(Vector3{0, 8, -4}, Vector3{0, 0, -12});
  AddModel("Models/Plane.dmf", {kGreen}, Vector3{0, 0, -12}, 40);
  auto* walker = Make<DREV::SkinModel>("SkinCog", DREV::COMP_SKINMODEL, Vector3{0, 0, -12});
  walker->FileMaterial = kWalkerMat;
  walker->shader = "Skin";
  walker->ShadowType = 1;
  walker->SetModel(kWalker);
  walker->SetAnimation("Wave", false);
  ASSERT_TRUE(walker->GetMesh()->GetShadowGeometry());
  // The sun before noon at its lowest light, 36 degrees off the vertical towards -z (its stream
  // mode lets the time stand): each point's shadow lies tan 36 of its height towards the camera;
  // the raised hand's, out to the side of the head's, only appears while the arm is up.
  drev->GetSun()->SetDayMode(DREV::Sun::STREAM);
  drev->GetSun()->SetTimeOfDay(-0.62831855f);
  const float slant = std::tan(0.62831855f);
  const Vector3 shoulder{0.4f, 1.9f, 0}, hanging{0.4f, 1.225f, 0};
  const float a = -0.8f * 3.14159265f;
  const Vector3 raised =
      shoulder + DREV::Quat::RotateVector(DREV::Quat{std::cos(a / 2), 0, 0, std::sin(a / 2)}, hanging - shoulder);
  // Where a point's shadow falls on the ground, the walker standing at (0, 0, -12).
  auto shadowOf = [slant](const Vector3& p) { return Vector3{p.x, 0, p.z + p.y * slant - 12}; };
  ASSERT_GT(std::fabs(raised.x), 0.5f) << "the hand is raised out to the side";
  const struct {
    float time;
    bool armUp;
  } keys[] = {{0.0f, false}, {1.0f, true}};
  for (const auto& k : keys) {
    walker->Animation.CurTime = k.time;
    drev->Toggles.Shadows = false;
    const std::vector<uint8_t> lit = Capture();
    drev->Toggles.Shadows = true;
    const std::vector<uint8_t> shaded = Capture();
    const Vector3 chest = shadowOf(Vector3{0, 1.55f, 0}), hand = shadowOf(raised);
    EXPECT_LT(PixelOf(shaded, chest)[1], PixelOf(lit, chest)[1] * 0.8) << "the chest's shadow at " << k.time;
    const bool darker = PixelOf(shaded, hand)[1] < PixelOf(lit, hand)[1] * 0.8;
    EXPECT_EQ(darker, k.armUp) << "the raised hand's shadow at " << k.time;
    EXPECT_LE(Difference(PixelOf(lit, {6, 0, -12}), PixelOf(shaded, {6, 0, -12})), 2) << "the lit side";
  }
  EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(ModelGLTest, ModelOfSeveralPartsDrawsEveryPart) {
  LookFrom(Vector3{0, 1.5f, 0});
  const Vector3 at{0, 0, -9};
  AddModel(kBlocks, {kRed, kGreen, kBlue}, at);
  const std::vector<uint8_t> px = Capture();
  // Each block's front face at half its height, in its own material's colour.
  const struct {
    Vector3 point;
    int channel;
  } parts[] = {{{-1.5f, 0.5f, 0.5f}, 0}, {{0, 1.0f, 0.5f}, 1}, {{1.5f, 1.5f, 0.5f}, 2}};
  for (const auto& p : parts) {
    const Rgba c = PixelOf(px, at + p.point);
    for (int other = 0; other < 3; ++other)
      if (other != p.channel) { EXPECT_GT(c[size_t(p.channel)], c[size_t(other)] + 40) << "part " << p.channel; }
  }
  EXPECT_TRUE(reports.empty()) << reports.front();
}
