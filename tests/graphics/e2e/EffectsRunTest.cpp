// The real program in a copy of the built data folder, under a sky at a set time of day: a
// start-up script spawns the explosion and smoke effect cogs and a strike beam in front of a
// camera, captures a frame while they show and one after their lifetimes, and lists the cogs
// both times. The first capture shows them where they stand; afterwards their cogs are gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "GraphicsRun.h"

namespace {

constexpr double kTimeoutSeconds = 90.0;

// The explosion 30 ahead, 6 down and 6 to the camera's right (-x), the smoke 6 to its left:
// about 24 pixels a unit on the 600-row screen, so they stand near (544, 444) and (256, 444).
// The smoke thickens over its first second, so the explosion and the strike beam (which lives
// half a second of real time) are made a second later, just before the first capture.
const char* kScript = R"(-- Effects run: a camera, the afternoon sun, two effect cogs and a beam; two captures.
local camera = D.Create("Cogs\\EffectCamera.xml")
D.SetLightTime(6)
D.SetTimeOfDay(1.0)
local smoke = D.CreateAt("Smoke", Vector3(6, -6, -30))
local frames = 0
local shownAt = nil
function DUpdate()
  frames = frames + 1
  if not shownAt and GameTime >= 1 and frames >= 30 then
    local boom = D.CreateAt("Explosion", Vector3(-6, -6, -30))
    D.ZapStrike(Vector3(0, -5, -40))
    if camera and boom and smoke then D.Mes("effects run: made") end
    shownAt = frames
  end
  if shownAt and frames == shownAt + 1 then
    D.ScreenCap()
    D.Mes("effects run: listing while shown")
    D.dis()
  end
  if shownAt and frames >= shownAt + 360 and GameTime > 11 and not done then
    done = true
    D.Mes("effects run: listing after")
    D.dis()
    D.ScreenCap()
  end
  if done and frames > shownAt + 362 then D.exit() end
end
)";

struct Picture {
  plat::DecodedImage img;
  // Mean of r + g + b over a square of half-size h about (x, y).
  double Mean(int x, int y, int h) const {
    double sum = 0;
    int n = 0;
    for (int j = y - h; j <= y + h; ++j)
      for (int i = x - h; i <= x + h; ++i) {
        const uint8_t* p = &img.faces[0].rgba[(size_t(j) * img.info.width + size_t(i)) * 4];
        sum += p[0] + p[1] + p[2];
        ++n;
      }
    return sum / n;
  }
  // The largest brightness gain over another capture along a row between two columns.
  double MaxGain(const Picture& other, int y, int x0, int x1) const {
    double best = 0;
    for (int x = x0; x <= x1; ++x) best = std::max(best, Mean(x, y, 0) - other.Mean(x, y, 0));
    return best;
  }
};

}  // namespace

TEST(EffectsRun, EffectCogsAndABeamShowAndTheCogsEndOnTime) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  gfxrun::GraphicsRun run;
  ASSERT_TRUE(run.Prepare("EffectsRun.lua", kScript));
  run.WriteComposition("EffectCamera", "Cameras", 5);
  // At the origin looking down -z with y up.
  run.Write("Cogs/EffectCamera.xml", gfxrun::CameraCog("EffectCamera", {}));
  ASSERT_NO_FATAL_FAILURE(run.Run(kTimeoutSeconds));
  const std::string log = run.Log();
  ASSERT_NE(log.find("effects run: made"), std::string::npos) << log;
  const size_t shown = log.find("effects run: listing while shown"), after = log.find("effects run: listing after");
  ASSERT_NE(shown, std::string::npos);
  ASSERT_NE(after, std::string::npos);
  const std::string during = log.substr(shown, after - shown), later = log.substr(after);
  // Both effect cogs are listed while they show; afterwards only the camera is.
  auto count = [](const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count(during, "Type: EffectCog"), 2) << during;
  EXPECT_EQ(count(later, "Type: EffectCog"), 0) << later;
  EXPECT_EQ(count(later, "Type: EffectCamera"), 1) << later;
  EXPECT_EQ(log.find("not found"), std::string::npos) << "a data file is missing";

  Picture first, last;
  ASSERT_NO_FATAL_FAILURE(run.ReadCapture(0, &first.img));
  ASSERT_NO_FATAL_FAILURE(run.ReadCapture(1, &last.img));
  ASSERT_EQ(first.img.info.width, 800u);
  // The explosion's fire brightens its place; once it is gone the sky shows there again.
  EXPECT_GT(first.Mean(544, 444, 12), last.Mean(544, 444, 12) + 150);
  // The smoke lies over the haze below the horizon.
  EXPECT_GT(std::fabs(first.Mean(256, 444, 12) - last.Mean(256, 444, 12)), 15);
  // The beam crosses the upper sky somewhere between the two.
  EXPECT_GT(first.MaxGain(last, 120, 200, 600), 150);
  // Far from every effect the two captures agree.
  EXPECT_NEAR(first.Mean(60, 560, 10), last.Mean(60, 560, 10), 20);
}
