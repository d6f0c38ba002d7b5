/*
 * Runs the outdoor light from one angle in radians, where 0 puts the sun overhead and pi puts it
 * straight down. Update advances that angle, and UpdateFromTime derives the sun vector, light
 * direction and sun colour from it. SetShaderConstants then picks light and ambient colours by day
 * mode and may write a pinned angle back, which the directions follow only at the next
 * UpdateFromTime. SetSkyConstants sends the sky values as they stand. Setup has to come first,
 * because it builds the colours and the atmosphere block the rest reads.
 */
#include "graphics/effects/Sun.h"

#include <algorithm>
#include <cmath>

#include "DREV/base/TextUtil.h"
#include "DREV/console/Console.h"
#include "DREV/console/ForwardCommand.h"
#include "graphics/render/ShaderMethod.h"
#include "graphics/scene/Light.h"

namespace DREV {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2 * kPi;
constexpr float kLightClamp = 0.62831855f;  // 0.2 pi
constexpr float kKeyedTurbidity = 2.0f;
constexpr float kColorAlpha = 100.0f;

// Destroying the newest sun leaves this null; it does not fall back to an older one.
Sun* gCurrent = nullptr;

void RegisterCommandsOnce() {
  Console& c = Console::Instance();
  c.AddCommandOnce("SunMoveRate", MakeForwardProcedure<&Sun::Current, &Sun::SetMoveRate>(), "Set Sun Move Rate");
  c.AddCommandOnce("SetTimeOfDay", MakeForwardProcedure<&Sun::Current, &Sun::SetTimeOfDay>(), "Time of Day in Rads");
  c.AddCommandOnce("SetLightTime", MakeForwardProcedure<&Sun::Current, &Sun::SetDayMode>(), "SetLightTime",
                   {{0, ValueRange{0, double(Sun::kDayModes - 1), true}}});
}

void Set4(float out[4], float a, float b, float c, float d) {
  out[0] = a;
  out[1] = b;
  out[2] = c;
  out[3] = d;
}

std::string ColorText(const Color& c) {
  return ToString(c.r) + " " + ToString(c.g) + " " + ToString(c.b) + " " + ToString(c.a);
}

}  // namespace

// --- atmosphere ---

void AtmosphereBlock::SetDefaults() {
  g = 0.98f;
  RayleighMultiplier = 0.06f;
  MieMultiplier = 0.001f;
  InscatterFactor = 0.27f;
  ExtinctionFactor = 1.33f;
  ReflectanceMultiplier = 0.2f;
  Compute();
}

// Has to run again after any of the six inputs changes, since the shaders only receive the derived
// table.
void AtmosphereBlock::Compute() {
  // Coefficient tables (r, g, b, w).
  const float betaR[4] = {0.00069715298f, 0.00117891f, 0.0024446f, 1.0f};
  const float betaDashR[4] = {0.0000416082f, 0.0000703612f, 0.000145901f, 1.0f};
  const float betaM[4] = {0.0057406f, 0.00739969f, 0.0105143f, 1.0f};
  const float betaDashM[4] = {0.00133379f, 0.00173466f, 0.00249762f, 1.0f};
  const float reflectance[4] = {0.138f, 0.113f, 0.08f, 1.0f};
  // 1 / ln 2, about 1.4427. It turns a natural exponent into a base-2 one: exp(-x) equals exp2(-x
  // * log2e).
  const float log2e = 1.0f / std::log(2.0f);
  float(&c)[kConstants][4] = constants;
  for (int i = 0; i < 4; ++i) {
    c[0][i] = betaR[i] * RayleighMultiplier;
    c[1][i] = betaM[i] * MieMultiplier;
    c[2][i] = betaDashR[i] * RayleighMultiplier;
    c[3][i] = betaDashM[i] * MieMultiplier;
    c[4][i] = c[0][i] + c[1][i];
    c[5][i] = c[4][i] * log2e;
    // Reciprocal of the summed scattering, about 21000 for red with the defaults. A zero sum gives
    // 0 instead of infinity, and w is always 0.
    c[6][i] = (i < 3 && c[4][i] != 0) ? 1.0f / c[4][i] : 0.0f;
    c[10][i] = reflectance[i] * ReflectanceMultiplier;
  }
  Set4(c[7], 1 - g * g, 1 + g, 2 * g, 1);
  Set4(c[8], 1, log2e, 0.5f, 0);
  Set4(c[9], InscatterFactor, ExtinctionFactor, 2, 0);
}

// --- sun ---

Sun::Sun() { gCurrent = this; }
Sun::~Sun() {
  if (gCurrent == this) gCurrent = nullptr;
}
Sun* Sun::Current() { return gCurrent; }

Color Sun::SunColour(float theta, float T) {
  // Angles past pi mirror back, so 3/2 pi counts as pi/2.
  if (theta >= kPi) theta = kTwoPi - theta;
  // Stopping at 90 degrees keeps the base of the power below at 3.885 or more; a negative base
  // would give NaN.
  theta = std::clamp(theta, 0.0f, kPi / 2);
  const float degrees = theta * 180.0f / kPi;
  // Relative length of the light's path through the air: about 1 overhead and about 36.5 at the
  // horizon, which is why low sun turns red.
  const float m = 1.0f / (std::cos(theta) + 0.15f * std::pow(93.885f - degrees, -1.253f));
  const float beta = 0.04608366f * T - 0.04586026f;
  // Wavelengths of red, green and blue in micrometres. The shorter ones lose more in both
  // exponentials below.
  const float lambda[3] = {0.65f, 0.57f, 0.475f};
  float ch[3];
  for (int i = 0; i < 3; ++i)
    ch[i] = std::exp(-m * 0.008735f * std::pow(lambda[i], -4.08f)) * std::exp(-m * beta * std::pow(lambda[i], -1.3f));
  // Scaling to unit length keeps only the hue; brightness travels separately in the alpha of
  // mSunColor.
  const float len = std::sqrt(ch[0] * ch[0] + ch[1] * ch[1] + ch[2] * ch[2]);
  if (len > 0)
    for (float& v : ch) v /= len;
  return Color{ch[0], ch[1], ch[2], 1.0f};
}

// The sign is dropped so both sides of midnight match: 1.8 and -1.8 each give 0.5.
float Sun::NightFactor(float t) {
  const float a = std::fabs(t);
  if (a <= 1.7f) return 0.0f;
  if (a >= 2.0f) return 1.0f;
  return (a - 1.6f) * 2.5f;
}

void Sun::Setup() {
  mSunStream.Load(kSunStreamFile);
  mAmbientStream.Load(kAmbientStreamFile);
  mSunVector = Vector3{0, 0, 1};
  mSunColor = Color{1.0f, 0.8f, 0.8f, 1.0f};
  mMoveRate = 0.001f;
  mIntensity = 1.0f;
  // 0.3 of a turn is 108 degrees, so the minimum picks 90 and the horizon colour is taken exactly
  // at the horizon.
  mHorizon = SunColour(std::min(kTwoPi * 0.3f, kPi / 2), kKeyedTurbidity);
  mZenith = SunColour(0, kKeyedTurbidity);
  mHorizon.a = mZenith.a = kColorAlpha;
  // Horizon plus span gives the zenith colour, so UpdateFromTime can blend with one multiply per
  // channel.
  mSpan = Color{mZenith.r - mHorizon.r, mZenith.g - mHorizon.g, mZenith.b - mHorizon.b, 0};
  mTime = std::fmod(0.0f, kTwoPi);
  // Needs the horizon, span and intensity set above, and replaces the starting sun vector and
  // colour with those for time 0.
  UpdateFromTime();
  RegisterCommandsOnce();
  mAtmosphere = std::make_unique<AtmosphereBlock>();
  mAtmosphere->SetDefaults();
  mTint = Color{0, 0, 0, 0};
  mDayMode = DAY_NOON;
}

void Sun::SetTimeOfDay(float t) {
  // A NaN would stay in mTime for good, because Update only adds to it.
  if (!std::isfinite(t)) {
    Console::Instance().Log("SetTimeOfDay: " + std::to_string(t) + " is not a time in radians; the time stays",
                            LOG_ERROR);
    return;
  }
  // fmod keeps the sign, so 7 becomes about 0.717 and -7 about -0.717. A result beyond pi, such as
  // 5, is brought into range by the next Update.
  mTime = std::fmod(t, kTwoPi);
  UpdateFromTime();
}

void Sun::Update(float dt) {
  mTime += dt * mMoveRate;
  // Keeps the angle within -pi to pi with a single correction, which is enough while one step
  // stays below a full turn.
  if (mTime > kPi) mTime -= kTwoPi;
  if (mTime < -kPi) mTime += kTwoPi;
  UpdateFromTime();
  if (!mKeys) return;
  auto down = [&](char c) {
    const int s = mKeys(c);
    return s == 0 || s == 3;
  };
  // These keys move time by dt itself, whatever the move rate. The change reaches the sun vector
  // at the next update.
  if (down('O')) mTime += dt;
  if (down('L')) mTime -= dt;
  // Only a fresh press counts here, so holding the key does not race through the modes.
  if (mKeys('I') == 0) mDayMode = (mDayMode + 1) % kDayModes;
  // Adding kDayModes - 1 steps back without going negative: mode 0 becomes 6.
  if (mKeys('K') == 0) mDayMode = (mDayMode + kDayModes - 1) % kDayModes;
}

void Sun::UpdateFromTime() {
  const float t = mTime;
  mSunVector = Vector3{0, std::cos(t), std::sin(t)};
  // The light copies the sun only near noon. At t = 1 the sun vector is (0, 0.54, 0.84), but the
  // light stays at (0, 0.81, 0.59).
  const float a = std::clamp(t, -kLightClamp, kLightClamp);
  mLightDirection = Vector3{0, std::cos(a), std::sin(a)};
  // Past the horizon the tilted light swings around the vertical axis instead. At pi and at -pi
  // the opposite tilts and opposite quarter turns end in the same direction, so the wrap at
  // midnight causes no jump.
  float turn = 0;
  if (t > kPi / 2)
    turn = t - kPi / 2;
  else if (t < -kPi / 2)
    turn = t + kPi / 2;
  if (turn != 0) mLightDirection = TransformNormal(mLightDirection, Matrix4::FromRotationY(turn));
  const float h = std::clamp(std::cos(t), 0.0f, 1.0f);
  mSunColor.r = mHorizon.r + h * mSpan.r;
  mSunColor.g = mHorizon.g + h * mSpan.g;
  mSunColor.b = mHorizon.b + h * mSpan.b;
  const float c = std::cos(t);
  // Full strength down to the horizon, then a fade that reaches 0 when the cosine is -0.2. At -0.1
  // the factor is 0.5, giving alpha 50 at intensity 1.
  const float f = c >= 0 ? 1.0f : std::clamp(1 + 5 * c, 0.0f, 1.0f);
  mSunColor.a = f * mIntensity * kColorAlpha;
}

// When it returns false, both colours and the time are left untouched, so the caller has to supply
// them.
bool Sun::ModeColors(int32_t mode, Color& L, Color& A, float& t, const char*& name) {
  switch (mode) {
    case DAY_NOON:
      L = {0.9f, 0.9f, 0.9f, 1};
      A = {0.5f, 0.5f, 0.5f, 0};
      t = 0;
      name = "DayNoon";
      return true;
    case DARK_NIGHT:
      L = {0.4f, 0.4f, 0.7f, 1};
      A = {0.2f, 0.2f, 0.3f, 1};
      t = 0;
      name = "DarkNight";
      return true;
    case LIGHT_NIGHT:
      // The DARK_NIGHT colours times 1.14, alpha included.
      L = {0.456f, 0.456f, 0.798f, 1.14f};
      A = {0.228f, 0.228f, 0.342f, 1.14f};
      t = kPi;
      name = "LightNight";
      return true;
    case OVERCAST:
      L = {0.55f, 0.55f, 0.55f, 1};
      A = {0.3f, 0.3f, 0.3f, 1};
      t = 0.4f;
      name = "Overcast";
      return true;
    case DAWN:
      L = {0.9f, 0.9f, 0.7f, 1};
      A = {0.5f, 0.6f, 0.5f, 0};
      t = kPi / 2;
      name = "Dawn";
      return true;
    case AFTERNOON:
      L = {0.9f, 0.9f, 0.9f, 1};
      A = {0.5f, 0.5f, 0.5f, 0};
      t = 0.4f;
      name = "Afternoon";
      return true;
    default: name = mode == STREAM ? "Stream" : nullptr; return false;
  }
}

void Sun::SetShaderConstants(ShaderMethod& method, const Matrix4& view) {
  mLightDirection.Normalize();
  mLightPosition = mLightDirection * kLightDistance;
  // Follows the true sun, with x and z exchanged, while LightPos below comes from the tilt-limited
  // light direction.
  const float lightDir[4] = {mSunVector.z, mSunVector.y, mSunVector.x, 1};
  method.SetFloatArray("LightDir", lightDir, 4);
  const Vector4 pos{mLightPosition.x, mLightPosition.y, mLightPosition.z, 1};
  const float lightPos[4] = {pos.x, pos.y, pos.z, pos.w};
  method.SetFloatArray("LightPos", lightPos, 4);
  const Vector4 vp = TransformVector4(pos, view);
  const float viewLightPos[4] = {vp.x, vp.y, vp.z, vp.w};
  method.SetFloatArray("ViewLightPos", viewLightPos, 4);

  Console& console = Console::Instance();
  const char* name = nullptr;
  float pinned = 0;
  if (ModeColors(mDayMode, mLight, mAmbient, pinned, name)) {
    // Repeated on each call, so in a pinned mode a time set by command or key lasts only until
    // here.
    mTime = pinned;
  } else if (mDayMode == STREAM) {
    // Streams are sampled by distance from noon, so -1 and 1 give the same colours.
    mLight = mSunStream.Sample(0, std::fabs(mTime));
    mAmbient = mAmbientStream.Sample(0, std::fabs(mTime));
  } else {
    // SetDayMode stores any number, so a mode outside the enum lands here and gets white light
    // with no ambient.
    mLight = Color{1, 1, 1, 1};
    mAmbient = Color{0, 0, 0, 0};
  }
  if (name)
    console.DebugValue("DayMode", name);
  else
    console.RemoveDebugValue("DayMode");
  const float light[4] = {mLight.r, mLight.g, mLight.b, mLight.a};
  const float ambient[4] = {mAmbient.r, mAmbient.g, mAmbient.b, mAmbient.a};
  method.SetFloatArray(kLightColorParam, light, 4);
  method.SetFloatArray(kAmbientParam, ambient, 4);
  console.DebugValue("TimeofDay", ToString(mTime));
  console.DebugValue("LightColor", ColorText(mLight));
  console.DebugValue("Ambient", ColorText(mAmbient));
}

void Sun::SetSkyConstants(ShaderMethod& method) const {
  if (mAtmosphere) method.SetFloatArray("atm", &mAtmosphere->constants[0][0], AtmosphereBlock::kConstants * 4);
  const float v[4] = {mSunVector.x, mSunVector.y, mSunVector.z, 0};
  method.SetFloatArray("sun_vec", v, 4);
  const float c[4] = {mSunColor.r, mSunColor.g, mSunColor.b, mSunColor.a};
  method.SetFloatArray("sun_color", c, 4);
  method.SetVector("sun_vectan", mSunVector);
}

// The list belongs to Light and is shared by all suns; destroying a sun does not empty it.
void Sun::AddLight(Light* light) { Light::List().push_back(light); }
void Sun::RemoveLight(Light* light) { Light::RemoveLight(light); }
const std::vector<Light*>& Sun::GetLights() const { return Light::List(); }

void Sun::DarkenTint() {
  mTint.r = std::max(0.0f, mTint.r - 0.05f);
  mTint.g = std::max(0.0f, mTint.g - 0.05f);
  mTint.b = std::max(0.0f, mTint.b - 0.05f);
}

void Sun::BrightenTint() {
  mTint.r += 0.05f;
  mTint.g += 0.05f;
  mTint.b += 0.05f;
}

}  // namespace DREV
