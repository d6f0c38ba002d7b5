// The sun: direction and colours at the times the model gives numbers for, the seven day modes
// with the values they write for every lit effect, the commands, the keys and the atmosphere.
#include <cmath>

#include "../support/GraphicsFixture.h"
#include "DREV/console/Console.h"
#include "DREV/math/Matrix4.h"
#include "graphics/effects/Sun.h"
#include "graphics/render/ShaderMethod.h"

using DREV::Color;
using DREV::Sun;
using DREV::Vector3;
using namespace drevtest;

namespace {

constexpr float kPi = 3.14159265f;

// Compares each component by itself. A failure names a line in this helper, so tests that loop
// over rows add SCOPED_TRACE to show which row it was.
void ExpectVec(const Vector3& got, const Vector3& want, float eps = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, eps);
  EXPECT_NEAR(got.y, want.y, eps);
  EXPECT_NEAR(got.z, want.z, eps);
}
// Alpha is compared too, because the sun's colour carries a strength from 0 to 100 in it and not
// an opacity.
void ExpectColor(const Color& got, const Color& want, float eps = 1e-4f) {
  EXPECT_NEAR(got.r, want.r, eps);
  EXPECT_NEAR(got.g, want.g, eps);
  EXPECT_NEAR(got.b, want.b, eps);
  EXPECT_NEAR(got.a, want.a, eps);
}

class SunTest : public GraphicsTest {
 protected:
  // The engine must be started before the sun and the method can be fetched from it. A failed
  // ASSERT here keeps the test body from running with a null method.
  void SetUp() override {
    GraphicsTest::SetUp();
    Start();
    sun = drev->GetSun();
    basic = drev->GetShaderControl().GetMethod("Basic");
    ASSERT_NE(basic, nullptr);
  }
  // A shared value as every lit effect reads it.
  std::vector<float> Shared(const char* name) {
    // A parameter without a value gives an empty vector, so tests check the size before they index
    // into the result.
    const plat::ParamValue* v = basic->GetEffect()->GetValue(basic->GetEffect()->GetParameterByName(name));
    return v ? v->data : std::vector<float>{};
  }
  // Writing the constants is also the step that applies the day mode: it sets the light colours
  // and pins the time. Until then a time set by hand stays, even in the noon mode.
  void Write() { sun->SetShaderConstants(*basic, DREV::Matrix4{}); }
  Sun* sun = nullptr;
  DREV::ShaderMethod* basic = nullptr;
};

}  // namespace

TEST(SunColourTest, ZenithAndHorizonAtTurbidityTwo) {
  // The first argument is the angle from the zenith in radians, the second the turbidity. Towards
  // the horizon blue falls from 0.5209 to 0.0018 while red rises, which gives the low sun its red.
  ExpectColor(Sun::SunColour(0, 2), Color{0.6188f, 0.5880f, 0.5209f, 1}, 2e-4f);
  ExpectColor(Sun::SunColour(kPi / 2, 2), Color{0.9881f, 0.1535f, 0.0018f, 1}, 2e-4f);
  // Angles past the horizon are clamped to it; past pi they fold back.
  ExpectColor(Sun::SunColour(2.5f, 2), Sun::SunColour(kPi / 2, 2));
  // 2 pi - 0.3 is about 5.98 and folds back to 0.3. Clamping it like the 2.5 above would give the
  // horizon colour instead.
  ExpectColor(Sun::SunColour(2 * kPi - 0.3f, 2), Sun::SunColour(0.3f, 2));
}

TEST(SunNightFactorTest, Table) {
  // From 1.75 to 2 the factor follows 1 - 2.5 (2 - t): 1.8 gives 0.5 and 1.99 gives 0.975. At 1.7
  // that line would give 0.25, but the table wants 0, so the line must not be carried on down to
  // there. The sign of the time does not matter.
  struct {
    float t, n;
  } rows[] = {{0, 0},        {1.7f, 0},       {-1.7f, 0}, {1.75f, 0.375f}, {1.8f, 0.5f},
              {-1.8f, 0.5f}, {1.99f, 0.975f}, {2.0f, 1},  {kPi, 1},        {-kPi, 1}};
  for (auto r : rows) EXPECT_NEAR(Sun::NightFactor(r.t), r.n, 1e-5f) << r.t;
}

TEST_F(SunTest, SetUpAtNoon) {
  EXPECT_EQ(sun->GetTime(), 0.0f);
  EXPECT_EQ(sun->GetDayMode(), Sun::DAY_NOON);
  EXPECT_FLOAT_EQ(sun->GetMoveRate(), 0.001f);
  // The sun's colour takes this alpha of 100 at full strength and fades it below the horizon.
  EXPECT_EQ(sun->GetHorizonColor().a, 100.0f);
  EXPECT_EQ(sun->GetZenithColor().a, 100.0f);
  ExpectColor(sun->GetTint(), Color{0, 0, 0, 0});
  EXPECT_EQ(sun->GetSunStream().ColorKeys.size(), 5u);
  EXPECT_EQ(sun->GetAmbientStream().ColorKeys.size(), 5u);
  EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(SunTest, DirectionAndColourAtTheGivenTimes) {
  // This mode leaves the time free, while most of the others pin it when the constants are
  // written.
  sun->SetDayMode(Sun::STREAM);
  sun->SetTimeOfDay(0);
  ExpectVec(sun->GetSunVector(), Vector3{0, 1, 0});
  ExpectVec(sun->GetLightDirection(), Vector3{0, 1, 0});
  ExpectColor(sun->GetSunColor(),
              Color{sun->GetZenithColor().r, sun->GetZenithColor().g, sun->GetZenithColor().b, 100});

  sun->SetTimeOfDay(2.0f);
  // At time 2 the sun is below the horizon, with y = cos 2 = -0.416, but the light must still come
  // from above. It leans only 0.628 from the zenith, y = 0.809, and is turned by 2 - pi/2 = 0.429
  // about y, which gives about (-0.245, 0.809, 0.534).
  const float a = 0.62831855f, turn = 2.0f - kPi / 2;
  // (0, cos a, sin a) turned about y: x = z sin(turn)... row vector times the y rotation.
  const Vector3 l{std::sin(a) * -std::sin(turn), std::cos(a), std::sin(a) * std::cos(turn)};
  ExpectVec(sun->GetLightDirection(), l);
  ExpectVec(sun->GetSunVector(), Vector3{0, std::cos(2.0f), std::sin(2.0f)});
  const Color h = sun->GetHorizonColor();
  // cos 2 = -0.416 is below -0.2, so the disc has faded out fully: the horizon's colour with alpha
  // 0.
  ExpectColor(sun->GetSunColor(), Color{h.r, h.g, h.b, 0});
  // Between the horizon and cos t = -0.2 the disc fades: cos t = -0.1 gives half.
  sun->SetTimeOfDay(std::acos(-0.1f));
  EXPECT_NEAR(sun->GetSunColor().a, 50.0f, 1e-2f);
}

TEST_F(SunTest, TimeCommandsAndTheMoveRate) {
  DREV::Console& c = DREV::Console::Instance();
  c.Execute("SetTimeOfDay 7.0");
  // Times are kept between -pi and pi, so 7.0 becomes about 0.717. The negative time below must
  // wrap the other way, to -0.717.
  EXPECT_NEAR(sun->GetTime(), 7.0f - 2 * kPi, 1e-5f);
  c.Execute("SetTimeOfDay -7.0");
  EXPECT_NEAR(sun->GetTime(), -(7.0f - 2 * kPi), 1e-5f);
  c.Execute("SunMoveRate 0.5");
  EXPECT_FLOAT_EQ(sun->GetMoveRate(), 0.5f);
  sun->SetTimeOfDay(3.0f);
  // An update adds rate times seconds, here 0.5 x 1.
  sun->Update(1.0f);  // 3.5 wraps to 3.5 - 2 pi
  EXPECT_NEAR(sun->GetTime(), 3.5f - 2 * kPi, 1e-5f);
  sun->SetMoveRate(0.001f);
  sun->SetTimeOfDay(0);
  for (int i = 0; i < 60; ++i) sun->Update(1.0f / 60);
  EXPECT_NEAR(sun->GetTime(), 0.001f, 1e-6f);  // 1/60 000 a frame
  // Despite its name this command chooses a day mode and does not set a time.
  c.Execute("SetLightTime 4");
  EXPECT_EQ(sun->GetDayMode(), Sun::DAWN);
}

TEST_F(SunTest, TimesThatAreNotNumbersAreRefusedAndTheTimeStays) {
  const float bad[] = {std::nanf(""), INFINITY, -INFINITY};
  for (float t : bad) {
    SCOPED_TRACE(t);
    // Set again in each pass so that every bad value meets the same known state. The light
    // direction is copied before the bad call and must come out unchanged as well.
    sun->SetTimeOfDay(1.25f);
    const Vector3 light = sun->GetLightDirection();
    sun->SetTimeOfDay(t);
    EXPECT_FLOAT_EQ(sun->GetTime(), 1.25f);
    ExpectVec(sun->GetLightDirection(), light);
    EXPECT_TRUE(Logged("is not a time in radians; the time stays"));
  }
}

TEST_F(SunTest, DayModesWriteTheirColoursAndPinTheTime) {
  // The LightNight colours are those of DarkNight times 1.14, alpha included: 0.4 becomes 0.456
  // and 0.7 becomes 0.798. Mode 9 is outside the known modes and stands for the fallback: white
  // light, no ambient, no name and a free time.
  struct Row {
    int mode;
    const char* name;
    Color light, ambient;
    float time;  // NAN: unchanged
  } rows[] = {
      {0, "DayNoon", {0.9f, 0.9f, 0.9f, 1}, {0.5f, 0.5f, 0.5f, 0}, 0},
      {1, "DarkNight", {0.4f, 0.4f, 0.7f, 1}, {0.2f, 0.2f, 0.3f, 1}, 0},
      {2, "LightNight", {0.456f, 0.456f, 0.798f, 1.14f}, {0.228f, 0.228f, 0.342f, 1.14f}, kPi},
      {3, "Overcast", {0.55f, 0.55f, 0.55f, 1}, {0.3f, 0.3f, 0.3f, 1}, 0.4f},
      {4, "Dawn", {0.9f, 0.9f, 0.7f, 1}, {0.5f, 0.6f, 0.5f, 0}, kPi / 2},
      {5, "Afternoon", {0.9f, 0.9f, 0.9f, 1}, {0.5f, 0.5f, 0.5f, 0}, 0.4f},
      {9, nullptr, {1, 1, 1, 1}, {0, 0, 0, 0}, NAN},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.mode);
    sun->SetDayMode(r.mode);
    // Set after the mode, so a pinned time found below can only have come from Write.
    sun->SetTimeOfDay(1.25f);
    Write();
    ExpectColor(sun->GetLightColor(), r.light);
    ExpectColor(sun->GetAmbientColor(), r.ambient);
    EXPECT_NEAR(sun->GetTime(), std::isnan(r.time) ? 1.25f : r.time, 1e-5f);
    const std::vector<float> l = Shared(Sun::kLightColorParam), a = Shared(Sun::kAmbientParam);
    ASSERT_EQ(l.size(), 4u);
    ASSERT_EQ(a.size(), 4u);
    // Blue is the telling channel here: it differs from red in both nights and at dawn, so swapped
    // channels would show.
    EXPECT_FLOAT_EQ(l[2], r.light.b);
    EXPECT_FLOAT_EQ(a[0], r.ambient.r);
    const auto values = DREV::Console::Instance().DebugValues();
    if (r.name) {
      ASSERT_TRUE(values.count("DayMode"));
      EXPECT_EQ(values.at("DayMode"), r.name);
    } else {
      // The row before has shown a name under this key, so a mode without a name must also take
      // the old entry away.
      EXPECT_FALSE(values.count("DayMode"));
    }
    EXPECT_TRUE(values.count("TimeofDay") && values.count("LightColor") && values.count("Ambient"));
  }
}

TEST_F(SunTest, StreamModeSamplesTheStreamsAtTheAbsoluteTime) {
  sun->SetDayMode(Sun::STREAM);
  // The streams are sampled at 1.2, so morning and evening mirror each other, while the time
  // itself keeps its sign.
  sun->SetTimeOfDay(-1.2f);
  Write();
  ExpectColor(sun->GetLightColor(), sun->GetSunStream().Sample(0, 1.2f));
  ExpectColor(sun->GetAmbientColor(), sun->GetAmbientStream().Sample(0, 1.2f));
  EXPECT_NEAR(sun->GetTime(), -1.2f, 1e-6f);
}

TEST_F(SunTest, LightValuesReachEveryLitEffect) {
  sun->SetDayMode(Sun::STREAM);
  sun->SetTimeOfDay(0.3f);
  DREV::Matrix4 view;
  view.m[3][0] = 5;  // a view moved along x moves the light in view space
  sun->SetShaderConstants(*basic, view);
  const std::vector<float> dir = Shared("LightDir"), pos = Shared("LightPos"), vpos = Shared("ViewLightPos");
  ASSERT_EQ(dir.size(), 4u);
  // The direction swings in the x-y plane, but the position below swings in y-z at a distance of
  // 2000: y is about 1910.7 and z about 591. The two are not multiples of each other.
  EXPECT_NEAR(dir[0], std::sin(0.3f), 1e-5f);
  EXPECT_NEAR(dir[1], std::cos(0.3f), 1e-5f);
  EXPECT_NEAR(dir[2], 0, 1e-6f);
  EXPECT_NEAR(pos[1], 2000 * std::cos(0.3f), 1e-2f);
  EXPECT_NEAR(pos[2], 2000 * std::sin(0.3f), 1e-2f);
  EXPECT_NEAR(vpos[0], pos[0] + 5, 1e-3f);
  // Another lit effect of the library reads the same shared value.
  DREV::ShaderMethod* bump = drev->GetShaderControl().GetMethod("BumpReflect");
  ASSERT_NE(bump, nullptr);
  const plat::ParamValue* v = bump->GetEffect()->GetValue(bump->GetEffect()->GetParameterByName(Sun::kLightColorParam));
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->data, Shared(Sun::kLightColorParam));
}

TEST_F(SunTest, KeysMoveTheTimeAndCycleTheModes) {
  std::map<char, int> keys;
  // The source gives 0 for a key pressed this turn, 3 for one held and 2 for one that is up. The
  // map is captured by reference, so each change to it is seen by the next Update.
  sun->SetKeySource([&](char c) { return keys.count(c) ? keys[c] : 2; });
  // With the rate at 0 only the keys can move the time, by one radian per second held.
  sun->SetMoveRate(0);
  sun->SetTimeOfDay(0);
  keys['O'] = 0;  // pressed this turn
  sun->Update(0.5f);
  EXPECT_NEAR(sun->GetTime(), 0.5f, 1e-6f);
  keys['O'] = 3;  // held
  sun->Update(0.5f);
  EXPECT_NEAR(sun->GetTime(), 1.0f, 1e-6f);
  keys.clear();
  keys['L'] = 3;
  sun->Update(0.25f);
  EXPECT_NEAR(sun->GetTime(), 0.75f, 1e-6f);
  keys.clear();
  sun->SetDayMode(9);
  keys['I'] = 0;
  // A step of 0 seconds keeps the time still, so only the mode can change.
  sun->Update(0);
  EXPECT_EQ(sun->GetDayMode(), 3);  // (9 + 1) mod 7
  keys['I'] = 3;                    // held does not step again
  sun->Update(0);
  EXPECT_EQ(sun->GetDayMode(), 3);
  keys.clear();
  keys['K'] = 0;
  sun->Update(0);
  EXPECT_EQ(sun->GetDayMode(), 2);
  sun->SetDayMode(0);
  // K is still marked as pressed this turn in the map, so this update steps back once more.
  sun->Update(0);
  EXPECT_EQ(sun->GetDayMode(), 6);  // K from 0 wraps to the last mode
  // With the keyboard taken (the source reports every key up) nothing changes.
  keys.clear();
  // A whole second passes, so a key wrongly taken as held would show.
  sun->Update(1);
  EXPECT_EQ(sun->GetDayMode(), 6);
}

TEST_F(SunTest, AtmosphereConstants) {
  const DREV::AtmosphereBlock& a = sun->GetAtmosphere();
  EXPECT_FLOAT_EQ(a.constants[0][0], 0.00069715298f * 0.06f);
  EXPECT_FLOAT_EQ(a.constants[1][2], 0.0105143f * 0.001f);
  // Row 4 is the sum of two coefficients with different scales, 0.06 and 0.001. Row 5 divides it
  // by ln 2 and row 6 holds its reciprocals, so a change to either scale moves all three rows.
  EXPECT_FLOAT_EQ(a.constants[4][1], 0.00117891f * 0.06f + 0.00739969f * 0.001f);
  EXPECT_NEAR(a.constants[5][0], a.constants[4][0] / std::log(2.0f), 1e-9f);
  // Coefficients this small have reciprocals in the thousands (the middle one, about 7.8e-5, gives
  // some 12,800), hence the wider tolerance.
  EXPECT_NEAR(a.constants[6][2], 1 / a.constants[4][2], 1e-2f);
  EXPECT_EQ(a.constants[6][3], 0.0f);
  // 1 + g, not 1 + g^2.
  EXPECT_FLOAT_EQ(a.constants[7][0], 1 - 0.98f * 0.98f);
  EXPECT_FLOAT_EQ(a.constants[7][1], 1.98f);
  EXPECT_FLOAT_EQ(a.constants[7][2], 1.96f);
  EXPECT_FLOAT_EQ(a.constants[9][0], 0.27f);
  EXPECT_FLOAT_EQ(a.constants[9][1], 1.33f);
  EXPECT_FLOAT_EQ(a.constants[10][0], 0.138f * 0.2f);
}

TEST_F(SunTest, TintStepsAndTheLightList) {
  sun->SetTint(Color{0.03f, 0.5f, 1, 0.7f});
  // Each step is 0.05 on red, green and blue and leaves alpha alone. Red stops at 0 instead of
  // going to -0.02, so brightening afterwards gives 0.05 and not the 0.03 it began with.
  sun->DarkenTint();
  ExpectColor(sun->GetTint(), Color{0, 0.45f, 0.95f, 0.7f});
  sun->BrightenTint();
  ExpectColor(sun->GetTint(), Color{0.05f, 0.5f, 1.0f, 0.7f});
  sun->NextDayMode();
  EXPECT_EQ(sun->GetDayMode(), 1);
}
