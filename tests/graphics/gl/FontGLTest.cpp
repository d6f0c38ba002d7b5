// Screen text on OpenGL in a hidden main window: the generated overlay font drawn over black
// lights pixels inside the glyphs' quads and nowhere else.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "DREV/Assert.h"
#include "DREV/EngineConfig.h"
#include "DREV/MainWindow.h"
#include "common/TempDir.h"
#include "graphics/BitmapFont.h"
#include "graphics/GraphicsDrev.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
// The X, D-Bus and Mesa libraries keep what they allocate when the window and context are made.
#define DRIVER_ALLOCATIONS_ARE_NOT_LEAKS __lsan::ScopedDisabler driverAllocations
#else
#define DRIVER_ALLOCATIONS_ARE_NOT_LEAKS
#endif

using namespace drevtest;

namespace {

constexpr int kW = 256, kH = 128;

class FontGLTest : public ::testing::Test {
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
    std::filesystem::copy_file(std::string(DREV_DATA_DIR) + "/Config/Methods.xml", config.File("Methods.xml"));
    DREV::EngineConfig::Instance().ConfigFolder = config.Path();
    {
      DRIVER_ALLOCATIONS_ARE_NOT_LEAKS;
      DREV::MainWindow::Create();
    }
    ASSERT_NE(DREV::GetMainWindowHandle(), nullptr) << "no display";
    drev = std::make_unique<DREV::GraphicsDrev>();
    drev->Init();
    ASSERT_NE(drev->GetDevice(), nullptr);
  }
  void TearDown() override {
    drev.reset();
    {
      DRIVER_ALLOCATIONS_ARE_NOT_LEAKS;
      DREV::MainWindow::Destroy();
    }
    folder.reset();
    DREV::EngineConfig::Instance().ConfigFolder.clear();
    DREV::SetAssertHandler(nullptr);
  }

  TempDir config;
  std::unique_ptr<InFolder> folder;
  std::unique_ptr<DREV::GraphicsDrev> drev;
  std::vector<std::string> reports;
};

TEST_F(FontGLTest, TextLightsPixelsOnlyInsideItsGlyphs) {
  DREV::GuiDrawing* gui = drev->GetGuiDrawing();
  ASSERT_NE(gui, nullptr);
  DREV::BitmapFont* font = gui->CurrentFont();
  ASSERT_NE(font, nullptr);
  ASSERT_TRUE(font->HasTexture());
  plat::GfxDevice& d = *drev->GetDevice();
  const std::string text = "HIH";
  const int x = 20, y = 30;
  const plat::GfxRect box = font->GetTextExtent(text, x, y, 1.0f);

  d.BeginScene();
  d.Clear(plat::CLEAR_TARGET | plat::CLEAR_ZBUFFER | plat::CLEAR_STENCIL, plat::PackARGB(255, 0, 0, 0), 1.0f, 0);
  font->DrawText(text, float(x), float(y), plat::PackARGB(255, 255, 255, 255), 1.0f, 1, true, 0.0f);
  d.EndScene();
  std::vector<uint8_t> px;
  ASSERT_TRUE(d.ReadSurface(d.GetBackBuffer(), px));

  int inside = 0, outside = 0;
  for (int py = 0; py < kH; ++py) {
    for (int qx = 0; qx < kW; ++qx) {
      const bool lit = px[(size_t(py) * kW + size_t(qx)) * 4] > 64;
      const bool in = qx >= box.left && qx < box.right && py >= box.top && py < box.bottom;
      (in ? inside : outside) += lit ? 1 : 0;
    }
  }
  EXPECT_EQ(outside, 0);
  // Two H and an I of a 26-pixel face: well over a hundred pixels of stems and bars.
  EXPECT_GT(inside, 100);
  // Between the glyphs' ink the cell stays dark: not the whole quad is lit.
  EXPECT_LT(inside, (box.right - box.left) * (box.bottom - box.top) / 2);
  // The left stem of the first H lies in its first quarter.
  int stem = 0;
  for (int py = box.top; py < box.bottom; ++py)
    for (int qx = box.left; qx < box.left + font->Advance(DREV::BitmapFont::GlyphOf('H')) / 3; ++qx)
      stem += px[(size_t(py) * kW + size_t(qx)) * 4] > 128 ? 1 : 0;
  EXPECT_GT(stem, 15);
  EXPECT_TRUE(reports.empty());
}

}  // namespace
