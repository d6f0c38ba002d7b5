// The frame's overlay on the recording device: the console backdrop and its lines, the
// statistics and the debug values, each drawn in one text batch of the overlay font.
#include "../support/GraphicsFixture.h"

using namespace drevtest;

namespace {

struct OverlayCase {
  const char* what;
  bool consoleOpen;
  bool showFps;
  bool debugValue;
  int quads;    // full-screen backdrops
  int batches;  // text draws
  int locks;    // text batches opened, drawn or empty
};

class OverlayTest : public GraphicsTest, public ::testing::WithParamInterface<OverlayCase> {
 protected:
  void TearDown() override {
    DREV::Console::Instance().SetVisible(false);
    DREV::Console::Instance().RemoveDebugValue("Overlay Key");
    GraphicsTest::TearDown();
  }
};

TEST_P(OverlayTest, DrawsWhatIsShown) {
  const OverlayCase& c = GetParam();
  Start();
  ASSERT_NE(drev->GetGuiDrawing(), nullptr);
  ASSERT_NE(drev->GetGuiDrawing()->CurrentFont(), nullptr);
  ASSERT_TRUE(drev->GetGuiDrawing()->CurrentFont()->HasTexture());
  DREV::Console::Instance().SetVisible(c.consoleOpen);
  drev->SetConsolePosition(c.consoleOpen ? 0.0f : DREV::GraphicsDrev::kConsoleHidden);
  drev->Toggles.ShowFPS = c.showFps;
  if (c.debugValue) DREV::Console::Instance().DebugValue("Overlay Key", "7");
  drev->Update();
  Device().ClearCalls();
  drev->Update();
  EXPECT_EQ(Device().CountCalls("DrawPrimitive TriangleStrip"), c.quads);
  EXPECT_EQ(Device().CountCalls("DrawPrimitive TriangleList"), c.batches);
  // Every text batch is one lock of the shared text buffer (and every backdrop one of the sprite
  // ring); batches append behind each other, so the text buffer is not discarded for each. When
  // it fills, the batch that no longer fits locks once more, at its start.
  EXPECT_GE(Device().CountCalls("LockVertexBuffer"), c.locks + c.quads);
  EXPECT_LE(Device().CountCalls("LockVertexBuffer"), c.locks + c.quads + 1);
  EXPECT_LE(Device().CountCalls("LockVertexBuffer 0 0 discard"), 1);
  EXPECT_TRUE(reports.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, OverlayTest,
                         // The sun publishes its time and colours as debug values every frame, so
                         // the statistics always come with a batch of values.
                         ::testing::Values(OverlayCase{"nothing", false, false, true, 0, 0, 0},
                                           OverlayCase{"console", true, false, false, 1, 1, 1},
                                           OverlayCase{"statistics", false, true, false, 0, 2, 2},
                                           OverlayCase{"statistics and values", false, true, true, 0, 2, 2},
                                           OverlayCase{"everything", true, true, true, 1, 3, 3}),
                         [](const auto& info) {
                           std::string n = info.param.what;
                           for (char& ch : n)
                             if (ch == ' ') ch = '_';
                           return n;
                         });

TEST_F(GraphicsTest, OverlayFontSurvivesADeviceReset) {
  Start();
  Device().SimulateDeviceLoss(0);
  drev->Update();  // the present reports the loss
  ASSERT_TRUE(drev->DeviceLost);
  drev->Update();  // reset
  EXPECT_FALSE(drev->DeviceLost);
  DREV::Console::Instance().SetVisible(true);
  drev->SetConsolePosition(0.0f);
  Device().ClearCalls();
  drev->Update();
  EXPECT_EQ(Device().CountCalls("DrawPrimitive TriangleList"), 1);
  DREV::Console::Instance().SetVisible(false);
  EXPECT_TRUE(reports.empty());
}

}  // namespace
