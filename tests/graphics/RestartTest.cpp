// A hard restart (shutdown and start on the same drev), the GUI it carries and the mouse
// functions scripts read.
#include "DREV/console/Console.h"
#include "graphics/GraphicsGui.h"
#include "support/GraphicsFixture.h"

using namespace drevtest;

namespace {

// Counts the calls it receives and keeps the last size it was given, so a test can compare both
// with what the drev should have done. A test moves the mouse by writing x and y.
struct FakeGui : DREV::GraphicsGui {
  int inits = 0, shutdowns = 0, updates = 0, draws = 0, width = 800, height = 600;
  float x = 0, y = 0;
  void Init(plat::GfxDevice&) override { ++inits; }
  void Shutdown() override { ++shutdowns; }
  void Update() override { ++updates; }
  void Draw() override { ++draws; }
  void SetScreenSize(int w, int h) override { width = w, height = h; }
  float GetMouseX() const override { return x; }
  float GetMouseY() const override { return y; }
  int GetScreenWidth() const override { return width; }
  int GetScreenHeight() const override { return height; }
};

// Calls a console function without arguments and returns its float result. The -99 for a missing
// or failed command lies outside the screen range the tests expect, so the caller's comparison
// fails as well.
float CallFloat(const char* name) {
  DREV::Command* c = DREV::Console::Instance().FindCommand(name);
  EXPECT_NE(c, nullptr) << name;
  DREV::ArgumentCursor args = DREV::ArgumentBuffer::Acquire();
  // EXPECT_NE doesn't stop the function, so c can still be null here.
  if (!c || !c->Call(args)) return -99.0f;
  // The result comes back in the same buffer the call was given, so the cursor returns to the
  // start before popping it.
  args.SeekStart();
  return args.Pop<float>();
}

}  // namespace

TEST_F(GraphicsTest, MouseFunctionsMapTheScreen) {
  FakeGui gui;
  drev = std::make_unique<DREV::GraphicsDrev>();
  drev->SetGui(&gui);
  drev->RegisterTypes();
  struct Case {
    // x runs from -1 to 1 across the width. y runs downwards from 0.75 to -0.75, because 600 / 800
    // = 0.75 keeps both axes on one scale.
    float x, y, wantX, wantY;
  } cases[] = {{0, 0, -1.0f, 0.75f}, {800, 600, 1.0f, -0.75f}, {400, 300, 0, 0}};
  for (const Case& c : cases) {
    gui.x = c.x;
    gui.y = c.y;
    EXPECT_FLOAT_EQ(CallFloat("GetMouseX"), c.wantX);
    EXPECT_FLOAT_EQ(CallFloat("GetMouseY"), c.wantY);
  }
  // drev belongs to the fixture and would outlive the local gui it points to.
  drev.reset();
}

TEST_F(GraphicsTest, HardRestartStartsTheSameDrevAgain) {
  FakeGui gui;
  drev = std::make_unique<DREV::GraphicsDrev>();
  drev->SetGui(&gui);
  drev->SetDeviceFactory([](const plat::PresentParams& p, std::string*) {
    return std::unique_ptr<plat::GfxDevice>(std::make_unique<plat::RecordingDevice>(p));
  });
  std::vector<std::string> told;
  drev->SetScreenSizeListener([&](int w, int h, bool full) {
    told.push_back(std::to_string(w) + "x" + std::to_string(h) + (full ? " full" : " window"));
  });
  drev->Init();
  drev->Update();
  DREV::TextureHandle h;
  h.SetTexture("Textures/White.bmp");
  // Released before Shutdown, so the count of 0 below is checked with no handle still holding the
  // texture.
  h.Release();
  drev->Shutdown();
  EXPECT_EQ(drev->GetTextures().GetCount(), 0u);
  EXPECT_EQ(drev->GetDevice(), nullptr);
  drev->Init();
  drev->Update();
  EXPECT_EQ(gui.inits, 2);
  EXPECT_EQ(gui.shutdowns, 1);
  EXPECT_EQ(gui.updates, 2);
  EXPECT_EQ(gui.draws, 2);
  // Run after the second start, so it shows that console commands reach the restarted drev.
  DREV::Console::Instance().Execute("PostP MonoChrome");
  EXPECT_TRUE(drev->GetPostProcessor()->IsActive());
  DREV::Console::Instance().Execute("SetResolution 400 300");
  EXPECT_EQ(gui.width, 400);
  // The input side hears the back-buffer size at every start and after every reset.
  EXPECT_EQ(told, (std::vector<std::string>{"800x600 window", "800x600 window", "400x300 window"}));
  drev.reset();  // before the GUI it points to
  // One shutdown came from the explicit call and one from destroying the drev; the resolution
  // change added none.
  EXPECT_EQ(gui.shutdowns, 2);
  EXPECT_TRUE(reports.empty()) << reports.front();
}
