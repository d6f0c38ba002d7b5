// Start-up of the graphics drev: settings to device parameters, the fall-back, capability
// checks, and the run-time settings changes and device loss on the recording device.
#include <stdexcept>

#include "DREV/call/rConfig.h"
#include "common/StreamXml.h"
#include "graphics/scene/Camera.h"
#include "support/GraphicsFixture.h"

using namespace drevtest;
using DREV::GraphicsSettings;

namespace {

// Writes every key, so no default hides a value that was not read. The sample count goes in
// unchecked, which lets a test ask for one that the drev has to turn down.
std::string FullSettings(bool full, bool vsync, int w, int h, int samples, bool compress, bool stop) {
  return StreamXml("serializable")
      .Bool("Fullscreen", full)
      .Bool("VSync", vsync)
      .Uint("ResolutionWidth", unsigned(w))
      .Uint("ResolutionHeight", unsigned(h))
      .Uint("RefreshRate", 75)
      .Uint("MultiSample", unsigned(samples))
      .Bool("HardwareVertexProcessing", true)
      .Bool("CompressTextures", compress)
      .Bool("ShowFPS", true)
      .Bool("StopOnFailure", stop)
      .String("ConsoleBackground", "Textures\\White.bmp")
      .Text();
}

}  // namespace

TEST_F(GraphicsTest, SettingsBecomeDeviceParameters) {
  struct Case {
    bool full, vsync;
    int w, h, samples;
    // What the device should be asked for: 2 and 4 samples pass through, while 3 and 8 become 0,
    // which means no multisampling.
    unsigned wantSamples;
  } cases[] = {{false, true, 1024, 768, 2, 2},
               {true, false, 1280, 1024, 4, 4},
               {false, false, 640, 480, 3, 0},
               {false, true, 800, 600, 8, 0}};
  for (const Case& c : cases) {
    WriteFile(config.File("Graphics.xml"), FullSettings(c.full, c.vsync, c.w, c.h, c.samples, false, false));
    // The list grows with each device creation, so it is emptied to make attempts[0] the one from
    // this start.
    attempts.clear();
    Start();
    // Exactly one attempt means that the settings were accepted and the fall-back was not used.
    ASSERT_EQ(attempts.size(), 1u);
    const plat::PresentParams& p = attempts[0];
    EXPECT_EQ(p.windowed, !c.full);
    EXPECT_EQ(p.vsync, c.vsync);
    EXPECT_EQ(p.backBufferWidth, unsigned(c.w));
    EXPECT_EQ(p.backBufferHeight, unsigned(c.h));
    EXPECT_EQ(p.multiSample, c.wantSamples) << c.samples;
    EXPECT_EQ(p.refreshRate, 75u);
    EXPECT_EQ(drev->GetVSync(), c.vsync);
    EXPECT_TRUE(drev->Toggles.ShowFPS);
    EXPECT_EQ(drev->GetConsoleBackground(), "Textures\\White.bmp");
    // The old drev goes before the next round writes its file and starts another.
    drev.reset();
  }
  EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(GraphicsTest, KeysMissingFromTheFileGiveAWindowWithVSync) {
  WriteFile(config.File("Graphics.xml"), StreamXml("serializable").Bool("Fullscreen", false).Text());
  Start();
  // The fall-back would also give an 800 x 600 window with VSync, so the single attempt is what
  // proves that these values are the defaults for missing keys.
  ASSERT_EQ(attempts.size(), 1u);
  EXPECT_TRUE(attempts[0].windowed);
  EXPECT_TRUE(attempts[0].vsync);
  EXPECT_EQ(attempts[0].backBufferWidth, 800u);
  EXPECT_EQ(attempts[0].backBufferHeight, 600u);
  // The short file is reported once, and goes on.
  EXPECT_TRUE(reports.empty());
  EXPECT_TRUE(Logged("Graphics.xml is from another version: VSync is missing; ResolutionWidth is missing;"));
}

TEST_F(GraphicsTest, RefusedDeviceFallsBackToAWindow) {
  WriteFile(config.File("Graphics.xml"), FullSettings(true, true, 1600, 1200, 4, false, false));
  // The argument is how many device creations are refused. With 1 the second attempt succeeds; the
  // next test passes 2, which leaves no attempt that works.
  Start(1);
  ASSERT_EQ(attempts.size(), 2u);
  EXPECT_FALSE(attempts[0].windowed);
  EXPECT_EQ(attempts[0].refreshRate, 75u);
  // The fall-back keeps nothing of the file's mode: 1600 x 1200 full screen with 4 samples at 75
  // Hz becomes an 800 x 600 window with no multisampling and refresh rate 0.
  const plat::PresentParams& p = attempts[1];
  EXPECT_TRUE(p.windowed);
  EXPECT_EQ(p.backBufferWidth, 800u);
  EXPECT_EQ(p.backBufferHeight, 600u);
  EXPECT_EQ(p.multiSample, 0u);
  EXPECT_EQ(p.refreshRate, 0u);
  EXPECT_TRUE(p.vsync);
  EXPECT_TRUE(Logged("Graphics Fallbacks used"));
  EXPECT_EQ(drev->GetScreenWidth(), 800);
  EXPECT_FALSE(drev->IsFullscreen());
}

TEST_F(GraphicsTest, NoDeviceAtAllEndsTheProcessWithCodeOne) {
  // EXPECT_EXIT runs the start in a child process, so the exit does not end the test run, and
  // matches the text against what the child wrote to stderr.
  EXPECT_EXIT(Start(2), ::testing::ExitedWithCode(1), "Failed to Create Device");
}

// StopOnFailure decides what a missing capability does: with it the start throws, without it the
// drev starts and makes do. The first two cases differ only in that flag, and so do the last two.
TEST_F(GraphicsTest, CapabilityChecks) {
  plat::DeviceCaps oldShaders;
  oldShaders.vertexShaderMajor = 1;
  oldShaders.vertexShaderMinor = 0;
  oldShaders.pixelShaderMajor = 1;
  struct Case {
    bool compress, stop;
    plat::DeviceCaps caps;
    const char* error;  // null: starts
  } cases[] = {{true, false, {}, nullptr},
               {true, true, {}, "Device Does not Support Compressed Textures"},
               {false, true, oldShaders, "Device Does not Support Vertex Shader 1.1"},
               {false, false, oldShaders, nullptr}};
  for (const Case& c : cases) {
    WriteFile(config.File("Graphics.xml"), FullSettings(false, true, 800, 600, 0, c.compress, c.stop));
    if (c.error) {
      try {
        Start(0, c.caps);
        ADD_FAILURE() << "started without " << c.error;
      } catch (const std::exception& e) { EXPECT_STREQ(e.what(), c.error); }
    } else {
      Start(0, c.caps);
      // The first case asked for compressed textures on a device without them, so the plain format
      // here is the result of making do.
      EXPECT_EQ(drev->GetTextureFormat(), plat::GfxFormat::A8R8G8B8);
      EXPECT_EQ(drev->PixelShader20, c.caps.pixelShaderMajor >= 2);
      EXPECT_TRUE(drev->TwoSidedStencil);
    }
    // Also runs after a start that threw, where there may be nothing to destroy; reset on an empty
    // pointer does nothing.
    drev.reset();
  }
}

TEST_F(GraphicsTest, StartUpMakesFormatsQueueAndStandardFlags) {
  Start();
  EXPECT_EQ(drev->GetTextures().GetName(), "Textures");
  EXPECT_EQ(drev->GetMaterials().GetName(), "Materials");
  EXPECT_EQ(drev->GetRenderQueue()->PoolSize(), DREV::RenderQueue::kPoolSize);
  EXPECT_FALSE(drev->GetPostProcessor()->IsActive());
  EXPECT_EQ(drev->GetConsolePosition(), -240.0f);
  EXPECT_TRUE(drev->Toggles.Shadows && drev->Toggles.ShowObjects && drev->Toggles.ProcessAnimations &&
              drev->Toggles.ShowHudDisplays);
  EXPECT_FALSE(drev->Toggles.Wireframe || drev->Toggles.LoadingScreen || drev->Toggles.ShowBounds || drev->DeviceLost);
  // Bytes per vertex, indexed by vertex format number. A new format needs its entry here, or the
  // loop would read past the end of the array.
  const unsigned strides[] = {56, 52, 24, 24, 32, 20, 24, 44};
  for (int i = 0; i < DREV::GraphicsDrev::kVertexFormats; ++i) {
    drev->SetVertexFormat(i);
    ASSERT_NE(Device().GetVertexDeclaration(), nullptr);
    EXPECT_EQ(Device().GetVertexDeclaration()->Stride(), strides[i]) << i;
  }
  EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(GraphicsTest, FrameWithoutCameraClearsGreyAndPresents) {
  Start();
  // Forgets the calls made during start-up, so the counts below belong to this one frame.
  Device().ClearCalls();
  drev->Update();
  ASSERT_GE(Device().CountCalls("Clear"), 1);
  EXPECT_EQ(Device().CountCalls("Present"), 1);
  // Looks at the first pixel only, four bytes of it: the three colours at 128 and alpha at 255.
  std::vector<uint8_t> px;
  ASSERT_TRUE(Device().ReadSurface(Device().GetBackBuffer(), px));
  EXPECT_EQ(px[0], 128);
  EXPECT_EQ(px[1], 128);
  EXPECT_EQ(px[2], 128);
  EXPECT_EQ(px[3], 255);
  // Without a camera only the background, the sky and the GUI sections end.
  EXPECT_EQ(drev->GetProfile().Index(), 4);
  EXPECT_EQ(drev->GetProfile().GetSlot(1).name, "Background");
  EXPECT_EQ(drev->GetProfile().GetSlot(2).name, "Sky");
  EXPECT_EQ(drev->GetProfile().GetSlot(3).name, "Gui");
}

// With an active camera each render flag decides which sections of the frame run; the profile
// slots name them in the order they ended.
TEST_F(GraphicsTest, FrameWithACameraRunsTheSectionsItsFlagsAllow) {
  Start();
  DREV::Camera camera;
  // Attaching makes the camera the active one, as the next line confirms before any frame is
  // drawn.
  camera.OnAttach();
  ASSERT_EQ(drev->GetActiveCamera(), &camera);
  using Names = std::vector<std::string>;
  // Setup, Background, Sky, HUD Objects and Gui are in every list, whatever the flags. The objects
  // flag takes out two sections, Objects and Stage 1 Objects; shadows, effects and particles take
  // out one each.
  struct Case {
    const char* what;
    bool objects, shadows, effects, particles, huds;
    Names sections;
  } cases[] = {
      {"everything",
       true,
       true,
       true,
       true,
       true,
       {"Setup", "Background", "Objects", "Sky", "Shadows", "Stage 1 Objects", "HUD Objects", "Effects", "Particles",
        "Gui"}},
      {"no objects",
       false,
       true,
       true,
       true,
       true,
       {"Setup", "Background", "Sky", "Shadows", "HUD Objects", "Effects", "Particles", "Gui"}},
      {"no shadows",
       true,
       false,
       true,
       true,
       true,
       {"Setup", "Background", "Objects", "Sky", "Stage 1 Objects", "HUD Objects", "Effects", "Particles", "Gui"}},
      {"no effects",
       true,
       true,
       false,
       true,
       true,
       {"Setup", "Background", "Objects", "Sky", "Shadows", "Stage 1 Objects", "HUD Objects", "Particles", "Gui"}},
      {"no particles",
       true,
       true,
       true,
       false,
       true,
       {"Setup", "Background", "Objects", "Sky", "Shadows", "Stage 1 Objects", "HUD Objects", "Effects", "Gui"}},
      {"no HUD displays: the section still runs",
       true,
       true,
       true,
       true,
       false,
       {"Setup", "Background", "Objects", "Sky", "Shadows", "Stage 1 Objects", "HUD Objects", "Effects", "Particles",
        "Gui"}},
      {"nothing", false, false, false, false, false, {"Setup", "Background", "Sky", "HUD Objects", "Gui"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One drev serves all the cases, so each round sets all five flags and nothing carries over
    // from the case before.
    drev->Toggles.ShowObjects = c.objects;
    drev->Toggles.Shadows = c.shadows;
    drev->Toggles.ShowEffects = c.effects;
    drev->Toggles.ShowParticles = c.particles;
    drev->Toggles.ShowHudDisplays = c.huds;
    Device().ClearCalls();
    drev->Update();
    EXPECT_EQ(Device().CountCalls("Present"), 1);
    Names ran;
    // The slots are read from 0 after each Update, so the list must hold this frame's sections
    // alone; slots left over from the previous case would make it too long.
    for (int i = 0; i < drev->GetProfile().Index(); ++i) ran.push_back(drev->GetProfile().GetSlot(i).name);
    EXPECT_EQ(ran, c.sections);
  }
  EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(GraphicsTest, LostDeviceStopsDrawingUntilResetKeepingTextures) {
  Start();
  DREV::TextureHandle white;
  white.SetTexture("Textures/White.bmp");
  // Kept so that the end of the test can compare pointers: the texture has to come through the
  // reset as the same object, not as a reloaded copy.
  plat::Texture* before = white.GetD3DTexture();
  ASSERT_NE(before, nullptr);
  // The first Update after this notices the loss, the second has to wait without presenting, and
  // after two more the device must be back.
  Device().SimulateDeviceLoss(2);
  drev->Update();
  EXPECT_TRUE(drev->DeviceLost);
  Device().ClearCalls();
  drev->Update();  // still lost: a wait, no drawing
  EXPECT_TRUE(drev->DeviceLost);
  EXPECT_EQ(Device().CountCalls("Present"), 0);
  drev->Update();
  drev->Update();
  EXPECT_FALSE(drev->DeviceLost);
  EXPECT_TRUE(Logged("Graphics Device Lost"));
  EXPECT_TRUE(Logged("Graphics Device Reset"));
  Device().ClearCalls();
  drev->Update();
  EXPECT_EQ(Device().CountCalls("Present"), 1);
  EXPECT_EQ(white.GetD3DTexture(), before);
  // The post processor must have its quad after the reset as well, or later effects would have
  // nothing to draw with.
  EXPECT_NE(drev->GetPostProcessor()->GetQuad(), nullptr);
  EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(GraphicsTest, SettingsRecordRoundTripsThroughTheDevice) {
  Start();
  DREV::rConfig s;
  s.ScreenWidth = 1024;
  s.ScreenHeight = 768;
  s.Fullscreen = false;
  s.Vsync = false;
  // The record holds only yes or no, while the device takes a count: true becomes 2 samples, as
  // checked below.
  s.AntiAliasing = true;
  s.Shadows = false;
  drev->ApplySettings(s);
  // A fresh record, so the values compared below come from the drev and not from the one passed
  // in.
  DREV::rConfig out;
  drev->GetSettings(out);
  EXPECT_EQ(out.ScreenWidth, 1024);
  EXPECT_EQ(out.ScreenHeight, 768);
  EXPECT_TRUE(out.AntiAliasing);
  EXPECT_FALSE(out.Vsync);
  EXPECT_FALSE(out.Shadows);
  EXPECT_FALSE(drev->GetVSync());  // the flag says what the device presents with
  EXPECT_EQ(Device().Params().backBufferWidth, 1024u);
  EXPECT_EQ(Device().Params().multiSample, 2u);
  s.ScreenWidth = 0;  // refused: the old parameters stay
  drev->ApplySettings(s);
  EXPECT_TRUE(Logged("Setting Change Failed"));
  // 1024 is the width applied just before, so the refused change went back to the last good
  // settings and not to the defaults.
  EXPECT_EQ(drev->GetScreenWidth(), 1024);
  EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(GraphicsTest, ConsoleCommandsChangeTheDevice) {
  Start();
  DREV::Console& c = DREV::Console::Instance();
  c.Execute("SetResolution 640 480");
  EXPECT_EQ(Device().Params().backBufferWidth, 640u);
  EXPECT_EQ(drev->GetScreenHeight(), 480);
  // A size no device holds (the recording one once tried to allocate a terabyte) rolls back.
  c.Execute("SetResolution 1111111 1111111");
  EXPECT_TRUE(Logged("Resolution Change Failed"));
  // Both the device and the drev's own size must return to 640 x 480, the last size that worked.
  EXPECT_EQ(Device().Params().backBufferWidth, 640u);
  EXPECT_EQ(drev->GetScreenHeight(), 480);
  c.Execute("SetVSync false");
  EXPECT_FALSE(drev->GetVSync());
  EXPECT_FALSE(Device().Params().vsync);
  // Without the Set prefix the command takes no value and flips the current state: VSync was just
  // turned off, so it comes on. Fullscreen below works the same way from a window.
  c.Execute("VSync");
  EXPECT_TRUE(drev->GetVSync());
  c.Execute("Fullscreen");
  EXPECT_TRUE(drev->IsFullscreen());
  c.Execute("SetFullScreen false");
  EXPECT_FALSE(drev->IsFullscreen());
  // A second drev (a restart) is what the same commands reach.
  drev.reset();
  // The console outlives the drev, so its commands must now act on the new one and not on the one
  // just destroyed.
  Start();
  c.Execute("SetResolution 320 240");
  EXPECT_EQ(drev->GetScreenWidth(), 320);
  EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(GraphicsTest, LoadingScreenUntilDone) {
  Start();
  drev->RenderLoading();
  EXPECT_TRUE(drev->Toggles.LoadingScreen);
  // The loading screen puts the console 230 above the bottom of a 600 high screen, at 370, and not
  // at its hidden place of -240.
  EXPECT_EQ(drev->GetConsolePosition(), 600.0f - 230.0f);
  drev->DoneLoading();
  EXPECT_FALSE(drev->Toggles.LoadingScreen);
  // Only the start of the line is matched, since the measured time differs from run to run.
  EXPECT_TRUE(Logged("Loading Time: "));
}

// On a 600 high screen the speed is 600 * 7 / 12 = 350 per second, and the position stays between
// -240, hidden, and 0, fully open.
TEST_F(GraphicsTest, ConsoleSlidesAtSevenTwelfthsOfTheScreenPerSecond) {
  Start();
  DREV::Console::Instance().SetVisible(true);
  drev->UpdateConsolePosition(0.5f);
  // Half a second moves it by 175, from -240 to -65.
  EXPECT_NEAR(drev->GetConsolePosition(), -240.0f + 175.0f, 0.01f);
  drev->UpdateConsolePosition(0.5f);
  // Another 175 would reach 110, so this exact 0 shows the stop at the open end.
  EXPECT_EQ(drev->GetConsolePosition(), 0.0f);
  DREV::Console::Instance().SetVisible(false);
  drev->UpdateConsolePosition(1.0f);
  // A full second upwards would lead to -350, so it is held at -240.
  EXPECT_EQ(drev->GetConsolePosition(), -240.0f);
}
