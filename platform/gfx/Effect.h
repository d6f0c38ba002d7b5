#pragma once
// Stands in for ID3DXEffect: one effect file compiled at load into one program per pass.
// Parameters are found by name; an unknown name gives a null handle, and every setter given a
// null handle does nothing (returns false). Begin saves the states the current technique's
// passes set (render states, their textures and sampler states), BeginPass applies one pass,
// CommitChanges re-sends values changed inside a pass, End restores the saved states and goes
// back to the fixed pipeline. Programs live as long as the effect; device loss needs nothing.
#include <memory>
#include <string>
#include <vector>

#include "EffectPool.h"
#include "EffectSource.h"
#include "GfxDevice.h"
#include "StateBlock.h"

namespace plat {

class Effect {
 public:
  struct Parameter;
  struct Technique;
  using ParamHandle = const Parameter*;
  using TechniqueHandle = const Technique*;

  // Compiles effect text; null with the parse error or the GLSL compiler's log in errors.
  static std::unique_ptr<Effect> Create(GfxDevice& device, const std::string& text, const std::string& name,
                                        EffectPool* pool, std::string* errors);
  // Reads the file (through the path resolver) and compiles it.
  static std::unique_ptr<Effect> CreateFromFile(GfxDevice& device, const std::string& path, EffectPool* pool,
                                                std::string* errors);
  ~Effect();

  ParamHandle GetParameterByName(const std::string& name) const;
  TechniqueHandle GetTechniqueByName(const std::string& name) const;
  // Selects the technique Begin uses; false (and no change) for a null handle, or for another
  // technique between Begin and End.
  bool SetTechnique(TechniqueHandle technique);
  TechniqueHandle GetCurrentTechnique() const { return mCurrent; }

  bool SetFloat(ParamHandle p, float v);
  bool SetInt(ParamHandle p, int v);
  bool SetBool(ParamHandle p, bool v);
  // Four floats; a parameter of fewer components takes the leading ones.
  bool SetVector(ParamHandle p, const float v[4]);
  // Up to the parameter's size; extra values are dropped.
  bool SetFloatArray(ParamHandle p, const float* v, unsigned count);
  bool SetMatrix(ParamHandle p, const Mat4& m);
  bool SetMatrixArray(ParamHandle p, const Mat4* m, unsigned count);
  bool SetTexture(ParamHandle p, BaseTexture* texture);
  // The value behind a handle (shared values read the pool's); null for a null handle.
  const ParamValue* GetValue(ParamHandle p) const;

  // Starts the current technique; passes receives its pass count.
  bool Begin(unsigned* passes);
  bool BeginPass(unsigned pass);
  bool CommitChanges();
  bool EndPass();
  bool End();
  unsigned PassCount() const;

  void OnLostDevice() {}
  void OnResetDevice() {}
  const std::string& Name() const { return mName; }

 private:
  explicit Effect(GfxDevice& device);
  bool Store(ParamHandle p, const float* v, unsigned count, ParamType expect, bool anyFloat);
  void Upload();

  GfxDevice& mDevice;
  std::string mName;
  std::vector<std::unique_ptr<Parameter>> mParams;
  std::vector<std::unique_ptr<Technique>> mTechniques;
  const Technique* mCurrent = nullptr;
  std::unique_ptr<StateBlock> mSaved;
  bool mBegun = false;
  int mPass = -1;
};

}  // namespace plat
