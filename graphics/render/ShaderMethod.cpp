/*
 * Wraps one effect so that callers can set its textures, parameters and techniques by slot number
 * or by name. GetHandles must run once before slots are used, as it fills the handle arrays that
 * the slot setters index; the name setters look the handle up on each call instead. A draw picks a
 * technique, calls Begin, runs the passes it reports and calls End. SetWorld and SetWorldNoView
 * also read the current context's matrices, so these must be up to date by then.
 */
#include "graphics/render/ShaderMethod.h"

#include "graphics/render/GfxMath.h"
#include "graphics/render/Material.h"
#include "graphics/render/RenderContext.h"

namespace DREV {

namespace {
// The order must match TextureSlot, since GetHandles pairs name i with slot i.
const char* const kTextureNames[] = {"DiffuseMap", "NormalMap", "EffectMap", "Environment"};
// The order must match ParamSlot in the same way; a name out of place would send values to the
// wrong parameter.
const char* const kParamNames[] = {"World",       "View",  "Projection", "WorldView", "WorldViewProjection",
                                   "ViewInverse", "Power", "Diffuse",    "Ambient",   "ModelColor",
                                   "Param"};
}  // namespace

ShaderMethod::ShaderMethod(std::unique_ptr<plat::Effect> effect, const std::string& name, uint16_t index, uint8_t stage,
                           bool advanced)
    : mIndex(index), mStage(stage), mAdvanced(advanced), mName(name), mEffect(std::move(effect)) {}

void ShaderMethod::GetHandles(bool pixelShader20) {
  for (int i = 0; i < kTextureSlots; ++i) mTextures[i] = mEffect->GetParameterByName(kTextureNames[i]);
  // Both conditions are needed for the x2 names; slot 2 has a single technique and ignores the
  // choice.
  bool x2 = mAdvanced && pixelShader20;
  mTechniques[0] = mEffect->GetTechniqueByName(x2 ? "Technique0x2" : "Technique0");
  mTechniques[1] = mEffect->GetTechniqueByName(x2 ? "Technique1x2" : "Technique1");
  mTechniques[2] = mEffect->GetTechniqueByName("Skin");
  for (int i = 0; i < kParamSlots; ++i) mParams[i] = mEffect->GetParameterByName(kParamNames[i]);
}

plat::Effect::TechniqueHandle ShaderMethod::GetTechniqueHandle(int slot) const {
  return slot >= 0 && slot < kTechniqueSlots ? mTechniques[slot] : nullptr;
}

unsigned ShaderMethod::Begin() {
  // Zeroed first, so the count of an earlier Begin cannot survive if the effect writes none.
  mPasses = 0;
  mEffect->Begin(&mPasses);
  return mPasses;
}
void ShaderMethod::BeginPass(unsigned pass) { mEffect->BeginPass(pass); }
void ShaderMethod::EndPass() { mEffect->EndPass(); }
void ShaderMethod::CommitChanges() { mEffect->CommitChanges(); }
void ShaderMethod::End() { mEffect->End(); }

void ShaderMethod::SetTechnique(int slot) {
  // A slot out of range is ignored and the technique in force stays.
  if (slot >= 0 && slot < kTechniqueSlots) mEffect->SetTechnique(mTechniques[slot]);
}
void ShaderMethod::SetTechnique(const std::string& name) { mEffect->SetTechnique(mEffect->GetTechniqueByName(name)); }

void ShaderMethod::SetTexture(int slot, plat::BaseTexture* texture) {
  if (slot >= 0 && slot < kTextureSlots) mEffect->SetTexture(mTextures[slot], texture);
}
void ShaderMethod::SetEnvironmentFromSky() {
  RenderContext* g = RenderContext::Current();
  // Without a context or a sky the slot is set to null, which also removes a cube texture set
  // earlier.
  SetTexture(ENVIRONMENT, g ? g->GetSkyCube() : nullptr);
}
void ShaderMethod::SetTexture(const std::string& name, plat::BaseTexture* texture) {
  mEffect->SetTexture(mEffect->GetParameterByName(name), texture);
}

void ShaderMethod::SetMatrix(int slot, const Matrix4& m) {
  // Engine matrices are converted to the device's type here, so callers pass their own Matrix4 as
  // it is.
  if (slot >= 0 && slot < kParamSlots) mEffect->SetMatrix(mParams[slot], ToDeviceMatrix(m));
}
void ShaderMethod::SetMatrix(const std::string& name, const Matrix4& m) {
  mEffect->SetMatrix(mEffect->GetParameterByName(name), ToDeviceMatrix(m));
}

void ShaderMethod::SetVector(int slot, const Vector3& v) {
  const float f[4] = {v.x, v.y, v.z, 0.0f};
  if (slot >= 0 && slot < kParamSlots) mEffect->SetVector(mParams[slot], f);
}
void ShaderMethod::SetVector(const std::string& name, const Vector3& v) {
  const float f[4] = {v.x, v.y, v.z, 0.0f};
  mEffect->SetVector(mEffect->GetParameterByName(name), f);
}

void ShaderMethod::SetColor(int slot, const float c[4]) {
  // Goes through a float array of four, so alpha is passed on, where SetVector fixes the fourth
  // value at 0.
  if (slot >= 0 && slot < kParamSlots) mEffect->SetFloatArray(mParams[slot], c, 4);
}
void ShaderMethod::SetColor(const std::string& name, const float c[4]) {
  mEffect->SetFloatArray(mEffect->GetParameterByName(name), c, 4);
}

void ShaderMethod::SetFloat(const std::string& name, float v) {
  mEffect->SetFloat(mEffect->GetParameterByName(name), v);
}

void ShaderMethod::SetFloatArray(const std::string& name, const float* v, unsigned count) {
  mEffect->SetFloatArray(mEffect->GetParameterByName(name), v, count);
}

void ShaderMethod::SetBones(const Matrix4* bones, unsigned count) {
  // The converted matrices live only for this call. With a count of 0 nothing is sent and the
  // bones set before stay in the effect.
  std::vector<plat::Mat4> m(count);
  for (unsigned i = 0; i < count; ++i) m[i] = ToDeviceMatrix(bones[i]);
  if (count) mEffect->SetMatrixArray(mEffect->GetParameterByName("Bones"), m.data(), count);
}

// The world matrix is the left factor in both products, so it is applied before view and
// projection. A change to the context's View needs a matching ViewProjection, because the product
// is not rebuilt here.
void ShaderMethod::SetWorld(const Matrix4& w) {
  RenderContext* g = RenderContext::Current();
  Matrix4 view = g ? g->View : Matrix4{};
  Matrix4 viewProjection = g ? g->ViewProjection : Matrix4{};
  SetMatrix(WORLD, w);
  SetMatrix(WORLD_VIEW_PROJECTION, w * viewProjection);
  SetMatrix(WORLD_VIEW, w * view);
}

// Treats w as leading straight into view space, which is why WORLD_VIEW gets w itself and the
// camera has no influence.
void ShaderMethod::SetWorldNoView(const Matrix4& w) {
  RenderContext* g = RenderContext::Current();
  Matrix4 projection = g ? g->Projection : Matrix4{};
  SetMatrix(WORLD, w);
  SetMatrix(WORLD_VIEW_PROJECTION, w * projection);
  SetMatrix(WORLD_VIEW, w);
}

void ShaderMethod::ForgetTexture(const plat::BaseTexture* texture) {
  for (plat::Effect::ParamHandle h : mTextures) {
    // Asks the effect for its present value and not a copy kept here, so a texture set through the
    // name overload is found too. The result is tested for null before it is read.
    const plat::ParamValue* v = mEffect->GetValue(h);
    if (v && v->texture == texture) mEffect->SetTexture(h, nullptr);
  }
}

void ShaderMethod::BindMaterial(Material* m) {
  // A null material leaves the values of the previous one in force.
  if (!m) return;
  // All three maps are written on each call, so none is carried over from the last material; the
  // environment slot is left alone.
  SetTexture(DIFFUSE_MAP, m->Diffuse.GetD3DTexture());
  SetTexture(NORMAL_MAP, m->Normal.GetD3DTexture());
  SetTexture(EFFECT_MAP, m->Effect.GetD3DTexture());
  const float d[4] = {m->DiffuseColor.r, m->DiffuseColor.g, m->DiffuseColor.b, m->DiffuseColor.a};
  SetColor(DIFFUSE, d);
  // Uses the stored handle directly, as SetFloat exists only by name and would repeat the lookup
  // for each material.
  mEffect->SetFloat(mParams[POWER], m->Power);
}

}  // namespace DREV
