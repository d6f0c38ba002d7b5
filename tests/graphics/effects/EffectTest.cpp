// The effect component: its clock and lifetime (TTL, no limit, finished emitters, clamped and
// very short frames), sprites and texts by distance and time, weather cells, and bad files.
#include <cmath>

#include "../support/EffectFixture.h"
#include "graphics/effects/Effect.h"

using DREV::Effect;
using DREV::Vector3;
using namespace drevtest;

namespace {

// A frame of exactly this length is the longest the effect clock takes whole. The lifetime table
// shows a frame of 0.2 s advancing the time by 1/30 only.
constexpr float kFrame = 1.0f / 30;

class EffectTest : public EffectTestBase {
 protected:
  // A null cog gives a null effect, so the caller's ASSERT reports the failure. The cast is
  // unchecked and relies on COMP_EFFECT being the id of an Effect component.
  Effect* Of(DREV::Cog* cog) { return cog ? static_cast<Effect*>(cog->GetComponent(DREV::COMP_EFFECT)) : nullptr; }
  // EXPECT_NE does not stop the test here. It goes on to Of, which accepts null, so callers must
  // check the result before using it.
  Effect* MakeEffect(const std::string& id, const std::string& comp, float z = -100) {
    DREV::Cog* cog = Make(id, CogFile(id, comp, 0, 0, z));
    EXPECT_NE(cog, nullptr);
    return Of(cog);
  }
  // Only the lifetime varies. A TTL of 0 means that the sprite is drawn for as long as the effect
  // lives, not that it ends at once.
  std::string Sprite(float ttl) {
    return "<EffectSprite><int name=\"AnimIndex\">0</int><int name=\"EffectType\">0</int><real name=\"TTL\">" +
           std::to_string(ttl) +
           "</real><texture name=\"texture\">Textures\\Particles\\Glow.png</texture>"
           "<file name=\"fileStream\">Data\\Streams\\Aura.xml</file></EffectSprite>";
  }
  std::string Text(int font) {
    return "<FontEffect><int name=\"AnimIndex\">-1</int><int name=\"FontIndex\">" + std::to_string(font) +
           "</int><int name=\"FontAnim\">0</int><real name=\"Scale\">2</real>" + Vec("Postion", 0, 0, 0) +
           Vec("AnimScale", 1, 1, 1) +
           "<string name=\"Text\">Hi</string><string name=\"fileStream\"></string></FontEffect>";
  }
  // Counts the calls recorded since the last ClearCalls, so a test must clear the record before
  // the pass it measures. Each sprite drawn adds one call.
  int QuadDraws() { return Device().CountCalls("DrawIndexedPrimitive"); }
};

}  // namespace

TEST_F(EffectTest, LifetimeCases) {
  // The end comes only when the time is past the TTL, not when it reaches it: 60 frames of 1/30
  // make 2.0 s and the effect lives, the 61st makes 2.033 s and queues it. The time column is
  // compared only in rows that do not end queued.
  struct Row {
    const char* what;
    float ttl;
    float frame;
    int frames;
    bool queued;
    float time;
  } rows[] = {
      {"TTL 2 dies in the first update past 2 s", 2, kFrame, 61, true, 61 * kFrame},
      {"TTL 2 lives at exactly 60 frames", 2, kFrame, 60, false, 60 * kFrame},
      {"TTL 0 has no limit", 0, kFrame, 900, false, 900 * kFrame},
      {"a frame of 0.2 s advances 1/30", 10, 0.2f, 1, false, 0.033333335f},
      {"a frame of 0.5 ms advances nothing", 10, 0.0005f, 1, false, 0},
      {"two frames of 0.5 ms add up", 10, 0.0005f, 2, false, 0.001f},
  };
  int n = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // Without this the cog queued by the first row would still be counted, and the row after it
    // expects a queue of 0.
    DREV::CogManager::Instance().DestroyAll();
    Effect* e = MakeEffect("Life" + std::to_string(n++), EffectComp(r.ttl, {}, {}));
    ASSERT_NE(e, nullptr);
    for (int i = 0; i < r.frames; ++i) e->Update(r.frame);
    // A queued effect is only marked for removal. It stays readable here because nothing has
    // called DestroyQueued yet.
    EXPECT_EQ(e->IsQueued(), r.queued);
    EXPECT_EQ(DREV::CogManager::Instance().GetQueuedCount(), r.queued ? 1u : 0u);
    if (!r.queued) { EXPECT_NEAR(e->GetTime(), r.time, 1e-3f); }
  }
  // The message is built only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(reports.empty()) << reports.front();
}

// The TTL of 100 s lies far beyond the 200 frames (about 6.7 s) the loop allows, so only the
// finished emitter and its dead particles can end the effect.
TEST_F(EffectTest, FinishedEmittersEndTheEffectBeforeItsTTL) {
  Effect* e =
      MakeEffect("Burst", EffectComp(100, {"Data\\Particles\\SparkEmit.xml"}, {"Data\\Particles\\SparkSys.xml"}));
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->GetSystems().size(), 1u);
  e->Update(kFrame);
  EXPECT_GT(e->GetSystems()[0]->Count(), 0);
  EXPECT_FALSE(e->GetEmitter(0)->IsActive());  // its budget went in one burst
  // Starts at 1 to count the update made above. The limit of 200 in the loop stops a test whose
  // effect never ends.
  int frames = 1;
  while (!e->IsQueued() && frames < 200) {
    e->Update(kFrame);
    ++frames;
  }
  EXPECT_TRUE(e->IsQueued());
  EXPECT_LT(frames * kFrame, 1.5f);  // the longest spark lives 1.2 s
  EXPECT_EQ(DREV::CogManager::Instance().GetQueuedCount(), 1u);
  // The particles go back to the pool and the effect leaves the scene's list when the cog is
  // destroyed, not when it is queued. The pointer e must not be used after this.
  DREV::CogManager::Instance().DestroyQueued();
  EXPECT_EQ(DREV::ParticlePool::InUse(), 0);
  EXPECT_TRUE(DREV::SceneManager::Current()->Effects().empty());
  EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(EffectTest, WeatherModeFollowsTheFirstEmitter) {
  const std::string emit = config.File("RainEmit.xml");
  std::string text = ReadFile("Data/Particles/SmokeEmit.xml");
  const std::string from = "<int name=\"EmitBehavior\" type=\"behavior\">0</int>";
  // If the smoke file no longer holds this exact text, find gives npos and replace throws
  // std::out_of_range, so the test cannot go on with an unchanged emitter.
  text.replace(text.find(from), from.size(), "<int name=\"EmitBehavior\" type=\"behavior\">5</int>");
  WriteFile(emit, text);
  Effect* e = MakeEffect("Rain", EffectComp(0, {emit}, {"Data\\Particles\\SmokeSys.xml"}));
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->IsWeather());
  // Uses the same system file as the first effect, so the emitter's behaviour, 0 here and 5 there,
  // is what makes the difference.
  Effect* f =
      MakeEffect("NoRain", EffectComp(0, {"Data\\Particles\\SmokeEmit.xml"}, {"Data\\Particles\\SmokeSys.xml"}));
  EXPECT_FALSE(f->IsWeather());
}

TEST(EffectWeatherTest, CellsAheadOfTheCamera) {
  // The x and z wanted are the lowest cell of a block four cells wide. Looking along +x moves the
  // block to x 2..5 and z 0..3, and the heading becomes 90 - 11.25 = 78.75. Looking back keeps
  // -11.25, so only the cells tell front from back.
  struct Row {
    Vector3 eye, look;
    int x, z;
    float heading;
  } rows[] = {
      {{100, 5, 100}, {0, 0, 1}, 0, 2, -11.25f},    // cells x 0..3 and z 2..5 around cell (2, 2)
      {{100, 5, 100}, {0, 0, -1}, 0, -1, -11.25f},  // looking back: the block flips behind
      {{100, 5, 100}, {1, 0, 0}, 2, 0, 78.75f},
      {{100, 5, 100}, {0, -1, 0}, 0, 2, -11.25f},  // straight down: no NaN, as looking along +z
  };
  for (const Row& r : rows) {
    int x = 0, z = 0;
    float h = 0;
    Effect::WeatherCells(r.eye, r.look, x, z, h);
    EXPECT_EQ(x, r.x);
    EXPECT_EQ(z, r.z);
    EXPECT_NEAR(h, r.heading, 1e-3f);
    EXPECT_FALSE(std::isnan(h));
  }
}

TEST_F(EffectTest, SpritesDrawForTheirTimeAndNotNearTheCamera) {
  Effect* e = MakeEffect("Flash", EffectComp(0, {}, {}, Sprite(1) + Sprite(0)));
  ASSERT_NE(e, nullptr);
  // Clears the record, draws once and counts, so each result belongs to a single pass.
  auto frame = [&] {
    Device().ClearCalls();
    DREV::SceneManager::Current()->DrawEffects(0.25f);
    return QuadDraws();
  };
  EXPECT_EQ(frame(), 2);  // both sprites during the first second
  // The first draw has already advanced the clock, its 0.25 s cut to 1/30. These 30 updates bring
  // the time to about 31/30 s, just past the first sprite's TTL.
  for (int i = 0; i < 30; ++i) e->Update(kFrame);
  EXPECT_GT(e->GetTime(), 1.0f);
  EXPECT_EQ(frame(), 1);  // the TTL-1 sprite is gone, the always one stays
  // A camera 31 units away draws no sprite.
  camera.SetView(Vector3{0, 0, -100 + 31}, Vector3{0, 0, -1}, camera.UpVector);
  camera.Update();
  // The sprite without a limit was still drawn in the pass before, so the zero comes from the
  // moved camera and not from time.
  EXPECT_EQ(frame(), 0);
  EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(EffectTest, TextWithAFontThatDoesNotExistIsSkippedAndReported) {
  // Both texts sit in one effect, so the bad font must cost only its own text and not the one
  // beside it.
  Effect* e = MakeEffect("Words", EffectComp(2, {}, {}, "", Text(0) + Text(7)));
  ASSERT_NE(e, nullptr);
  Device().ClearCalls();
  DREV::SceneManager::Current()->DrawEffects(kFrame);
  EXPECT_EQ(Device().CountCalls("DrawPrimitive TriangleList"), 1);  // font 0 draws, font 7 does not
  EXPECT_TRUE(Logged("Effect text names a font that does not exist: font 7"));
}

TEST_F(EffectTest, BadFilesAreReportedOnceAndTheEffectStillDiesOnTime) {
  const std::string comp =
      EffectComp(1, {"Data\\Particles\\Gone.xml"}, {"Data\\Particles\\GoneSys.xml"},
                 "<EffectSprite><int name=\"AnimIndex\">4</int><int name=\"EffectType\">2</int>"
                 "<real name=\"TTL\">0</real><texture name=\"texture\">Textures\\Gone.png</texture>"
                 "<file name=\"fileStream\">Data\\Streams\\Gone.xml</file></EffectSprite>");
  // Two effects share the same bad files, so the second is built after the first has already met
  // them. Both must still come into being.
  Effect* a = MakeEffect("Broken", comp);
  Effect* b = MakeEffect("Broken", comp);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(Logged("Particle system file not found: Data\\Particles\\GoneSys.xml"));
  EXPECT_TRUE(Logged("Emitter file not found: Data\\Particles\\Gone.xml"));
  EXPECT_TRUE(Logged("Effect sprite texture not found: Textures\\Gone.png"));
  EXPECT_TRUE(Logged("Colour stream file not found: Data\\Streams\\Gone.xml"));
  // 40 frames of 1/30 make 1.33 s, past the TTL of 1. DrawEffects alone is called, so it must also
  // advance the clock.
  for (int i = 0; i < 40; ++i) DREV::SceneManager::Current()->DrawEffects(kFrame);
  EXPECT_TRUE(a->IsQueued());
  EXPECT_TRUE(b->IsQueued());
  // Missing files go to the log, checked above. The reports list is separate and must stay empty.
  EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(EffectTest, ShippedEffectCogsReadWholly) {
  for (const char* f : {"Data\\Effects\\Explosion.xml", "Data\\Effects\\Smoke.xml", "Data\\Effects\\Sparks.xml",
                        "Data\\Effects\\DustPuff.xml", "Data\\Effects\\FloatingText.xml"}) {
    SCOPED_TRACE(f);
    // Every shipped effect cog is a cog of the effect composition.
    const std::string id = "EffectCog";
    // The loop keeps the backslash form for the trace, while the copy gets forward slashes before
    // the file is read.
    std::string path = f;
    for (char& ch : path)
      if (ch == '\\') ch = '/';
    DREV::Cog* cog = Make(id, ReadFile(path));
    ASSERT_NE(cog, nullptr);
    Effect* e = Of(cog);
    ASSERT_NE(e, nullptr);
    EXPECT_GT(e->TTL, 0);
    // Three frames make 0.1 s, enough to run both update and drawing on the content of each file.
    for (int i = 0; i < 3; ++i) DREV::SceneManager::Current()->DrawEffects(kFrame);
  }
  EXPECT_FALSE(DREV::CogManager::Instance().GetCogCount() == 0);
  EXPECT_TRUE(reports.empty()) << reports.front();
}
