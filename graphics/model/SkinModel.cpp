/*
 * Loads a skinned mesh with its skeleton, material, shader methods and animations, then animates
 * and draws it. Attaching loads the assets and joins the scene; each update advances the animation
 * and, when the model can be drawn, queues an item that points back to it, with a second one for
 * its shadow. Drawing poses the bones into the animation object's matrices, copies them into a
 * palette shared between models and uploads that to the shader. Asset references are counted, so a
 * reload releases the old ones first.
 */
#include "graphics/model/SkinModel.h"

#include <algorithm>

#include "DREV/base/Files.h"
#include "DREV/base/Log.h"
#include "DREV/cog/Archetype.h"
#include "DREV/cog/BoundComponentMethod.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/Positional.h"
#include "DREV/stream/Serialization.h"
#include "graphics/model/DMLoader.h"
#include "graphics/model/Mesh.h"
#include "graphics/model/ModelContext.h"
#include "graphics/model/ModelFields.h"
#include "graphics/model/Skeleton.h"
#include "graphics/render/Material.h"
#include "graphics/render/RenderContext.h"
#include "graphics/render/RenderQueue.h"
#include "graphics/render/ShaderMethod.h"
#include "graphics/scene/Camera.h"
#include "graphics/scene/SceneManager.h"

namespace DREV {

namespace {

const char* const kBlobMesh = "Models/Plane.dmf";

void LogSkin(const std::string& file, const std::string& why) { Log("SkinModel " + file + ": " + why, LOG_ERROR); }

ShaderMethod* FindMethod(const std::string& name) {
  RenderContext* r = RenderContext::Current();
  return r ? r->GetShaderControl().GetMethod(name) : nullptr;
}

bool AnimationsOn() {
  // With no render context animations count as stopped, and the last pose is kept.
  const RenderContext* r = RenderContext::Current();
  return r && r->Toggles.ProcessAnimations;
}

}  // namespace

std::vector<Matrix4>& SkinModel::BonePalette() {
  // Sized once at first use, so PosePalette can copy up to kPaletteSize matrices in without
  // growing it.
  static std::vector<Matrix4> palette(kPaletteSize);
  return palette;
}

SkinModel::SkinModel() = default;

SkinModel::~SkinModel() {
  // The scene was given this object's pointer, so it has to be taken out before the memory goes. A
  // model that never joined skips this.
  if (mInScene) {
    if (ModelContext* g = ModelContext::Current()) g->RemoveFromScene(this);
  }
  DropAssets();
}

void SkinModel::DropAssets() {
  if (mMaterial) mMaterial->Release();
  if (mMesh) mMesh->Release();
  if (mBlobMesh) mBlobMesh->Release();
  if (mSkeleton) mSkeleton->Release();
  // Nulling the pointers lets this run on every reload and again in the destructor without
  // releasing anything twice.
  mMaterial = nullptr;
  mMesh = mBlobMesh = nullptr;
  mSkeleton = nullptr;
}

void SkinModel::Serialize(Stream& s) {
  Component::Serialize(s);
  SerializeTextLeaf(s, "file", 1, "MeshFileName", MeshFileName);
  SerializeTextLeaf(s, "file", 1, "SkelFileName", SkelFileName);
  SerializeEnumInt(s, "ShadowType", "ShadowType", ShadowType);
  SerializeField(s, "ModelColor", ModelColor);
  SerializeEnumInt(s, "SkinType", "SkinType", SkinType);
  SerializeLeaf(s, "LODLimit", LODLimit);
  SerializeRangedReal(s, "Scale", Scale, 0.1f, 10.0f, 0.1f);
  SerializeShaderName(s, shader);
  SerializeTextLeaf(s, "file", 1, "FileMaterial", FileMaterial);
  SerializeAnimationFields(s, Animation);
}

void SkinModel::OnAttach() {
  // The model joins the scene even when loading fails; Update then queues nothing, because
  // mSkinnable and mMethod were reset.
  LoadModel();
  if (ModelContext* g = ModelContext::Current()) {
    g->AddToScene(this);
    mInScene = true;
  }
}

void SkinModel::LoadModel() {
  ModelContext* g = ModelContext::Current();
  // Dropped ahead of the early returns below, so a failed reload keeps no mesh, skeleton or method
  // from the old file.
  DropAssets();
  mSkinnable = false;
  mBoneCount = 0;
  mMethod = mShadowMethod = nullptr;
  // A model not yet given a file (one that "SetModel" will name) has nothing to load.
  if (!g || MeshFileName.empty()) return;
  // Files that are not there are reported here, by name: the cog then draws nothing.
  if (!Exists(MeshFileName)) {
    LogSkin(MeshFileName, "no such file; nothing is drawn");
    return;
  }
  mMesh = g->GetMeshes().Get(MeshFileName);
  if (!mMesh->GetGeometry())
    LogSkin(MeshFileName, "the mesh has nothing to draw");
  else if (!mMesh->Skinned)
    LogSkin(MeshFileName, "not a skinned mesh");
  // Each model holds the skeleton it names, so models sharing a mesh may use different ones.
  if (!Exists(SkelFileName))
    LogSkin(MeshFileName, "no skeleton file " + SkelFileName);
  else
    mSkeleton = g->GetSkeletons().Get(SkelFileName, DMLoader::CreateSkeleton);
  if (mSkeleton) mBoneCount = mSkeleton->BoneCount;
  // A missing skeleton file ends up here too, since the count was set to zero above.
  if (mBoneCount == 0) {
    LogSkin(MeshFileName, "skeleton " + SkelFileName + " has no bones");
  } else if (mMesh->MaxBoneIndex >= 0 && uint32_t(mMesh->MaxBoneIndex) >= mBoneCount) {
    // Bone indices start at 0, so a skin whose highest index is 21 needs 22 bones. With only 21 it
    // ends here, mSkinnable stays false and the model is not drawn.
    LogSkin(MeshFileName, "the skin names bone " + std::to_string(mMesh->MaxBoneIndex) + ", skeleton " + SkelFileName +
                              " has " + std::to_string(mBoneCount));
  } else {
    mSkinnable = mMesh->Skinned && mMesh->GetGeometry();
    // A larger skeleton is still accepted: with 40 bones the animation object gets 40 matrices,
    // but only 0 to 29 reach the shader.
    if (mBoneCount > kPaletteSize)
      LogSkin(MeshFileName, "skeleton " + SkelFileName + " has " + std::to_string(mBoneCount) +
                                " bones; only the first 30 are skinned");
    // A missing bind matrix is reported once per load and does not clear mSkinnable.
    for (const Bone* b : mSkeleton->BoneTable)
      if (b && !b->BindMatrix) {
        LogSkin(MeshFileName, "skeleton " + SkelFileName + " has bones without bind matrices");
        break;
      }
  }

  // Type 1 uses the mesh's own shadow volume, type 2 a blob mesh placed at ground height. Other
  // values leave mShadowMethod null, so Update queues no shadow.
  if (ShadowType == 1) {
    mMesh->BuildShadowVolume();
    mShadowMethod = FindMethod("SkinShadow");
  } else if (ShadowType == 2) {
    mBlobMesh = g->GetMeshes().Get(kBlobMesh);
    mShadowMethod = FindMethod("Quad");
  }

  mRadius = mMesh->Radius;
  // One matrix and one key per bone; assigning also discards the pose and keys left from a
  // skeleton loaded before.
  Animation.Matrices.assign(mBoneCount, Matrix4{});
  Animation.CurrentKeys.assign(mBoneCount, 0u);
  Animation.SetOwner(mOwner);
  // A missing method or material is only reported here; Update queues nothing while either pointer
  // is null.
  mMethod = FindMethod(shader);
  if (!mMethod) LogSkin(MeshFileName, "no shader method \"" + shader + "\"");
  if (Exists(FileMaterial))
    mMaterial = g->GetMaterials().Get(FileMaterial);
  else
    LogSkin(MeshFileName, "no material file " + FileMaterial);
  UpdateBounds();
  Animation.LoadFileAnimations();
  if (Animation.GetAnimationCount() > 0) Animation.SetAnimationByIndex(0, true);
}

void SkinModel::SetModel(std::string name) {
  // LoadModel works from the fields, so the names must be in place before it runs. The shader and
  // material names are kept and looked up again.
  MeshFileName = SkelFileName = name;
  Animation.Clear();
  Animation.FileAnimations = {name};
  Animation.CurTime = 0;
  LoadModel();
}

void SkinModel::SetMaterial(const std::string& name) {
  ModelContext* g = ModelContext::Current();
  if (mMaterial) mMaterial->Release();
  // FileMaterial is not changed, so the next LoadModel returns to the material named there.
  mMaterial = g ? g->GetMaterials().Get(name) : nullptr;
}

void SkinModel::UpdateBounds() {
  if (!mMesh || !mPositional) return;
  // The bounds are the mesh's own times Scale: radius 2 at Scale 1.5 gives 3. UpdateTree comes
  // last, once sphere and box both hold their new values.
  mPositional->SetLocalSphereCenter(Vector3{});
  mPositional->SetRadius(mMesh->Radius * Scale);
  mPositional->SetLocalBox(BoundingBox{mMesh->BoxMin * Scale, mMesh->BoxMax * Scale});
  mPositional->UpdateTree();
}

bool SkinModel::Update(float dt, RenderQueue& queue) {
  // Runs ahead of the visibility checks, so the animation of a hidden or off-screen model keeps
  // advancing.
  Animation.Advance(dt);
  RenderContext* g = RenderContext::Current();
  if (!mPositional) return false;
  Positional& p = *mPositional;
  if (!g || !mSkinnable || !mMethod || !mMaterial || !p.Visible || !p.InView) {
    p.Drawn = false;
    return false;
  }
  // No mesh has a far version, so the far flag stays clear.
  mFar = false;
  // Each submission uses up InView; it has to be set again before a later Update will queue the
  // model.
  p.InView = false;
  p.Drawn = true;

  RenderItem* item = queue.Allocate();
  item->depthKey = 0;
  item->method = mMethod->GetIndex();
  item->materialID = mMaterial->GetID();
  item->meshID = mMesh->GetID();
  item->stage = mMethod->GetStage();
  item->renderable = this;
  item->material = mMaterial;
  queue.AddItem(item);

  // Type 2 also needs the blob mesh because its ID is read below. Type 1 needs no such test, since
  // mSkinnable is true only with a mesh loaded.
  if ((ShadowType == 1 || (ShadowType == 2 && mBlobMesh)) && mShadowMethod) {
    RenderItem* shadow = queue.Allocate();
    shadow->materialID = 0;
    shadow->method = mShadowMethod->GetIndex();
    shadow->material = nullptr;
    shadow->meshID = ShadowType == 1 ? mMesh->GetID() : mBlobMesh->GetID();
    shadow->renderable = this;
    queue.AddShadowItem(shadow);
  }
  return true;
}

uint32_t SkinModel::PosePalette() {
  if (!mSkeleton) return 0;
  // The model keeps its own pose, so with animations stopped it still draws its last one
  // rather than whichever model filled the shared palette last.
  if (AnimationsOn()) Skeleton::PoseSkinnedRoots(mSkeleton->Roots, Matrix4{}, Animation.Matrices, Animation);
  std::vector<Matrix4>& palette = BonePalette();
  // The smallest of the three limits keeps the copy inside both vectors: 45 bones give 30, 12
  // bones give 12.
  const uint32_t count = std::min<uint32_t>({mBoneCount, kPaletteSize, uint32_t(Animation.Matrices.size())});
  std::copy(Animation.Matrices.begin(), Animation.Matrices.begin() + count, palette.begin());
  return count;
}

// Sends whatever the shared palette holds at this moment, so the same model's PosePalette must run
// before it with no other skinned draw between.
void SkinModel::UploadPalette(ShaderMethod& method, uint32_t count) { method.SetBones(BonePalette().data(), count); }

bool SkinModel::HitTest(const Ray& ray) const {
  if (!mPositional) return false;
  // Tests the ray's line against a sphere of radius 5 (25 is its square) around the owner, by the
  // sign of a quadratic's discriminant. With d = (0,0,1) and o = (3,0,-10), b is -20 and the
  // result is 400 - 4 * 84 = 64, a hit; with x = 6 it is 400 - 4 * 111 = -44, a miss.
  const Vector3 d = ray.direction, o = ray.origin - mPositional->Position;
  const float b = 2 * Dot(d, o);
  return b * b - 4 * Dot(d, d) * (Dot(o, o) - 25.0f) >= 0;
}

void SkinModel::BindGeometry(plat::GfxDevice& device, uint16_t, int, bool shadow) {
  // The choice of mesh here must match the mesh ID that Update put in the main or shadow item.
  if (!shadow) {
    if (mMesh) mMesh->Bind(device);
  } else if (ShadowType == 1) {
    if (mMesh) mMesh->BindShadow(device);
  } else if (ShadowType == 2) {
    if (mBlobMesh) mBlobMesh->Bind(device);
  }
}

// Draw renders only sub-mesh 0, so one material serves whatever index is asked for.
void SkinModel::BindSubMeshMaterial(ShaderMethod& method, uint32_t) { method.BindMaterial(mMaterial); }

void SkinModel::Draw(plat::GfxDevice& device, float, ShaderMethod& method, RenderItem&) {
  if (!mMesh || !mPositional) return;
  const float color[4] = {ModelColor.r, ModelColor.g, ModelColor.b, ModelColor.a};
  method.SetColor(ShaderMethod::MODEL_COLOR, color);
  const uint32_t bones = PosePalette();
  // DrawShadow reuses mWorld for the shadow volume, which therefore stands where the last Draw put
  // the model.
  mWorld = Matrix4::FromRotationScaleTranslation(mPositional->Position, mPositional->Orientation, Scale);
  method.SetWorld(mWorld);
  UploadPalette(method, bones);
  for (unsigned pass = 0; pass < method.GetPassCount(); ++pass) {
    method.BeginPass(pass);
    mMesh->DrawSubMesh(device, 0);
    method.EndPass();
  }
}

void SkinModel::DrawShadow(plat::GfxDevice& device, ShaderMethod& method, RenderItem&) {
  ModelContext* g = ModelContext::Current();
  if (!mMesh || !mPositional || !g) return;
  if (ShadowType == 1) {
    // Posed and copied again, because other models may have overwritten the shared palette since
    // this one's Draw.
    const uint32_t bones = PosePalette();
    method.SetWorld(mWorld);
    UploadPalette(method, bones);
    method.CommitChanges();
    for (unsigned pass = 0; pass < method.GetPassCount(); ++pass) {
      method.BeginPass(pass);
      mMesh->DrawShadowSubMesh(device, 0);
      method.EndPass();
    }
  } else if (ShadowType == 2 && mBlobMesh) {
    const Vector3& at = mPositional->Position;
    const float h = g->GetScene().GroundHeight(at.x, at.z);
    const float size = 2 * mRadius;
    // The blob lies just above the ground under the model, whatever the model's own height: with
    // ground at 3 it sits at 3.2, and a radius of 1.5 gives a scale of 3.
    method.SetWorld(Matrix4::FromScaleTranslation(Vector3{size, size, size}, Vector3{at.x, h + kBlobLift, at.z}));
    method.CommitChanges();
    for (unsigned pass = 0; pass < method.GetPassCount(); ++pass) {
      method.BeginPass(pass);
      mBlobMesh->DrawSubMesh(device, 0);
      method.EndPass();
    }
  }
}

void SkinModel::DrawBounds(plat::GfxDevice& device, ShaderMethod& method) {
  if (mPositional) DrawPositionalBounds(device, method, *mPositional, ModelColor);
}

void SkinModel::DrawDirect(plat::GfxDevice& device, const Vector3& position) {
  RenderContext* g = RenderContext::Current();
  if (!g || !mMesh || !mMethod || !mSkinnable) return;
  const Quat orientation = mPositional ? mPositional->Orientation : IdentityQuat;
  // Only the orientation comes from the owner; the position is the caller's and the scale is fixed
  // at 1, so Scale has no effect here.
  const Matrix4 world = Matrix4::FromRotationScale3Translation(orientation, Vector3{1, 1, 1}, position);
  const float color[4] = {ModelColor.r, ModelColor.g, ModelColor.b, ModelColor.a};
  mMethod->SetColor(ShaderMethod::MODEL_COLOR, color);
  if (AnimationsOn() && mSkeleton)
    Skeleton::PoseSkinnedRoots(mSkeleton->Roots, Matrix4{}, Animation.Matrices, Animation);
  g->SetVertexFormat(int(Mesh::kSkinnedDecl));
  mMethod->BindMaterial(mMaterial);
  mMethod->SetWorldNoView(world);
  // The matrices go straight from the animation object, leaving the shared palette untouched, with
  // the same limit of 30.
  mMethod->SetBones(Animation.Matrices.data(), std::min<uint32_t>(mBoneCount, kPaletteSize));
  mMesh->Bind(device);
  mMethod->CommitChanges();
  // Outside the queue this method must bind the geometry and material and open and close the
  // shader method itself, which Draw does not do.
  const unsigned passes = mMethod->Begin();
  for (unsigned pass = 0; pass < passes; ++pass) {
    mMethod->BeginPass(pass);
    mMesh->DrawSubMesh(device, 0);
    mMethod->EndPass();
  }
  mMethod->End();
}

SkinModelFactory& SkinModelFactory::Instance() {
  static SkinModelFactory f;
  return f;
}

void SkinModelFactory::RegisterFunctions(Archetype& a) {
  a.AddFunction("CycleAnimation", BindComponentMethod(COMP_SKINMODEL, &SkinModel::CycleAnimation));
  a.AddFunction("SetAnimation", BindComponentMethod(COMP_SKINMODEL, &SkinModel::SetAnimation));
  a.AddFunction("SetModel", BindComponentMethod(COMP_SKINMODEL, &SkinModel::SetModel));
}

}  // namespace DREV
