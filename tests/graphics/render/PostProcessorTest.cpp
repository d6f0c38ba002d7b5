// The post-processor's buffers and the checks of its commands.
#include "../support/GraphicsFixture.h"
#include "common/StreamXml.h"

using namespace drevtest;

// Drives the post-processor through console commands and direct calls, and checks the buffers it
// makes, the indices it refuses and the render target it leaves behind. Start brings up the drev,
// and an effect has to be chosen before the buffers exist. A name with no effect function is
// accepted at first and found out in the frame that drev->Update runs. The evidence is the
// device's count of live default-pool resources and its render target 0.
TEST_F(GraphicsTest, PostBuffersAreFullAndQuarterSizeAndReused) {
  // The settings must be on disk before Start. 1024 / 4 is 256, while 766 / 4 is 191.5 and becomes
  // 191, so this height shows that quarter sizes are rounded down.
  WriteFile(config.File("Graphics.xml"), StreamXml("serializable")
                                             .Bool("Fullscreen", false)
                                             .Bool("VSync", true)
                                             .Uint("ResolutionWidth", 1024)
                                             .Uint("ResolutionHeight", 766)
                                             .Text());
  Start();
  reports.clear();
  DREV::PostProcessor& p = *drev->GetPostProcessor();
  DREV::Console::Instance().Execute("PostP MonoChrome");
  ASSERT_TRUE(p.IsActive());
  const auto& b = p.GetBuffers();
  ASSERT_EQ(b.size(), 5u);
  EXPECT_EQ(b[1].width, 1024u);
  EXPECT_EQ(b[1].height, 766u);
  for (int i = 2; i < 5; ++i) {
    EXPECT_EQ(b[size_t(i)].width, 256u);
    EXPECT_EQ(b[size_t(i)].height, 191u);
    EXPECT_EQ(b[size_t(i)].tag, 4u);
  }
  EXPECT_EQ(b[0].texture, nullptr);
  const plat::Texture* first = b[1].texture.get();
  // Taken while an effect is active, so it includes the four post textures. The first None must
  // lower it by exactly 4 and the second by nothing more.
  int live = Device().LiveDefaultPoolResources();
  DREV::Console::Instance().Execute("PostP Glow");
  // The same pointer and an unchanged count show that going from one effect to another keeps the
  // buffers.
  EXPECT_EQ(p.GetBuffers()[1].texture.get(), first);
  EXPECT_EQ(Device().LiveDefaultPoolResources(), live);
  EXPECT_EQ(p.GetEffectName(), "Glow");
  DREV::Console::Instance().Execute("PostP None");
  EXPECT_FALSE(p.IsActive());
  EXPECT_EQ(Device().LiveDefaultPoolResources(), live - 4);
  DREV::Console::Instance().Execute("PostP None");
  EXPECT_EQ(Device().LiveDefaultPoolResources(), live - 4);
  EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(GraphicsTest, PostCommandsRejectBadBufferIndices) {
  Start();
  DREV::PostProcessor& p = *drev->GetPostProcessor();
  EXPECT_FALSE(p.DoPostPass("Display", 1, 1, 0));  // inactive: no buffers
  p.SetEffect("MonoChrome");
  struct Case {
    int s0, s1, d;
  } bad[] = {{-1, 1, 2}, {1, 5, 2}, {1, 1, 7}, {0, 1, 2}};  // 0 only exists during a frame
  // With five buffers the last index is 4, so 5 is one too far and 7 is well past the end. Each
  // bad value is tried where the other two are usable.
  for (const Case& c : bad) EXPECT_FALSE(p.DoPostPass("Display", c.s0, c.s1, c.d)) << c.s0 << c.s1 << c.d;
  EXPECT_TRUE(Logged("DoPostPass: no post process buffer"));
  EXPECT_TRUE(p.DoPostPass("Display", 1, 1, 2));
  for (int b : {-1, 0, 5}) EXPECT_FALSE(p.BlurBuffer(b, 2)) << b;
  EXPECT_TRUE(p.BlurBuffer(2, 0));
  Device().ClearCalls();
  EXPECT_TRUE(p.BlurBuffer(1, 2));  // full size does not fit the quarter-size work buffer
  // The call above returns true all the same, so the log is where this failure shows.
  EXPECT_TRUE(Logged("Blur Error"));
}

TEST_F(GraphicsTest, MissingEffectFunctionShowsTheSceneAndSwitchesOff) {
  Start();
  DREV::Console::Instance().Execute("PostP NoSuchEffect");
  drev->Update();
  EXPECT_TRUE(Logged("Bad Post Process Effect"));
  EXPECT_FALSE(drev->GetPostProcessor()->IsActive());
  EXPECT_EQ(Device().GetRenderTarget(0), Device().GetBackBuffer());
}

TEST_F(GraphicsTest, PassesBetweenFramesLeaveNoPostBufferAsTheTarget) {
  // A pass run from the console between frames, then an effect that fails: the frame that drops
  // the buffers once went back to the pass's buffer after it was freed.
  Start();
  DREV::PostProcessor& p = *drev->GetPostProcessor();
  DREV::Console::Instance().Execute("PostP NoSuchEffect");
  // The buffers already exist although the effect name is bad, since no frame has run yet to find
  // that out.
  ASSERT_TRUE(p.DoPostPass("Display", 1, 1, 2));
  EXPECT_EQ(Device().GetRenderTarget(0), Device().GetBackBuffer());
  ASSERT_TRUE(p.BlurBuffer(2, 1));
  EXPECT_EQ(Device().GetRenderTarget(0), Device().GetBackBuffer());
  drev->Update();
  EXPECT_TRUE(Logged("Bad Post Process Effect"));
  EXPECT_FALSE(p.IsActive());
  EXPECT_EQ(Device().GetRenderTarget(0), Device().GetBackBuffer());
}
