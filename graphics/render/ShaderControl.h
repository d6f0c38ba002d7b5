#pragma once
// The effect library: the methods listed in "Methods.xml", compiled into one shared effect
// pool, handed out by name and by index.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "graphics/render/DeviceObject.h"
#include "graphics/render/ShaderMethod.h"
#include "platform/gfx/EffectPool.h"

namespace DREV {

class Stream;

// One entry of "Methods.xml".
struct ShaderRecord {
  std::string Name;
  std::string FileName;
  int32_t Stages = 0;
  bool Advanced = false;
  std::string SpecialFX;
};

class ShaderControl : public DeviceObject {
 public:
  static constexpr int kMaxMethods = 30;
  // Methods the engine asks for by name.
  static const std::vector<std::string>& RequiredMethods();

  ShaderControl();
  ~ShaderControl();
  // What happens when an effect does not compile: by default the "Fx Compile Error" box with
  // the compiler's text and the end of the process with exit code 1.
  using CompileFailure = std::function<void(const std::string& errors)>;
  void SetCompileFailureHandler(CompileFailure handler) { mOnCompileFailure = std::move(handler); }

  // Reads the file into the records; problems of the list itself are logged as errors.
  bool ReadFile(const std::string& fileName);
  // ReadFile, then every record compiled with the device. False when an effect failed.
  bool Load(plat::GfxDevice& device, const std::string& fileName, bool pixelShader20);
  void Release();
  void OnLostDevice() override;
  void OnResetDevice() override;
  // A texture is going: no method's texture slot may keep pointing at it.
  void ForgetTexture(const plat::BaseTexture* texture);
  // The method of that name, or null.
  ShaderMethod* GetMethod(const std::string& name) const;
  // The method of a table index, or null.
  ShaderMethod* GetMethod(int index) const;
  const std::vector<ShaderRecord>& GetRecords() const { return mRecords; }
  size_t MethodCount() const { return mNames.size(); }
  plat::EffectPool* GetPool() const { return mPool.get(); }

 private:
  void CheckRecords();

  std::vector<ShaderMethod*> mTable;
  std::map<std::string, ShaderMethod*> mNames;
  std::vector<std::unique_ptr<ShaderMethod>> mOwned;
  std::vector<ShaderRecord> mRecords;
  std::unique_ptr<plat::EffectPool> mPool;
  CompileFailure mOnCompileFailure;
};

}  // namespace DREV
