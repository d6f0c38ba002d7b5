// The real program in a copy of the built data folder: a start-up script makes a camera cog
// from a composition file, lets a few frames render, captures the back buffer with
// "ScreenCap" and ends with exit. The capture is read back and checked. A second run puts a
// HUD display in front of a camera and shows its bar through the display's named functions. A
// third makes a light, the ground and the sample models from cog files and finds each model at
// its place, lit, with its blob shadow.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "GraphicsRun.h"

namespace fs = std::filesystem;

namespace {

constexpr double kTimeoutSeconds = 60.0;

// How every script here ends: a few frames, one capture, then the end.
const char* kCaptureThenExit = R"(local frames = 0
function DUpdate()
  frames = frames + 1
  if frames == 5 then D.ScreenCap() end
  if frames == 6 then D.exit() end
end
)";

const char* kStartup = R"(-- Capture run: a camera cog, a few frames, one capture, then the end.
local camera = D.Create("TestCamera")
if camera then D.Mes("capture run: camera cog made") end
)";

// The shared data copy, less the sky: these runs check the cleared background, and without its
// dome the sky draws nothing. The script's start is followed by the frames that capture.
bool PrepareData(gfxrun::GraphicsRun& run, const std::string& scriptFile, const std::string& scriptStart) {
  if (!run.Prepare(scriptFile, scriptStart + kCaptureThenExit)) return false;
  fs::remove(run.Data() / "Models" / "skydome.dmf");
  return true;
}

// Runs the program on the folder, expects a clean end with the script's log line, and reads the
// one 800 x 600 capture it made.
void RunAndReadCapture(const gfxrun::GraphicsRun& run, const std::string& logLine, plat::DecodedImage* img) {
  ASSERT_NO_FATAL_FAILURE(run.Run(kTimeoutSeconds));
  std::string log = run.Log();
  EXPECT_NE(log.find(logLine), std::string::npos) << log;
  ASSERT_NO_FATAL_FAILURE(run.ReadCapture(0, img));
  ASSERT_EQ(img->info.width, 800u);
  ASSERT_EQ(img->info.height, 600u);
  EXPECT_FALSE(fs::exists(run.Data() / "screenshot1.png"));  // one capture, one file
}

}  // namespace

TEST(CaptureRun, CameraCogFramesAreCapturedAndTheProgramEndsCleanly) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  gfxrun::GraphicsRun run;
  ASSERT_TRUE(PrepareData(run, "CaptureRun.lua", kStartup)) << "config.xml names no start-up script";
  run.WriteComposition("TestCamera", "Cameras", 5);

  plat::DecodedImage img;
  RunAndReadCapture(run, "capture run: camera cog made", &img);
  if (HasFatalFailure()) return;
  // The frame is the opaque grey clear wherever nothing was drawn.
  const std::vector<uint8_t>& px = img.faces[0].rgba;
  const int probes[][2] = {{0, 0}, {799, 0}, {0, 599}, {799, 599}, {400, 300}};
  for (const auto& p : probes) {
    const uint8_t* c = &px[(size_t(p[1]) * 800 + size_t(p[0])) * 4];
    for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(c[ch], 128, 2) << "pixel " << p[0] << "," << p[1];
    EXPECT_EQ(c[3], 255);
  }
}

namespace {

// The display's centre (10 above its cog) 10 units ahead of the camera: about 72 pixels a
// unit on the 600-row screen, so the bar's background spans x 139..661 and y 253..347.
const char* kHudStartup = R"(-- HUD run: a camera, a display in front of it with its bar half full of red, one capture.
local camera = D.Create("Cogs\\HudCamera.xml")
local hud = D.CreateAt("HudBar", Vector3(0, -10, -10))
if camera and hud then D.Mes("hud run: camera and display made") end
hud.SetPercent(0.5)
hud.SetHUDColor(Color(1, 0, 0, 1))
hud.ShowBar(true)
)";

}  // namespace

TEST(CaptureRun, HudBarShownThroughItsNamedFunctionsIsCaptured) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  gfxrun::GraphicsRun run;
  ASSERT_TRUE(PrepareData(run, "HudRun.lua", kHudStartup)) << "config.xml names no start-up script";
  run.WriteComposition("TestCamera", "Cameras", 5);
  run.WriteComposition("HudBar", "Displays", 14);
  // At the origin looking down -z with y up.
  run.Write("Cogs/HudCamera.xml", gfxrun::CameraCog("TestCamera", {}));

  plat::DecodedImage img;
  RunAndReadCapture(run, "hud run: camera and display made", &img);
  if (HasFatalFailure()) return;
  const std::vector<uint8_t>& px = img.faces[0].rgba;
  struct Probe {
    int x, y;
    int rgb[3];
    const char* what;
  } probes[] = {
      {270, 300, {255, 0, 0}, "the fill"},
      {530, 300, {102, 102, 102}, "the background beside the fill"},
      {20, 300, {128, 128, 128}, "the clear left of the bar"},
      {780, 300, {128, 128, 128}, "the clear right of the bar"},
      {400, 100, {128, 128, 128}, "the clear above the bar"},
      {400, 500, {128, 128, 128}, "the clear below the bar"},
  };
  for (const Probe& p : probes) {
    const uint8_t* c = &px[(size_t(p.y) * 800 + size_t(p.x)) * 4];
    for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(c[ch], p.rgb[ch], 4) << p.what << " channel " << ch;
    EXPECT_EQ(c[3], 255) << p.what;
  }
}

namespace {

const char* kWhite =
    "<color name=\"ModelColor\"><real name=\"Red\">1</real><real name=\"Green\">1</real>"
    "<real name=\"Blue\">1</real><real name=\"Alpha\">1</real></color>\n";

const char* kAnimationFields =
    "<bool name=\"AnimationActive\">true</bool>\n<uint name=\"CurAnimation\">0</uint>\n"
    "<real name=\"CurTime\">0</real>\n<real name=\"AnimationRate\">1</real>\n"
    "<bool name=\"LoopAnimation\">true</bool>\n";

std::string ModelBody(const std::string& mesh, const std::vector<std::string>& materials, int shadowType,
                      float shadowSize, float scale) {
  std::string s = "<file name=\"ModelFileName\">" + mesh +
                  "</file>\n<file name=\"ShadowFileName\"></file>\n"
                  "<int name=\"ShadowType\">" +
                  std::to_string(shadowType) + "</int>\n<real name=\"ShadowSize\">" + std::to_string(shadowSize) +
                  "</real>\n<real name=\"Scale\">" + std::to_string(scale) + "</real>\n" + kWhite +
                  "<string name=\"shader\" type=\"FileShader\">Basic</string>\n<list name=\"Materials\" size=\"" +
                  std::to_string(materials.size()) + "\" type=\"file\">\n";
  for (const std::string& m : materials) s += "<file>" + m + "</file>\n";
  return s + "</list>\n" + kAnimationFields + "<list name=\"FileAnimations\" size=\"0\" type=\"file\">\n</list>\n";
}

std::string SkinBody(const std::string& file, const std::string& material, int shadowType) {
  return "<file name=\"MeshFileName\">" + file + "</file>\n<file name=\"SkelFileName\">" + file + "</file>\n" +
         "<int name=\"ShadowType\" type=\"ShadowType\">" + std::to_string(shadowType) + "</int>\n" + kWhite +
         "<int name=\"SkinType\" type=\"SkinType\">0</int>\n<int name=\"LODLimit\">200</int>\n"
         "<real name=\"Scale\">1</real>\n<string name=\"shader\" type=\"FileShader\">Skin</string>\n"
         "<file name=\"FileMaterial\">" +
         material + "</file>\n" + kAnimationFields + "<list name=\"FileAnimations\" size=\"1\" type=\"file\">\n<file>" +
         file + "</file>\n</list>\n";
}

const char* kModelStartup = R"(-- Model run: a camera, a light, the ground and three sample models, one capture.
local made = 0
for _, name in ipairs({"Camera", "Light", "Ground", "Blocks", "Turret", "Walker"}) do
  if D.Create("Cogs\\ModelRun\\" .. name .. ".xml") then made = made + 1 end
end
D.Mes("model run: " .. made .. " cogs made")
)";

// The camera of the model run: at (0, 4, 16) looking down -z, 45 degrees high on a 4:3 screen.
// Its right is world -x. The pixel of a world point:
std::array<int, 2> ModelRunPixel(float x, float y, float z) {
  const float t = std::tan(0.785398185f / 2), d = 16 - z;
  const float nx = -x / (d * t * (4.0f / 3.0f)), ny = (y - 4) / (d * t);
  return {int(std::lround((nx + 1) * 400)), int(std::lround((1 - ny) * 300))};
}

}  // namespace

TEST(CaptureRun, ModelsAreDrawnAtTheirPlacesLitAndWithTheirShadows) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  gfxrun::GraphicsRun run;
  ASSERT_TRUE(PrepareData(run, "ModelRun.lua", kModelStartup)) << "config.xml names no start-up script";
  run.WriteComposition("TestCamera", "Cameras", 5);
  run.WriteComposition("TestLight", "Lights", 10);
  run.WriteComposition("TestModel", "Models", 4);
  run.WriteComposition("TestSkin", "Models", 6);
  const std::string cogs = "Cogs/ModelRun/";
  run.Write(cogs + "Camera.xml", gfxrun::CameraCog("TestCamera", {{0, 4, 16}}));
  std::string light = "<string name=\"LightType\">Directional</string>\n<bool name=\"Active\">true</bool>\n";
  for (const char* f : {"Attenuation0", "Attenuation1", "Attenuation2", "Falloff", "Range", "Theta", "Phi"})
    light += std::string("<real name=\"") + f + "\">0</real>\n";
  light += gfxrun::VectorXml("Direction", 0, -1, 0) + kWhite;
  light.replace(light.rfind("ModelColor"), 10, "Diffuse");
  light += kWhite;
  light.replace(light.rfind("ModelColor"), 10, "Specular");
  run.Write(cogs + "Light.xml", gfxrun::CogFile("TestLight", {{10, 20, 10}}, "Light", 10, light));
  run.Write(cogs + "Ground.xml",
            gfxrun::CogFile("TestModel", {{0, 0, 0}}, "Model", 4,
                            ModelBody("Models/Plane.dmf", {"Materials/Samples/Ground.xml"}, 0, 0, 60)));
  run.Write(cogs + "Blocks.xml", gfxrun::CogFile("TestModel", {{5, 0, 0}}, "Model", 4,
                                                 ModelBody("Models/Samples/Blocks.dmf",
                                                           {"Materials/Samples/Red.xml", "Materials/Samples/Green.xml",
                                                            "Materials/Samples/Blue.xml"},
                                                           2, 6, 1)));
  run.Write(cogs + "Turret.xml",
            gfxrun::CogFile("TestModel", {{0, 0, 0}}, "Model", 4,
                            ModelBody("Models/Samples/Turret.dmf", {"Materials/Samples/Turret.xml"}, 2, 4, 1)));
  run.Write(cogs + "Walker.xml",
            gfxrun::CogFile("TestSkin", {{-5, 0, 0}}, "SkinModel", 6,
                            SkinBody("Models/Samples/Walker.dmf", "Materials/Samples/Walker.xml", 2)));

  plat::DecodedImage img;
  RunAndReadCapture(run, "model run: 6 cogs made", &img);
  if (HasFatalFailure()) return;
  const std::vector<uint8_t>& px = img.faces[0].rgba;
  auto at = [&](float x, float y, float z) {
    auto p = ModelRunPixel(x, y, z);
    const uint8_t* c = &px[(size_t(std::clamp(p[1], 0, 599)) * 800 + size_t(std::clamp(p[0], 0, 799))) * 4];
    return std::array<int, 3>{c[0], c[1], c[2]};
  };
  const std::array<int, 3> ground = at(0, 0, 9);  // open ground in front of everything
  EXPECT_GT(ground[0], ground[2] + 40) << "the sandy ground, lit";
  auto differs = [](const std::array<int, 3>& a, const std::array<int, 3>& b) {
    int d = 0;
    for (int i = 0; i < 3; ++i) d = std::max(d, std::abs(a[size_t(i)] - b[size_t(i)]));
    return d;
  };
  // Each model at its place, in its own colours.
  const struct {
    const char* what;
    float x, y, z;
    int strong, weak;  // channels: the first well above the second
  } parts[] = {
      {"the red block", 3.5f, 0.5f, 0.5f, 0, 2},
      {"the green block", 5, 1, 0.5f, 1, 0},
      {"the blue block", 6.5f, 1.5f, 0.5f, 2, 0},
      {"the walker's chest", -5, 1.55f, 0.2f, 0, 2},
  };
  for (const auto& p : parts) {
    const std::array<int, 3> c = at(p.x, p.y, p.z);
    EXPECT_GT(c[size_t(p.strong)], c[size_t(p.weak)] + 30) << p.what;
    EXPECT_GT(differs(c, ground), 30) << p.what;
  }
  EXPECT_GT(differs(at(0, 0.25f, 0.6f), ground), 30) << "the turret's base";
  // The blob shadows darken the ground about each model's foot.
  const struct {
    const char* what;
    float x, z;
  } shadows[] = {{"beside the turret", 0.75f, 0.2f}, {"beside the blocks", 5, 1.4f}, {"beside the walker", -5, 1.0f}};
  for (const auto& s : shadows) {
    const std::array<int, 3> c = at(s.x, 0, s.z);
    EXPECT_LT(c[0], ground[0] - 15) << s.what;
  }
  // The sky above the horizon is the clear colour.
  const uint8_t* corner = &px[(5 * 800 + 5) * 4];
  for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(corner[ch], 128, 2);
}
