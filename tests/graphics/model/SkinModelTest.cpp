// The SkinModel component on the recording device: one file for mesh, skeleton and animations,
// the bone palette it uploads (size and order), submission without a frustum test, shadows,
// skeletons that do not fit, skeletons per model, and its place in the scene's list.
#include <cmath>
#include <filesystem>

#include "../support/SceneFixture.h"
#include "DREV/math/Quat.h"
#include "graphics/model/Mesh.h"
#include "graphics/model/Skeleton.h"
#include "graphics/render/RenderQueue.h"
#include "graphics/render/ShaderMethod.h"
#include "tools/DmfWriter.h"
#include "tools/ModelShapes.h"

using namespace drevtest;
using DREV::Matrix4;
using DREV::SkinModel;
using DREV::Vector3;

namespace {

constexpr float kPi = 3.14159265f;

// The "Bones" array of a method's effect as matrices.
std::vector<Matrix4> UploadedBones(DREV::ShaderMethod& m) {
  std::vector<Matrix4> out;
  plat::Effect* fx = m.GetEffect();
  const plat::ParamValue* v = fx->GetValue(fx->GetParameterByName("Bones"));
  // With no uploaded value the list comes back empty, so callers assert its size before they index
  // into it.
  if (!v) return out;
  // One matrix takes sixteen floats. The bound i + 16 <= size leaves out an incomplete tail: 40
  // floats give two matrices and the last 8 are dropped, so the copy does not read past the data.
  for (size_t i = 0; i + 16 <= v->data.size(); i += 16) {
    Matrix4 b;
    std::memcpy(b.m, &v->data[i], sizeof b.m);
    out.push_back(b);
  }
  return out;
}

// Compares one component at a time within 1e-4, because the expected points come from float sines
// and cosines and need not match to the last bit.
void ExpectNear(const Vector3& a, const Vector3& b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-4) << what;
  EXPECT_NEAR(a.y, b.y, 1e-4) << what;
  EXPECT_NEAR(a.z, b.z, 1e-4) << what;
}

// A skinned box whose vertices follow bone `bone`, with a skeleton of `bones` bones in a chain
// (bind matrices the identity).
std::string SaveSkinnedBox(const TempDir& dir, const std::string& name, uint8_t bone, uint32_t bones) {
  drevtools::Shape s;
  drevtools::AddBox(s, {0, 1, 0}, {0.5f, 0.5f, 0.5f}, bone);
  drevtools::DmfWriter w;
  // These bounds belong to the box added above: centred on (0, 1, 0) and reaching 0.5 each way,
  // its y runs from 1 - 0.5 = 0.5 to 1 + 0.5 = 1.5. Change both together.
  const float mn[3] = {-0.5f, 0.5f, -0.5f}, mx[3] = {0.5f, 1.5f, 0.5f};
  w.Mesh(1.6f, mn, mx, drevtools::kDmfSkinned, {drevtools::ToSubMesh(s, 0, 0xFFFFFFFFu, true)});
  std::vector<drevtools::DmfBone> chain(bones);
  // Starts at 1, so bone 0 keeps its default parent and is the root. With three bones the parents
  // are 1 -> 0 and 2 -> 1, each parent standing before its child.
  for (uint32_t i = 1; i < bones; ++i) chain[i].parent = i - 1;
  w.Skeleton(chain);
  // An EXPECT and not an ASSERT, since gtest's fatal checks return without a value and do not
  // compile in a function that returns a string.
  EXPECT_TRUE(w.Save(dir.File(name)));
  return dir.File(name);
}

}  // namespace

TEST_F(SceneTest, SkinModelTakesMeshSkeletonAndAnimationsFromOneFile) {
  SkinModel* m = AddSkin(kWalker, kWalkerMat, "Skin", Vector3{0, 0, -10});
  // Fatal, because the lines below go through all three pointers.
  ASSERT_TRUE(m && m->GetMesh() && m->GetSkeleton());
  EXPECT_EQ(m->MeshFileName, kWalker);
  EXPECT_EQ(m->SkelFileName, kWalker);
  EXPECT_EQ(m->Animation.FileAnimations, (std::vector<std::string>{kWalker}));
  EXPECT_TRUE(m->CanSkin());
  // The palette test below builds on this count: bones 0 to 10 are the walker's, and slot 11 is
  // the first that its draw must leave alone.
  EXPECT_EQ(m->GetBoneCount(), 11u);
  EXPECT_EQ(m->Animation.Matrices.size(), 11u);
  EXPECT_EQ(m->Animation.GetCurrentAnimationName(), "Walk");
  EXPECT_TRUE(m->Animation.LoopAnimation);
  EXPECT_LT(m->Animation.GetAnimationLength("Walk"), m->Animation.GetAnimationLength("Wave"));
  EXPECT_FLOAT_EQ(PositionalOf(*m).GetRadius(), m->GetMesh()->Radius);
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(reports.empty()) << reports.front();
}

// Every slot is first filled with a marker, the model is posed at a known time and drawn, and the
// array is read back from the effect. Slots 0 to 10 must then hold the walker's bones in bone
// order, and the rest must still hold the marker.
TEST_F(SceneTest, SkinnedDrawUploadsOnePaletteEntryPerBoneInBoneOrder) {
  SkinModel* m = AddSkin(kWalker, kWalkerMat, "Skin", Vector3{0, 0, -10});
  DREV::ShaderMethod& skin = *drev->GetShaderControl().GetMethod("Skin");
  // A marker in every slot shows which ones the draw writes.
  Matrix4 marker = Matrix4::FromScaleTranslation(Vector3{7, 7, 7}, Vector3{});
  std::vector<Matrix4> markers(SkinModel::kPaletteSize, marker);
  // Has to come before the frame: the draw overwrites the markers in the slots it uses, and those
  // left over show how far it wrote.
  skin.SetBones(markers.data(), SkinModel::kPaletteSize);
  // Halfway through "Wave" the right arm (bones 5 and 6) is raised about the shoulder.
  m->SetAnimation("Wave", true);
  m->Animation.CurTime = 1.0f;
  Frame();
  // Checked before the palette, since without a draw the array would hold markers alone and the
  // bone checks would fail for a misleading reason.
  ASSERT_TRUE(PositionalOf(*m).Drawn);
  EXPECT_EQ(Count(Section("Objects"), "DrawIndexedPrimitive"), 1);
  const std::vector<Matrix4> bones = UploadedBones(skin);
  ASSERT_EQ(bones.size(), SkinModel::kPaletteSize);
  for (size_t i = 11; i < bones.size(); ++i) EXPECT_EQ(bones[i], marker) << "slot " << i << " is not the walker's";
  const Vector3 shoulder{0.4f, 1.9f, 0}, elbow{0.4f, 1.45f, 0};
  // This is -144 degrees about z. The elbow hangs 0.45 below the shoulder, and -0.45 * cos(-144
  // degrees) is about +0.364, so the raised elbow ends at a height of about 1.9 + 0.364 = 2.264.
  const float a = -0.8f * kPi;
  // A unit quaternion with w first, which is why the sine and cosine are of half the angle.
  const DREV::Quat turn{std::cos(a / 2), 0, 0, std::sin(a / 2)};
  const Vector3 raisedElbow = shoulder + DREV::Quat::RotateVector(turn, elbow - shoulder);
  // The centre of a rotation is the one point in its plane that stays put. A palette matrix that
  // turned about the origin instead of the joint would move the shoulder and fail here.
  ExpectNear(DREV::TransformPoint(shoulder, bones[5]), shoulder, "the shoulder stays");
  ExpectNear(DREV::TransformPoint(elbow, bones[5]), raisedElbow, "upper arm");
  // The elbow is sent through both bones and must land in the same place, or the arm would come
  // apart at the joint.
  ExpectNear(DREV::TransformPoint(elbow, bones[6]), raisedElbow, "forearm follows its parent");
  // The nine bones outside the arm must leave this point where it was. It lies off all three axes,
  // so a turn about any one of them would move it.
  for (size_t i : {0u, 1u, 2u, 3u, 4u, 7u, 8u, 9u, 10u})
    ExpectNear(DREV::TransformPoint(Vector3{0.1f, 1.0f, 0.2f}, bones[i]), Vector3{0.1f, 1.0f, 0.2f}, "at rest");
  // The world matrix places the posed model at its cog.
  EXPECT_EQ(m->GetWorldMatrix(), Matrix4::FromRotationScaleTranslation(Vector3{0, 0, -10}, DREV::IdentityQuat, 1));
}

TEST_F(SceneTest, SkinModelIsSubmittedWheneverItsCellIsSeenWithoutAFrustumTest) {
  const struct {
    const char* what;
    Vector3 at;
    bool visible, inView, drawn;
  } cases[] = {
      {"in front", {0, 0, -10}, true, true, true},
      {"behind the camera", {0, 0, 50}, true, true, true},
      {"hidden", {0, 0, -10}, false, true, false},
      {"cell not seen", {0, 0, -10}, true, false, false},
  };
  DREV::RenderQueue& q = *drev->GetRenderQueue();
  for (const auto& c : cases) {
    SkinModel* m = AddSkin(kWalker, kWalkerMat, "Skin", c.at);
    DREV::Positional& p = PositionalOf(*m);
    // Both flags are written by hand and Update is called directly, so each row tests just this
    // pair. The position is there to show that it makes no difference: the model behind the camera
    // is submitted too.
    p.Visible = c.visible;
    p.InView = c.inView;
    // Empties the queue so that the count below is this case's model alone, and not those of
    // earlier cases.
    q.Clear();
    EXPECT_EQ(m->Update(0, q), c.drawn) << c.what;
    EXPECT_EQ(q.DrawList().size(), c.drawn ? 1u : 0u) << c.what;
    if (c.drawn) {
      const DREV::RenderItem& item = *q.DrawList()[0];
      // The key is 0 at z = -10 and at z = 50 alike, so it does not depend on the distance.
      EXPECT_EQ(item.depthKey, 0) << "no depth key for skinned models";
      EXPECT_EQ(item.material, m->GetMaterial());
      EXPECT_EQ(item.meshID, m->GetMesh()->GetID());
    }
    p.Visible = false;
  }
}

TEST_F(SceneTest, SkinModelShadowsUseTheSkinnedVolumeOrABlob) {
  // The two models differ in the last argument and in place: 1 gives the shadow volume method, 2
  // the flat quad.
  SkinModel* volume = AddSkin(kWalker, kWalkerMat, "Skin", Vector3{0, 0, -10}, 1);
  SkinModel* blob = AddSkin(kWalker, kWalkerMat, "Skin", Vector3{3, 0, -10}, 2);
  EXPECT_EQ(volume->GetShadowMethod(), drev->GetShaderControl().GetMethod("SkinShadow"));
  EXPECT_EQ(blob->GetShadowMethod(), drev->GetShaderControl().GetMethod("Quad"));
  Frame();
  EXPECT_FALSE(volume->IsFar());
  const auto& shadows = drev->GetRenderQueue()->ShadowList();
  ASSERT_EQ(shadows.size(), 2u);
  int volumes = 0, blobs = 0;
  for (const DREV::RenderItem* s : shadows) {
    // The item refers to its owner through the Renderable base, so the model is converted to that
    // base before the pointers are compared. The shadows are counted and not taken by index, which
    // leaves their order in the list open.
    if (s->renderable == static_cast<DREV::Renderable*>(volume)) {
      ++volumes;
      EXPECT_EQ(s->meshID, volume->GetMesh()->GetID());
    } else {
      ++blobs;
      EXPECT_NE(s->meshID, blob->GetMesh()->GetID()) << "the blob's own quad";
    }
  }
  EXPECT_EQ(volumes, 1);
  EXPECT_EQ(blobs, 1);
  EXPECT_EQ(Count(Section("Shadows"), "DrawIndexedPrimitive"), 2);
}

TEST_F(SceneTest, SkeletonsThatDoNotFitThePaletteOrTheSkinAreReported) {
  TempDir dir;
  const struct {
    const char* what;
    uint8_t bone;
    uint32_t bones;
    bool skinned;
    const char* message;
  } cases[] = {
      {"31 bones", 0, 31, true, "only the first 30 are skinned"},
      {"too few bones for the skin", 3, 2, false, "the skin names bone 3"},
      {"30 bones", 29, 30, true, nullptr},
  };
  for (const auto& c : cases) {
    // Both numbers go into the name, as in "31-0.dmf" and "2-3.dmf", so every case has a file of
    // its own. Models that name the same file share one mesh, and a repeated name could bring back
    // an earlier box.
    const std::string file =
        SaveSkinnedBox(dir, std::to_string(c.bones) + "-" + std::to_string(c.bone) + ".dmf", c.bone, c.bones);
    SkinModel* m = AddSkin(file, kWalkerMat, "Skin", Vector3{0, 0, -10});
    // Too many bones still skins, while too few does not: vertices that follow bone 3 have no
    // matrix in a skeleton of bones 0 and 1. The last case is the exact limit, with bone 29 the
    // highest of 30.
    EXPECT_EQ(m->CanSkin(), c.skinned) << c.what;
    if (c.message) { EXPECT_TRUE(Logged(c.message)) << c.what; }
    DREV::RenderQueue& q = *drev->GetRenderQueue();
    q.Clear();
    PositionalOf(*m).InView = true;
    EXPECT_EQ(m->Update(0, q), c.skinned) << c.what;
    PositionalOf(*m).Visible = false;
  }
  // The palette belongs to the class and not to one model, and the skeleton of 31 bones must not
  // have made it grow.
  EXPECT_EQ(SkinModel::BonePalette().size(), SkinModel::kPaletteSize);
}

TEST_F(SceneTest, SkinModelsSharingAMeshKeepTheirOwnSkeletons) {
  TempDir dir;
  // Eleven bones, as many as the walker has, so this skeleton has a bone for each one the walker's
  // skin can name.
  const std::string other = SaveSkinnedBox(dir, "eleven.dmf", 0, 11);
  SkinModel* a = AddSkin(kWalker, kWalkerMat, "Skin", Vector3{0, 0, -10});
  DREV::Skeleton* walkerBones = a->GetSkeleton();
  DREV::Cog* cog = MakeCog("SkinCog", Vector3{2, 0, -10});
  auto* b = static_cast<SkinModel*>(cog->GetComponent(DREV::COMP_SKINMODEL));
  // Set by hand because AddSkin takes a single model file, while here mesh and skeleton come from
  // different ones. The fields have to be filled before LoadModel, which works from them.
  b->MeshFileName = kWalker;
  b->SkelFileName = other;
  b->FileMaterial = kWalkerMat;
  b->shader = "Skin";
  b->LoadModel();
  EXPECT_EQ(a->GetMesh(), b->GetMesh()) << "one mesh";
  EXPECT_NE(b->GetSkeleton(), walkerBones);
  EXPECT_EQ(a->GetSkeleton(), walkerBones) << "the later load does not replace the earlier skeleton";
  ASSERT_NE(walkerBones->BoneTable[6], nullptr);
  EXPECT_EQ(walkerBones->BoneTable[6]->ParentIndex, 5);
}

TEST_F(SceneTest, DestroyedSkinModelsLeaveTheOthersInOrder) {
  std::vector<SkinModel*> models;
  for (int i = 0; i < 4; ++i) models.push_back(AddSkin(kWalker, kWalkerMat, "Skin", Vector3{float(i), 0, -10}));
  DREV::SceneManager& scene = drev->GetScene();
  ASSERT_EQ(scene.SkinModels().size(), 4u);
  // Destroy only queues the cog; it goes, and its model leaves the scene's list, when
  // DestroyQueued runs.
  models[1]->GetOwner()->Destroy();
  DREV::CogManager::Instance().DestroyQueued();
  // The fixture's own list has an entry for the destroyed model too, which must not be followed
  // any more.
  positionals.erase(positionals.begin() + 1);
  // The order of the remaining models is kept. Filling the gap with the last one would give 0, 3,
  // 2 and fail.
  const std::vector<DREV::SceneObject*> expected = {models[0], models[2], models[3]};
  EXPECT_EQ(scene.SkinModels(), expected);
  EXPECT_EQ(scene.Renderables().size(), 3u);
}

TEST_F(SceneTest, DirectDrawPosesIntoTheModelsOwnMatrices) {
  SkinModel* m = AddSkin(kWalker, kWalkerMat, "Skin", Vector3{0, 0, -10});
  m->SetAnimation("Wave", true);
  m->Animation.CurTime = 1.0f;
  // Drops the calls made while loading, so the count below is that of DrawDirect alone.
  Device().ClearCalls();
  m->DrawDirect(*drev->GetDevice(), Vector3{0, 0, -5});
  EXPECT_EQ(Device().CountCalls("DrawIndexedPrimitive"), 1);
  const std::vector<Matrix4> bones = UploadedBones(*drev->GetShaderControl().GetMethod("Skin"));
  ASSERT_GE(bones.size(), 11u);
  EXPECT_EQ(bones[6], m->Animation.Matrices[6]);
  // Without this, the equality above would also hold if neither side had been posed.
  EXPECT_NE(bones[6], Matrix4{});
}

TEST_F(SceneTest, BadSkinModelFilesAreReportedByNameAndDrawNothing) {
  const struct {
    const char* what;
    std::string mesh, skeleton, material;
    const char* message;
  } cases[] = {
      {"missing mesh", "Models/NoSuchWalker.dmf", kWalker, kWalkerMat, "Models/NoSuchWalker.dmf: no such file"},
      {"missing skeleton", kWalker, "Models/NoSuchBones.dmf", kWalkerMat, "no skeleton file Models/NoSuchBones.dmf"},
      {"missing material", kWalker, kWalker, "Materials/NoSuch.xml", "no material file Materials/NoSuch.xml"},
      {"not a skinned mesh", kBlocks, kWalker, kWalkerMat, "not a skinned mesh"},
  };
  // Three rows name a file that does not exist, and the last a mesh that exists but carries no
  // skin. In each row the other files are good, so the logged message can only come from the one
  // at fault.
  for (const auto& c : cases) {
    DREV::Cog* cog = MakeCog("SkinCog", Vector3{0, 0, -10});
    auto* m = static_cast<SkinModel*>(cog->GetComponent(DREV::COMP_SKINMODEL));
    m->MeshFileName = c.mesh;
    m->SkelFileName = c.skeleton;
    m->FileMaterial = c.material;
    m->shader = "Skin";
    m->LoadModel();
    EXPECT_TRUE(Logged(c.message)) << c.what;
    DREV::RenderQueue& q = *drev->GetRenderQueue();
    q.Clear();
    PositionalOf(*m).InView = true;
    EXPECT_FALSE(m->Update(0, q)) << c.what;
    PositionalOf(*m).Visible = false;
  }
  // Bad files belong in the log; the list of reports must stay empty.
  EXPECT_TRUE(reports.empty()) << reports.front();
}
