#pragma once
// One compiled effect of "Methods.xml" with the handles of the textures, techniques and
// parameters the engine sets. A handle the effect does not declare is null and setting it
// does nothing, so an effect declares only what it uses.
#include <cstdint>
#include <memory>
#include <string>

#include "DREV/math/Matrix4.h"
#include "DREV/math/Vector3.h"
#include "platform/gfx/Effect.h"

namespace DREV {

class Material;

class ShaderMethod {
 public:
  enum TextureSlot { DIFFUSE_MAP, NORMAL_MAP, EFFECT_MAP, ENVIRONMENT, kTextureSlots };
  enum ParamSlot {
    WORLD,
    VIEW,
    PROJECTION,
    WORLD_VIEW,
    WORLD_VIEW_PROJECTION,
    VIEW_INVERSE,
    POWER,
    DIFFUSE,
    AMBIENT,
    MODEL_COLOR,
    PARAM,
    kParamSlots
  };
  static constexpr int kTechniqueSlots = 3;

  ShaderMethod(std::unique_ptr<plat::Effect> effect, const std::string& name, uint16_t index, uint8_t stage,
               bool advanced);
  // Looks the handles up; the x2 techniques when advanced and the device has pixel shader 2.0.
  void GetHandles(bool pixelShader20);

  unsigned Begin();
  void BeginPass(unsigned pass);
  void EndPass();
  void CommitChanges();
  void End();
  void SetTechnique(int slot);
  void SetTechnique(const std::string& name);
  void SetTexture(int slot, plat::BaseTexture* texture);
  void SetTexture(const std::string& name, plat::BaseTexture* texture);
  // "Environment" = the sky's cube texture (none without a sky).
  void SetEnvironmentFromSky();
  void SetMatrix(int slot, const Matrix4& m);
  void SetMatrix(const std::string& name, const Matrix4& m);
  // (x, y, z, 0).
  void SetVector(int slot, const Vector3& v);
  void SetVector(const std::string& name, const Vector3& v);
  void SetColor(int slot, const float c[4]);
  void SetColor(const std::string& name, const float c[4]);
  void SetFloat(const std::string& name, float v);
  void SetFloatArray(const std::string& name, const float* v, unsigned count);
  void SetBones(const Matrix4* bones, unsigned count);
  // World, World x ViewProjection and World x View from the frame's matrices.
  void SetWorld(const Matrix4& world);
  // World, World x Projection and World (drawing without a view transform).
  void SetWorldNoView(const Matrix4& world);
  void BindMaterial(Material* material);
  // Clears every texture slot that holds texture.
  void ForgetTexture(const plat::BaseTexture* texture);

  uint16_t GetIndex() const { return mIndex; }
  uint8_t GetStage() const { return mStage; }
  bool IsAdvanced() const { return mAdvanced; }
  unsigned GetPassCount() const { return mPasses; }
  const std::string& GetName() const { return mName; }
  plat::Effect* GetEffect() const { return mEffect.get(); }
  // The technique in a slot (for tests and tools).
  plat::Effect::TechniqueHandle GetTechniqueHandle(int slot) const;

 private:
  uint16_t mIndex;
  uint8_t mStage;
  bool mAdvanced;
  unsigned mPasses = 0;
  std::string mName;
  plat::Effect::ParamHandle mTextures[kTextureSlots] = {};
  plat::Effect::TechniqueHandle mTechniques[kTechniqueSlots] = {};
  plat::Effect::ParamHandle mParams[kParamSlots] = {};
  std::unique_ptr<plat::Effect> mEffect;
};

}  // namespace DREV
