// The graphics console commands and mapped functions: the whole table with its descriptions,
// the switches, terrain queries, picking and deformation under the mouse, the info-map save and
// its file-name check and the bounded debug lines.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <filesystem>

#include "DREV/cog/CogComposer.h"
#include "DREV/cog/Positional.h"
#include "DREV/console/Console.h"
#include "DREV/math/Quat.h"
#include "TerrainFixture.h"
#include "graphics/GraphicsGui.h"
#include "graphics/scene/Camera.h"

namespace {

using DREV::Vector3;
using drevtest::TerrainTest;

// A GUI that draws nothing and reports fixed numbers. The mouse rests at (400, 300), the middle of
// the 800 x 600 screen, so a pick under it follows the camera's line of sight and its hit can be
// worked out by hand.
struct FakeGui : DREV::GraphicsGui {
  float x = 400, y = 300;
  bool active = true, mouse = true;
  void Init(plat::GfxDevice&) override {}
  void Shutdown() override {}
  void Update() override {}
  void Draw() override {}
  void SetScreenSize(int, int) override {}
  float GetMouseX() const override { return x; }
  float GetMouseY() const override { return y; }
  int GetScreenWidth() const override { return 800; }
  int GetScreenHeight() const override { return 600; }
  void ToggleActive() override { active = !active; }
  bool ShowsMouse() const override { return mouse; }
};

// The GUI and the button state are members because the drev is given a pointer to one and a
// callback reading the other, so both have to outlive the body of a test.
class GraphicsCommands : public TerrainTest {
 protected:
  void SetUp() override {
    TerrainTest::SetUp();
    // Start creates the drev, so it has to come before the two calls made through that pointer.
    // RegisterTypes then supplies the commands and mapped functions that the tests look up by
    // name.
    Start();
    drev->SetGui(&gui);
    drev->RegisterTypes();
  }
  void TearDown() override {
    // The cameras that a test made are destroyed first, before the base class takes down its own
    // state.
    DREV::CogManager::Instance().DestroyAll();
    TerrainTest::TearDown();
  }
  // A camera at eye looking along dir.
  DREV::Camera* MakeCamera(Vector3 eye, Vector3 dir) {
    DREV::CogManager& cm = DREV::CogManager::Instance();
    // The manager is a singleton and keeps its archetypes from one call to the next, so the
    // composition is built only when the name is not yet known.
    if (!cm.FindArchetype("PickCamera")) {
      auto* composer = new DREV::CogComposer;
      composer->SetName("PickCamera");
      composer->AddComponent(DREV::COMP_POSITIONAL, &DREV::PositionalFactory::Instance());
      composer->AddComponent(DREV::COMP_CAMERA, &DREV::CameraFactory::Instance());
      cm.RegisterArchetype("PickCamera", composer);
    }
    DREV::Cog* cog = cm.Create("PickCamera");
    auto* camera = static_cast<DREV::Camera*>(cog->GetComponent(DREV::COMP_CAMERA));
    auto* pos = static_cast<DREV::Positional*>(cog->GetComponent(DREV::COMP_POSITIONAL));
    // The up vector, eye and orientation are all set before Update, so that the camera works from
    // the new placement and not from the one it was created with.
    camera->UpVector = Vector3{0, 1, 0};
    pos->Position = eye;
    pos->Orientation = DREV::Quat::FromDirection(dir);
    camera->Update();
    return camera;
  }
  // Runs a command through an argument buffer instead of console text, so that its vector result
  // can be read back. The command leaves its answer in the buffer that carried its argument. A
  // result of (-99, -99, -99) means the command was not found or its call failed, which a real
  // answer of zero could not be told from otherwise.
  Vector3 CallVector(const char* name, const Vector3* arg) {
    // An ASSERT cannot be used in a function that returns a value, so a missing command is
    // recorded here and the null pointer is tested again before the call.
    DREV::Command* c = DREV::Console::Instance().FindCommand(name);
    EXPECT_NE(c, nullptr) << name;
    DREV::ArgumentCursor args = DREV::ArgumentBuffer::Acquire();
    if (arg) args.Push(*arg);
    // Pushing moves the cursor past the argument, so it is rewound for the command to read, and
    // once more after the call for the result to be popped.
    args.SeekStart();
    Vector3 out{-99, -99, -99};
    if (c && c->Call(args)) {
      args.SeekStart();
      out = args.Pop<Vector3>();
    }
    args.Release();
    return out;
  }
  FakeGui gui;
  bool pressed = false;
};

TEST_F(GraphicsCommands, TheWholeTableIsRegisteredWithItsDescriptions) {
  const std::pair<const char*, const char*> table[] = {{"Fullscreen", "Toggles Fullscreen"},
                                                       {"Wire", "Toggles Wireframe"},
                                                       {"Simple", "Toggles Overall Simple Graphics"},
                                                       {"Shadow", "Toggles Shadows"},
                                                       {"FPS", "Toggles FPS"},
                                                       {"HUD", "Toggles HUD"},
                                                       {"Particles", "Toggles Particles"},
                                                       {"SetResolution", "Set Resolution (Width,Height)"},
                                                       {"Bounding", "Show Bounding Volumes"},
                                                       {"Objs", "Show Model Objects"},
                                                       {"Tera", "Show Model Terrain"},
                                                       {"Anim", "Process Animations"},
                                                       {"VSync", "Activate Vertical Sync"},
                                                       {"RenderLoading", "Render Loading Screen"},
                                                       {"DoneLoading", "End Loading Process"},
                                                       {"ScreenPick", "Pick an Object On Screen"},
                                                       {"GenIK", "IK"},
                                                       {"ScreenCap", "Screen Capture"},
                                                       {"AddLine", "Add Line"},
                                                       {"SetLOD", "Set LOD Limit"},
                                                       {"SaveInfo", "Save Current Terrain Info Map"},
                                                       {"SetShadows", "Set Shadows"},
                                                       {"SetFullScreen", "Set FullScreen"},
                                                       {"SetVSync", "Activate Vertical Sync"},
                                                       {"GetTerrainHeight", "Gets the height of the terrain"},
                                                       {"GetTerrainIntersection", "GetTerrainIntersection"}};
  const auto& commands = DREV::Console::Instance().Commands();
  for (const auto& [name, description] : table) {
    std::string key = name;
    // The cast matters because tolower is undefined for negative values, which a plain char may
    // hold.
    for (char& ch : key) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    auto it = commands.find(key);
    // The lower-case key is tried first and the name as written second, so the check holds
    // whichever of the two spellings the console uses as its key.
    if (it == commands.end()) it = commands.find(name);
    ASSERT_NE(it, commands.end()) << name;
    EXPECT_EQ(it->second.description, description) << name;
  }
  // These two are mapped functions, kept by the cog manager and not in the console's command
  // table, so they are looked up apart.
  EXPECT_NE(DREV::CogManager::Instance().FindMappedFunction("Deform"), nullptr);
  EXPECT_NE(DREV::CogManager::Instance().FindMappedFunction("CycleAnimations"), nullptr);
}

TEST_F(GraphicsCommands, SwitchesFlipTheirFlags) {
  DREV::Console& c = DREV::Console::Instance();
  // Pointers to members let one loop read a different flag for each command.
  struct Case {
    const char* command;
    bool DREV::RenderToggles::*flag;
  } cases[] = {{"Wire", &DREV::RenderToggles::Wireframe},      {"Shadow", &DREV::RenderToggles::Shadows},
               {"FPS", &DREV::RenderToggles::ShowFPS},         {"Particles", &DREV::RenderToggles::ShowParticles},
               {"Bounding", &DREV::RenderToggles::ShowBounds}, {"Objs", &DREV::RenderToggles::ShowObjects},
               {"Tera", &DREV::RenderToggles::ShowTerrain},    {"Anim", &DREV::RenderToggles::ProcessAnimations}};
  for (const Case& k : cases) {
    const bool before = drev->Toggles.*k.flag;
    c.Execute(k.command);
    EXPECT_EQ(drev->Toggles.*k.flag, !before) << k.command;
    // The second run checks the way back as well, and leaves the flag as it was for the commands
    // that follow.
    c.Execute(k.command);
    EXPECT_EQ(drev->Toggles.*k.flag, before) << k.command;
  }
  // The command reaches the GUI through ToggleActive. The flag starts true, so a single run leaves
  // it false.
  c.Execute("HUD");
  EXPECT_FALSE(gui.active);
  c.Execute("SetShadows false");
  EXPECT_FALSE(drev->Toggles.Shadows);
  c.Execute("SetLOD 12.5");
  EXPECT_FLOAT_EQ(drev->Toggles.LODLimit, 12.5f);
  // "Simple" changes nothing.
  const bool flags[] = {drev->Toggles.Wireframe, drev->Toggles.Shadows, drev->Toggles.ShowFPS,
                        drev->Toggles.ShowParticles, drev->Toggles.ShowObjects};
  c.Execute("Simple");
  const bool after[] = {drev->Toggles.Wireframe, drev->Toggles.Shadows, drev->Toggles.ShowFPS,
                        drev->Toggles.ShowParticles, drev->Toggles.ShowObjects};
  EXPECT_TRUE(std::equal(std::begin(flags), std::end(flags), std::begin(after)));
}

TEST_F(GraphicsCommands, TerrainHeightAndIntersection) {
  // The y of 99 must not affect the answer: column 10 of the slope below has height 2 * 10 = 20,
  // and that is what comes back in y.
  const Vector3 point{10, 99, 20};
  EXPECT_EQ(CallVector("GetTerrainHeight", &point), (Vector3{0, 0, 0})) << "no height map";
  MakeLevel(33, 33, [](unsigned x, unsigned) { return uint8_t(2 * x); });
  EXPECT_EQ(CallVector("GetTerrainHeight", &point), (Vector3{10, 20, 20}));
  // Ground that is not a number (a deformation gone wrong) answers 0, logged, never nan.
  for (int c = 9; c <= 11; ++c)
    for (int r = 19; r <= 21; ++r) DREV::HeightMap::Active->Vertex(c, r).y = std::nanf("");
  // Here x and z are returned and only y becomes 0, unlike the case without a height map, where
  // the whole vector is zero. All nine vertices around (10, 20) were spoiled, so every cell
  // touching the point is affected.
  EXPECT_EQ(CallVector("GetTerrainHeight", &point), (Vector3{10, 0, 20}));
  EXPECT_TRUE(drevtest::Logged("GetTerrainHeight: the ground is not a number there; 0 answered"));
  // The slope of 2 per column is put back, so the intersections below meet sound ground again.
  for (int c = 9; c <= 11; ++c)
    for (int r = 19; r <= 21; ++r) DREV::HeightMap::Active->Vertex(c, r).y = float(2 * c);
  // Without a camera the intersection stays where it was (nothing yet).
  EXPECT_EQ(CallVector("GetTerrainIntersection", nullptr), (Vector3{0, 0, 0}));
  // The small z keeps the view direction from being exactly parallel to the up vector, which would
  // leave the camera no defined sideways axis. Over the 50 units down to y 0 it moves the hit by
  // 0.005 at most, well within the tolerance of 0.05. The height expected at column 16 is 2 * 16 =
  // 32.
  MakeCamera({16, 50, 16}, {0, -1, 0.0001f});
  const Vector3 down = CallVector("GetTerrainIntersection", nullptr);
  EXPECT_NEAR(down.x, 16, 0.05);
  EXPECT_NEAR(down.z, 16, 0.05);
  EXPECT_NEAR(down.y, 32, 0.1) << "seated on the height map";
  MakeCamera({16, 50, 16}, {0, 1, 0.0001f});  // looking up: the plane is behind the camera
  EXPECT_EQ(CallVector("GetTerrainIntersection", nullptr), down) << "the cursor stays where it was";
}

TEST_F(GraphicsCommands, DeformRaisesAMoundUnderTheMouseOnlyWhenTheButtonGoesDown) {
  MakeFlat(33, 10);
  // The callback reads the field on each call, so changing it later is enough to press the button.
  drev->SetLeftButtonPressed([this] { return pressed; });
  MakeCamera({16, 50, 16}, {0, -1, 0.0001f});
  drev->Deform();
  EXPECT_FLOAT_EQ(map->Vertex(16, 16).y, 10.0f) << "button not pressed this turn";
  pressed = true;
  drev->Deform();
  EXPECT_NEAR(map->Vertex(16, 16).y, 15.0f, 0.05f) << "kind 0, inner radius 5: a sphere cap of 5";
  // Nine rows from the middle of the mound the ground keeps its height of 10, so the change stays
  // local.
  EXPECT_FLOAT_EQ(map->Vertex(16, 25).y, 10.0f);
}

TEST_F(GraphicsCommands, SaveInfoWritesOnlyPlainNamesInTheDataFolder) {
  DREV::Console& c = DREV::Console::Instance();
  c.Execute("SaveInfo nothing.bmp");
  EXPECT_FALSE(std::filesystem::exists("nothing.bmp")) << "no terrain, nothing happens";
  MakeFlat(17, 1);
  // The names try a parent folder, an absolute path, a subfolder, the bare parent and backslashes,
  // each a different way to leave the data folder or name something other than a file directly in
  // it.
  for (const char* bad : {"../escape.bmp", "/tmp/abs.bmp", "Sub/dir.bmp", "..", "a\\\\b.bmp"}) {
    EXPECT_FALSE(drev->SaveInfo(bad)) << bad;
    EXPECT_TRUE(drevtest::Logged("is not a plain file name")) << bad;
  }
  EXPECT_FALSE(std::filesystem::exists("../escape.bmp"));
  const std::string name = "TerrainInfoSaveTest.bmp";
  ASSERT_TRUE(drev->SaveInfo(name));
  EXPECT_TRUE(std::filesystem::exists(name));
  // The fixture made the data folder the working folder, so the file was written among the real
  // data and has to be removed again.
  std::filesystem::remove(name);
}

TEST_F(GraphicsCommands, DebugLinesAreBounded) {
  DREV::Console& c = DREV::Console::Instance();
  c.Execute("AddLine v 0 0 0 v 1 1 1");
  EXPECT_EQ(drev->DebugLineCount(), 1u);
  // The count starts at 1 because the console command above has already added a line. The loop
  // fills the list exactly to its limit, so the next line is the first to be refused, and the
  // count must not move.
  for (size_t i = 1; i < DREV::GraphicsDrev::kMaxDebugLines; ++i) ASSERT_TRUE(drev->AddLine({}, {1, 0, 0}));
  EXPECT_FALSE(drev->AddLine({}, {1, 0, 0}));
  EXPECT_EQ(drev->DebugLineCount(), DREV::GraphicsDrev::kMaxDebugLines);
  EXPECT_TRUE(drevtest::Logged("lines are drawn already"));
}

TEST_F(GraphicsCommands, WorldToScreenMapsThroughTheFrame) {
  MakeCamera({0, 0, 0}, {0, 0, -1});
  // A frame is run before any point is mapped, so the mapping has this camera's view to work with.
  // A point straight ahead lands in the middle of the screen whatever the field of view.
  drev->Update();
  const Vector3 centre = drev->WorldToScreen({0, 0, -10});
  EXPECT_NEAR(centre.x, drev->GetScreenWidth() / 2.0f, 0.01);
  EXPECT_NEAR(centre.y, drev->GetScreenHeight() / 2.0f, 0.01);
  EXPECT_GT(centre.z, 0.0f);
  const Vector3 up = drev->WorldToScreen({0, 1, -10});
  EXPECT_LT(up.y, centre.y) << "up is toward the top row";
}

}  // namespace
