// The demonstration window drawn by OpenGL in an 800 x 600 hidden main window: its frame, the
// hovered button's face, the title's text and the cursor land where the layout puts them.
#include <array>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "DREV/base/Assert.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogComposer.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/CompID.h"
#include "DREV/cog/Positional.h"
#include "DREV/engine/EngineConfig.h"
#include "DREV/engine/MainWindow.h"
#include "common/TempDir.h"
#include "graphics/GraphicsDrev.h"
#include "graphics/effects/SkyDome.h"
#include "gui/GuiSystem.h"
#include "gui/WidgetComp.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define DRIVER_ALLOCATIONS_ARE_NOT_LEAKS __lsan::ScopedDisabler driverAllocations
#else
#define DRIVER_ALLOCATIONS_ARE_NOT_LEAKS
#endif

using namespace drevtest;

namespace {

constexpr int kW = 800, kH = 600;

class DemoWindowGLTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DREV::SetAssertHandler([this](const std::string& e, const std::string&, const std::string& m) {
      reports.push_back(e + ": " + m);
      return false;
    });
    folder = std::make_unique<InFolder>(DREV_DATA_DIR);
    std::ofstream(config.File("Graphics.xml"))
        << "<?xml version=\"1.0\"?>\n<Stream version=\"2.0\"><serializable><bool name=\"Fullscreen\">false</bool>"
           "<bool name=\"VSync\">false</bool><uint name=\"ResolutionWidth\">"
        << kW << "</uint><uint name=\"ResolutionHeight\">" << kH
        << "</uint><uint name=\"RefreshRate\">0</uint><uint name=\"MultiSample\">0</uint>"
           "<bool name=\"HardwareVertexProcessing\">true</bool><bool name=\"CompressTextures\">false</bool>"
           "<bool name=\"ShowFPS\">false</bool><bool name=\"StopOnFailure\">false</bool>"
           "<string name=\"ConsoleBackground\"></string></serializable></Stream>\n";
    for (const char* f : {"Methods.xml", "GuiConfig.xml"})
      std::filesystem::copy_file(std::string(DREV_DATA_DIR) + "/Config/" + f, config.File(f));
    DREV::EngineConfig::Instance().ConfigFolder = config.Path();
    {
      DRIVER_ALLOCATIONS_ARE_NOT_LEAKS;
      window = DREV::MainWindow::Create();
    }
    ASSERT_NE(DREV::GetMainWindowHandle(), nullptr) << "no display";
    drev = std::make_unique<DREV::GraphicsDrev>();
    auto owned = std::make_unique<DREV::GuiSystem>();
    gui = owned.get();
    drev->AdoptGui(std::move(owned));
    drev->RegisterTypes();
    drev->Init();
    ASSERT_NE(drev->GetDevice(), nullptr);
    // The frame around the window is the cleared background: the sky's layers stay off.
    DREV::SkyDome* sky = drev->GetSkyDome();
    sky->SetCube(false);
    sky->SetSky(false);
    sky->SetClouds(false);
    gui->SetInputSource([this] { return input; });
    gui->SetTimeSource([] { return DREV::GuiTimes{0.05f, 0.05f, 0, false}; });
    DREV::CogManager& cm = DREV::CogManager::Instance();
    cm.RegisterFactory(DREV::COMP_POSITIONAL, &DREV::PositionalFactory::Instance());
    if (!cm.FindArchetype("DemoHolder")) {
      auto* composer = new DREV::CogComposer;
      composer->SetName("DemoHolder");
      composer->AddComponent(DREV::COMP_POSITIONAL, &DREV::PositionalFactory::Instance());
      composer->AddComponent(DREV::COMP_WIDGETCOMP, &DREV::WidgetCompFactory::Instance());
      cm.RegisterArchetype("DemoHolder", composer);
    }
    DREV::Cog* cog = cm.Allocate("DemoHolder");
    ASSERT_NE(cog, nullptr);
    static_cast<DREV::WidgetComp*>(cog->GetComponent(DREV::COMP_WIDGETCOMP))->WigetFile = "MenuData\\Demo\\Root.xml";
    cog->Init();
  }
  void TearDown() override {
    DREV::CogManager::Instance().DestroyAll();
    drev.reset();
    {
      DRIVER_ALLOCATIONS_ARE_NOT_LEAKS;
      DREV::MainWindow::Destroy();
    }
    folder.reset();
    DREV::EngineConfig::Instance().ConfigFolder.clear();
    DREV::SetAssertHandler(nullptr);
  }
  std::vector<uint8_t> BackBuffer() {
    std::vector<uint8_t> px;
    plat::GfxDevice* d = drev->GetDevice();
    EXPECT_TRUE(d->ReadSurface(d->GetBackBuffer(), px));
    return px;
  }
  static std::array<int, 3> At(const std::vector<uint8_t>& px, int x, int y) {
    const uint8_t* p = &px[(size_t(y) * kW + size_t(x)) * 4];
    return {p[0], p[1], p[2]};
  }

  TempDir config;
  std::unique_ptr<InFolder> folder;
  DREV::MainWindow* window = nullptr;
  std::unique_ptr<DREV::GraphicsDrev> drev;
  DREV::GuiSystem* gui = nullptr;
  DREV::GuiInput input;
  std::vector<std::string> reports;
};

TEST_F(DemoWindowGLTest, FrameHoveredButtonTextAndCursor) {
  // The "Press me" button is centred on (-0.45, 0.3) GUI units: pixel (220, 180).
  input.x = 220;
  input.y = 180;
  drev->Update();  // drawn once, the mouse position taken
  input.moved = true;
  drev->Update();  // the move reaches the button
  input.moved = false;
  for (int i = 0; i < 12; ++i) drev->Update();  // the highlight fades in over ten updates
  std::vector<uint8_t> px = BackBuffer();
  ASSERT_EQ(px.size(), size_t(kW) * kH * 4);
  // The frame's slate-blue border: the window spans x 40..760, its border 40 pixels wide.
  const auto border = At(px, 60, 300);
  EXPECT_NEAR(border[0], 58, 12);
  EXPECT_NEAR(border[1], 80, 12);
  EXPECT_NEAR(border[2], 128, 12);
  // Outside the window the clear colour shows.
  const auto outside = At(px, 10, 10);
  EXPECT_NEAR(outside[0], 128, 3);
  // The hovered button shows its orange face below its caption.
  const auto face = At(px, 150, 166);
  EXPECT_GT(face[0], 200);
  EXPECT_GT(face[1], 100);
  EXPECT_LT(face[1], 190);
  EXPECT_LT(face[2], 90);
  // Unhovered, the same place shows the blue-grey background picture.
  input.x = 700;
  input.y = 550;
  input.moved = true;
  drev->Update();  // the draw takes the new position
  drev->Update();  // the move reaches the button there
  input.moved = false;
  for (int i = 0; i < 12; ++i) drev->Update();
  const auto rest = At(BackBuffer(), 150, 166);
  EXPECT_LT(rest[0], 100);
  EXPECT_GT(rest[2], rest[0]);
  // The title's light yellow text lies on the row through its centre (400, 100).
  int lit = 0;
  for (int x = 330; x < 470; ++x) {
    const auto c = At(px, x, 100);
    if (c[0] > 200 && c[1] > 200 && c[2] < 190) ++lit;
  }
  EXPECT_GT(lit, 10);
  // The cursor's white ring is about 11 pixels from the mouse, left and right.
  auto whiteNear = [&](int x0, int x1, int y) {
    for (int x = x0; x <= x1; ++x) {
      const auto c = At(px, x, y);
      if (c[0] > 230 && c[1] > 230 && c[2] > 230) return true;
    }
    return false;
  };
  EXPECT_TRUE(whiteNear(228, 234, 180));
  EXPECT_TRUE(whiteNear(206, 212, 180));
  EXPECT_TRUE(reports.empty()) << ::testing::PrintToString(reports);
}

}  // namespace
