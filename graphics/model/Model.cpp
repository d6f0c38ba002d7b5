/*
 * Turns a few named fields into shared, counted assets and then into render queue items. LoadModel
 * is the centre: attaching, SetModel and SetMaterial lead to it, and it rebuilds the mesh,
 * animation matrices, bounds, methods and materials together. Update then culls each frame, fills
 * Animation.Matrices and queues the model, and Draw and DrawShadow later read those matrices, so
 * Update must run before them. A failed load leaves a state that Drawable rejects, so the drawing
 * path needs no error handling of its own.
 */
#include "graphics/model/Model.h"

#include <algorithm>
#include <cmath>

#include "DREV/base/Assert.h"
#include "DREV/base/Files.h"
#include "DREV/base/Log.h"
#include "DREV/cog/Archetype.h"
#include "DREV/cog/BoundComponentMethod.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/Positional.h"
#include "DREV/stream/Serialization.h"
#include "graphics/model/Mesh.h"
#include "graphics/model/ModelContext.h"
#include "graphics/model/ModelFields.h"
#include "graphics/model/Skeleton.h"
#include "graphics/render/Material.h"
#include "graphics/render/RenderContext.h"
#include "graphics/render/RenderQueue.h"
#include "graphics/render/ShaderMethod.h"
#include "graphics/scene/Camera.h"
#include "graphics/scene/Frustum.h"
#include "graphics/scene/SceneManager.h"

namespace DREV {

namespace {

const char* const kBlobMesh = "Models/Plane.dmf";
// Blob shadows float this far above the ground.
constexpr float kBlobLift = 0.25f;

void LogModel(const std::string& file, const std::string& why) { Log("Model " + file + ": " + why, LOG_ERROR); }

// Gives back one counted reference and clears the pointer, so a null or already released mesh can
// be passed again.
void ReleaseMesh(Mesh*& m) {
  if (m) m->Release();
  m = nullptr;
}

// Null when there is no render context. The model holds the result as a plain pointer and does not
// release it, unlike meshes and materials.
ShaderMethod* FindMethod(const std::string& name) {
  RenderContext* r = RenderContext::Current();
  return r ? r->GetShaderControl().GetMethod(name) : nullptr;
}

}  // namespace

Model::Model() = default;

// The context may be gone before the model, so it is asked for again here instead of being kept
// from OnAttach.
Model::~Model() {
  if (mInScene) {
    if (ModelContext* g = ModelContext::Current()) g->RemoveFromScene(this);
  }
  DropAssets();
}

// Each entry of mSubMeshMaterials owns one reference, even when several entries name the same
// material, so each is released separately.
void Model::DropAssets() {
  for (Material* m : mSubMeshMaterials) m->Release();
  mSubMeshMaterials.clear();
  ReleaseMesh(mMesh);
  ReleaseMesh(mBlobMesh);
}

// Streams the fields only. The mesh, materials and methods they name are fetched by LoadModel once
// the component is attached.
void Model::Serialize(Stream& s) {
  Component::Serialize(s);
  SerializeTextLeaf(s, "file", 1, "ModelFileName", ModelFileName);
  SerializeTextLeaf(s, "file", 1, "ShadowFileName", ShadowFileName);
  SerializeLeaf(s, "ShadowType", ShadowType);
  SerializeLeaf(s, "ShadowSize", ShadowSize);
  SerializeRangedReal(s, "Scale", Scale, 0.1f, 5.0f, 0.1f);
  SerializeField(s, "ModelColor", ModelColor);
  SerializeShaderName(s, shader);
  SerializeFileList(s, "Materials", Materials);
  SerializeAnimationFields(s, Animation);
}

// mInScene records that the model really joined a scene, so the destructor leaves one only in that
// case.
void Model::OnAttach() {
  if (ModelContext* g = ModelContext::Current()) {
    g->AddToScene(this);
    mInScene = true;
  }
  Animation.SetOwner(mOwner);
  LoadModel();
}

// Can be called again at any time: it first drops what the last load took, so an early return
// leaves mMesh and mMethod null and Update draws nothing. The fields themselves stay as they are,
// apart from a zero ShadowSize, which is filled in.
void Model::LoadModel() {
  ModelContext* g = ModelContext::Current();
  ReleaseMesh(mMesh);
  Animation.Clear();
  for (Material* m : mSubMeshMaterials) m->Release();
  mSubMeshMaterials.clear();
  mMovingParts = false;
  mMethod = nullptr;
  mVisible.clear();
  if (!g) return;
  // A file that is not there is reported here, by name, rather than through the loaders'
  // assertion: the cog then simply draws nothing.
  if (!Exists(ModelFileName)) {
    LogModel(ModelFileName, "no such file; nothing is drawn");
    return;
  }
  // The reference obtained here is the one ReleaseMesh gives back on the next load or on
  // destruction.
  mMesh = g->GetMeshes().Get(ModelFileName);
  const size_t parts = mMesh->SubMeshes.size();
  if (!mMesh->GetGeometry()) LogModel(ModelFileName, "the mesh has nothing to draw");

  if (ShadowType == SHADOW_VOLUME) {
    // The shadow builder needs the mesh's own arrays, which are kept until it has run.
    mMesh->BuildShadowVolume();
    mShadowMethod = FindMethod("Shadow");
  } else if (ShadowType == SHADOW_BLOB) {
    // The blob mesh is not dropped with the other assets at the top, so the previous reference is
    // given back before a new one is taken.
    ReleaseMesh(mBlobMesh);
    mBlobMesh = g->GetMeshes().Get(kBlobMesh);
    mShadowMethod = FindMethod("Quad");
  } else {
    mShadowMethod = nullptr;
  }
  // A first load sizes the blob from the default radius.
  if (ShadowSize == 0) ShadowSize = 2 * mRadius;
  // The mesh is shared, so its arrays are freed only once its volume exists. Without one they
  // stay, because another model loading the same mesh may still ask for a volume and
  // ShadowVolumeData::Build refuses a sub-mesh that has no arrays.
  if (mMesh->ShadowBuilt)
    for (auto& sub : mMesh->SubMeshes) sub->FreeArrays();

  mRadius = mMesh->Radius;
  // One matrix and one key cursor for each sub-mesh, with the extra nodes after them. Draw relies
  // on this order when it uses the sub-mesh number as the matrix index.
  const size_t n = parts + mMesh->ExtraNodes.size();
  Animation.Matrices.assign(n, Matrix4{});
  Animation.CurrentKeys.assign(n, 0u);
  Animation.LoadFileAnimations();
  if (mMesh->RigidParts && mMesh->GetSkeleton()) {
    // LoadFileAnimations may already have added animations, so the count is compared before and
    // after. The parts move only if the mesh's own file contributed at least one.
    const uint32_t before = Animation.GetAnimationCount();
    Animation.Load(ModelFileName);
    if (Animation.GetAnimationCount() > before) {
      Animation.SetAnimationByIndex(0, true);
      mMovingParts = true;
    } else {
      LogModel(ModelFileName, "a rigid-part mesh without animations; drawn as a static mesh");
    }
  }
  // Needs the mesh in place and turns its unscaled radius into the scaled one that culling uses.
  UpdateBounds();

  mMethod = FindMethod(shader);
  if (!mMethod) LogModel(ModelFileName, "no shader method \"" + shader + "\"");
  Material* firstFound = nullptr;
  // Keeps one slot for each listed file, null when missing, so that positions still match the
  // sub-meshes. For example, files A, missing, C become A, A, C after the fill below, and a mesh
  // of five parts extends that to A, A, C, A, A.
  for (const std::string& file : Materials) {
    Material* m = nullptr;
    if (Exists(file))
      m = g->GetMaterials().Get(file);
    else
      LogModel(ModelFileName, "no material file " + file);
    mSubMeshMaterials.push_back(m);
    if (m && !firstFound) firstFound = m;
  }
  // A part whose material file is missing takes the first one found.
  for (Material*& m : mSubMeshMaterials)
    if (!m && firstFound) m = firstFound->AddRef();
  // Clearing the list removes the null slots, so code that releases or binds materials never meets
  // one, and Drawable sees an empty list.
  if (!firstFound) {
    mSubMeshMaterials.clear();
    LogModel(ModelFileName, "no material");
  }
  // A single listed material serves the whole model and is not bound again for each part. The list
  // is padded only when several files are named.
  if (Materials.size() > 1 && !mSubMeshMaterials.empty()) {
    while (mSubMeshMaterials.size() < parts) mSubMeshMaterials.push_back(mSubMeshMaterials.front()->AddRef());
    mPerSubMesh = true;
  } else {
    mPerSubMesh = false;
  }
  mVisible.assign(parts, 1);
}

// Scales from the mesh's own radius and box each time, so repeated calls do not accumulate: a mesh
// radius of 4 with Scale 2 gives 8 however often this runs. UpdateTree comes last because it files
// the object by the bounds just set.
void Model::UpdateBounds() {
  if (!mMesh) return;
  mRadius = mMesh->Radius * Scale;
  if (!mPositional) return;
  mPositional->SetLocalSphereCenter(Vector3{});
  mPositional->SetRadius(mRadius);
  mPositional->SetLocalBox(BoundingBox{mMesh->BoxMin * Scale, mMesh->BoxMax * Scale});
  mPositional->UpdateTree();
}

// An index past the mesh is reported, and the debugger is entered only when the report asks for
// it. In either case nothing is changed.
void Model::SetSubMeshVisible(uint32_t index, bool visible) {
  const size_t count = mMesh ? mMesh->SubMeshes.size() : 0;
  if (index >= count) {
    if (ReportAssert("index < mesh->SubMeshes.size()", "Model.cpp", kSubMeshVisibleLine, "Invalid Sub Mesh Visible"))
      DebugBreak();
    return;
  }
  if (index < mVisible.size()) mVisible[index] = visible ? 1 : 0;
}

void Model::SetScale(float scale) {
  Scale = scale;
  UpdateBounds();
}

void Model::SetModel(std::string file) {
  ModelFileName = std::move(file);
  LoadModel();
}

// Replaces the first material and keeps the others, then reloads the whole model, which also
// resets part visibility and the animation state.
void Model::SetMaterial(std::string file) {
  if (Materials.empty())
    Materials.push_back(std::move(file));
  else
    Materials[0] = std::move(file);
  LoadModel();
}

// Changes only the method in use. The shader field keeps its name, so the next LoadModel looks
// that one up again.
void Model::SetShader(std::string name) {
  ShaderMethod* m = FindMethod(name);
  if (!m) {
    LogModel(ModelFileName, "no shader method \"" + name + "\"; the model keeps its own");
    return;
  }
  mMethod = m;
}

bool Model::Drawable() const {
  return mMesh && mMesh->GetGeometry() && mMethod && !mSubMeshMaterials.empty() && mPositional;
}

bool Model::Update(float dt, RenderQueue& queue) {
  RenderContext* g = RenderContext::Current();
  // Runs before the culling test, so animation time goes on while the model is out of view.
  if (mMovingParts) Animation.Advance(dt);
  Camera* camera = g ? g->GetActiveCamera() : nullptr;
  if (!Drawable() || !camera) {
    if (mPositional) mPositional->Drawn = false;
    return false;
  }
  Positional& p = *mPositional;
  // The stored radius already holds Scale.
  if (!p.Visible || !p.InView || SphereOutsideFrustum(camera->GetPlanes(), p.Position, mRadius)) {
    p.Drawn = false;
    return false;
  }
  mFar = (camera->GetPosition() - p.Position).Length() > g->Toggles.LODLimit;
  // Uses up the in-view mark, so it has to be set again before the next Update for the model to be
  // drawn.
  p.InView = false;
  p.Drawn = true;
  ++g->Stats.ObjectCount;

  const Matrix4 world = Matrix4::FromRotationScaleTranslation(p.Position, p.Orientation, Scale);
  // Rigid parts get their matrices from the pose, with the object's matrix as the root.
  if (mMovingParts) {
    p.WorldMatrix = world;
    if (Skeleton* s = mMesh->GetSkeleton()) Animation.PoseRigid(world, *s);
  } else {
    // Every part of a static mesh is placed by the object's own matrix.
    p.WorldMatrix = Matrix4{};
    std::fill(Animation.Matrices.begin(), Animation.Matrices.end(), world);
  }

  RenderItem* item = queue.Allocate();
  item->depthKey = 0;
  item->method = mMethod->GetIndex();
  item->materialID = mSubMeshMaterials.front()->GetID();
  item->meshID = mMesh->GetID();
  item->stage = mMethod->GetStage();
  item->renderable = this;
  item->material = mSubMeshMaterials.front();
  // Only stage 1 items carry a depth key, taken from the view-space z of the object's position.
  // Items of other stages keep 0.
  if (item->stage == 1) item->depthKey = DepthKey(TransformCoord(p.Position, camera->GetView()).z);
  queue.AddItem(item);

  if ((ShadowType == SHADOW_VOLUME || ShadowType == SHADOW_BLOB) && mShadowMethod) {
    RenderItem* shadow = queue.Allocate();
    shadow->materialID = 0;
    shadow->renderable = this;
    shadow->method = mShadowMethod->GetIndex();
    shadow->material = nullptr;
    shadow->depthKey = 0;
    // The geometry the shadow pass binds: a blob's is the blob mesh, as for skinned models.
    shadow->meshID = ShadowType == SHADOW_BLOB && mBlobMesh ? mBlobMesh->GetID() : mMesh->GetID();
    queue.AddShadowItem(shadow);
  }
  return true;
}

// Solves the ray against a sphere around the object's position and looks only at the sign of the
// discriminant, so the direction need not have unit length. With direction (0,0,1) and an offset
// of (3,0,-10), b is -20 and the result is 400 - 336 = 64, a hit. An offset of (6,0,-10) gives 400
// - 444 = -44, a miss.
bool Model::HitTest(const Ray& ray) const {
  if (!mPositional) return false;
  const Vector3 d = ray.direction, o = ray.origin - mPositional->Position;
  const float b = 2 * Dot(d, o);
  return b * b - 4 * Dot(d, d) * (Dot(o, o) - kHitRadius * kHitRadius) >= 0;
}

void Model::BindGeometry(plat::GfxDevice& device, uint16_t, int, bool shadow) {
  if (!shadow) {
    if (mMesh) mMesh->Bind(device);
  } else if (ShadowType == SHADOW_VOLUME) {
    if (mMesh) mMesh->BindShadow(device);
  } else if (ShadowType == SHADOW_BLOB) {
    if (mBlobMesh) mBlobMesh->Bind(device);
  }
}

void Model::BindSubMeshMaterial(ShaderMethod& method, uint32_t index) {
  if (index < mSubMeshMaterials.size()) method.BindMaterial(mSubMeshMaterials[index]);
}

void Model::Draw(plat::GfxDevice& device, float, ShaderMethod& method, RenderItem&) {
  if (!mMesh || Animation.Matrices.empty()) return;
  const float color[4] = {ModelColor.r, ModelColor.g, ModelColor.b, ModelColor.a};
  method.SetColor(ShaderMethod::MODEL_COLOR, color);
  method.SetWorld(Animation.Matrices[0]);
  // The smaller of the two sizes keeps both the sub-mesh and the visibility index in range.
  const uint32_t parts = uint32_t(std::min(mMesh->SubMeshes.size(), mVisible.size()));
  for (unsigned pass = 0; pass < method.GetPassCount(); ++pass) {
    method.BeginPass(pass);
    for (uint32_t j = 0; j < parts; ++j) {
      if (!mVisible[j]) continue;
      if (mPerSubMesh && j < mSubMeshMaterials.size()) method.BindMaterial(mSubMeshMaterials[j]);
      if (j > 0) {
        // The index is clamped to the last matrix. The world matrix changes inside an open pass,
        // so it has to be committed before the draw.
        method.SetWorld(Animation.Matrices[std::min<size_t>(j, Animation.Matrices.size() - 1)]);
        method.CommitChanges();
      } else if (mPerSubMesh) {
        method.CommitChanges();
      }
      mMesh->DrawSubMesh(device, j);
    }
    method.EndPass();
  }
}

void Model::DrawShadow(plat::GfxDevice& device, ShaderMethod& method, RenderItem&) {
  ModelContext* g = ModelContext::Current();
  if (ShadowType == SHADOW_VOLUME) {
    if (!mMesh || Animation.Matrices.empty()) return;
    for (unsigned pass = 0; pass < method.GetPassCount(); ++pass) {
      method.BeginPass(pass);
      for (uint32_t j = 0; j < mMesh->SubMeshes.size(); ++j) {
        if (mPerSubMesh && j < mVisible.size() && !mVisible[j]) continue;
        // Uses the same matrices as Draw, so each part's volume stays aligned with the part.
        method.SetWorld(Animation.Matrices[std::min<size_t>(j, Animation.Matrices.size() - 1)]);
        method.CommitChanges();
        mMesh->DrawShadowSubMesh(device, j);
      }
      method.EndPass();
    }
  } else if (ShadowType == SHADOW_BLOB) {
    if (!mBlobMesh || !mPositional || !g) return;
    const Vector3& at = mPositional->Position;
    // The blob lies on the ground under the object and ignores its height and rotation: over
    // ground at height 2 it is drawn at 2.25.
    const float h = g->GetScene().GroundHeight(at.x, at.z);
    method.SetWorld(
        Matrix4::FromScaleTranslation(Vector3{ShadowSize, ShadowSize, ShadowSize}, Vector3{at.x, h + kBlobLift, at.z}));
    method.CommitChanges();
    for (unsigned pass = 0; pass < method.GetPassCount(); ++pass) {
      method.BeginPass(pass);
      mBlobMesh->DrawSubMesh(device, 0);
      method.EndPass();
    }
  }
}

void Model::DrawBounds(plat::GfxDevice& device, ShaderMethod& method) {
  if (mPositional) DrawPositionalBounds(device, method, *mPositional, ModelColor);
}

// The factory is created on first use and shared from then on.
ModelFactory& ModelFactory::Instance() {
  static ModelFactory f;
  return f;
}

// SetModel and SetMaterial reload the whole model, SetScale only refreshes the bounds, and the
// others change values in place.
void ModelFactory::RegisterFunctions(Archetype& a) {
  a.AddFunction("SetScale", BindComponentMethod(COMP_MODEL, &Model::SetScale));
  a.AddFunction("SetModel", BindComponentMethod(COMP_MODEL, &Model::SetModel));
  a.AddFunction("SetMaterial", BindComponentMethod(COMP_MODEL, &Model::SetMaterial));
  a.AddFunction("SetShader", BindComponentMethod(COMP_MODEL, &Model::SetShader));
  a.AddFunction("SetModelColor", BindComponentMethod(COMP_MODEL, &Model::SetModelColor));
  a.AddFunction("SetAnimationRate", BindComponentMethod(COMP_MODEL, &Model::SetAnimationRate));
  a.AddFunction("CycleAnimation", BindComponentMethod(COMP_MODEL, &Model::CycleAnimation));
  a.AddFunction("SetAnimation", BindComponentMethod(COMP_MODEL, &Model::SetAnimation));
}

}  // namespace DREV
