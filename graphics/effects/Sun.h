#pragma once
// The time of day and everything the shaders need for outdoor light: the sun's direction and
// position, its colour from a physical sun-colour model, a light and an ambient colour chosen
// by one of seven day modes, and the atmospheric-scattering constants of the sky. It also keeps
// the list of local lights.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DREV/math/Color.h"
#include "DREV/math/Matrix4.h"
#include "DREV/math/Vector3.h"
#include "graphics/particles/ColorStream.h"

namespace DREV {

class Light;
class ShaderMethod;

// Scattering constants after Hoffman and Preetham: six inputs, then eleven float4 values sent
// to the sky effects as "atm".
struct AtmosphereBlock {
  static constexpr int kConstants = 11;
  float g = 0, RayleighMultiplier = 0, MieMultiplier = 0, InscatterFactor = 0, ExtinctionFactor = 0,
        ReflectanceMultiplier = 0;
  float constants[kConstants][4] = {};
  void SetDefaults();
  void Compute();
};

class Sun {
 public:
  enum DayMode { DAY_NOON, DARK_NIGHT, LIGHT_NIGHT, OVERCAST, DAWN, AFTERNOON, STREAM, kDayModes };
  static constexpr const char* kSunStreamFile = "Data\\SunlightStream.xml";
  static constexpr const char* kAmbientStreamFile = "Data\\SunlightStreamAmb.xml";
  static constexpr float kLightDistance = 2000.0f;
  // Names of the shared effect parameters the sun writes for every lit effect.
  static constexpr const char* kLightColorParam = "LightColor";
  static constexpr const char* kAmbientParam = "Ambient";
  // The state of a letter key: 0 went down this turn, 3 held, anything else up.
  using KeySource = std::function<int(char)>;

  // The newest sun is the one the commands reach.
  Sun();
  ~Sun();
  static Sun* Current();
  // The colour streams, the sun colours, time 0 and the atmosphere; registers the commands once.
  void Setup();
  void Update(float dt);
  void UpdateFromTime();
  // The light values on the shared parameters of the effect of method (normally "Basic").
  void SetShaderConstants(ShaderMethod& method, const Matrix4& view);
  // The sky's "atm", "sun_vec", "sun_color" and "sun_vectan".
  void SetSkyConstants(ShaderMethod& method) const;

  void AddLight(Light* light);
  void RemoveLight(Light* light);
  const std::vector<Light*>& GetLights() const;
  void NextDayMode() { mDayMode = (mDayMode + 1) % kDayModes; }
  void SetTint(const Color& c) { mTint = c; }
  void DarkenTint();
  void BrightenTint();

  void SetTimeOfDay(float t);
  float GetTime() const { return mTime; }
  void SetMoveRate(float rate) { mMoveRate = rate; }
  float GetMoveRate() const { return mMoveRate; }
  void SetDayMode(int32_t mode) { mDayMode = mode; }
  int32_t GetDayMode() const { return mDayMode; }
  void SetKeySource(KeySource keys) { mKeys = std::move(keys); }

  const Vector3& GetSunVector() const { return mSunVector; }
  const Vector3& GetLightDirection() const { return mLightDirection; }
  const Vector3& GetLightPosition() const { return mLightPosition; }
  const Color& GetSunColor() const { return mSunColor; }
  const Color& GetHorizonColor() const { return mHorizon; }
  const Color& GetZenithColor() const { return mZenith; }
  const Color& GetLightColor() const { return mLight; }
  const Color& GetAmbientColor() const { return mAmbient; }
  const Color& GetTint() const { return mTint; }
  const AtmosphereBlock& GetAtmosphere() const { return *mAtmosphere; }
  ColorStream& GetSunStream() { return mSunStream; }
  ColorStream& GetAmbientStream() { return mAmbientStream; }

  // Light colour, ambient colour and pinned time of a day mode; false for modes that pin none.
  static bool ModeColors(int32_t mode, Color& light, Color& ambient, float& pinnedTime, const char*& name);
  // The sun-colour part of the daylight model of Preetham, Shirley and Smits.
  static Color SunColour(float zenithAngle, float turbidity);
  // Night factor of the star layer at sun time t.
  static float NightFactor(float t);

 private:
  ColorStream mSunStream;
  ColorStream mAmbientStream;
  int32_t mDayMode = 0;
  Vector3 mLightDirection{0, 1, 0};
  Vector3 mSunVector{0, 0, 1};
  Color mSunColor{1.0f, 0.8f, 0.8f, 1.0f};
  Color mHorizon;
  Color mZenith;
  Color mSpan;
  float mTime = 0;
  float mMoveRate = 0.001f;
  float mIntensity = 1.0f;
  Vector3 mLightPosition;
  Color mTint{1, 1, 1, 1};
  std::unique_ptr<AtmosphereBlock> mAtmosphere;
  Color mLight{1, 1, 1, 1};
  Color mAmbient;
  KeySource mKeys;
};

}  // namespace DREV
