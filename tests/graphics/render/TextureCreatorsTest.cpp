// The texture creators the manager's get-or-load takes, render targets across device loss,
// reloading, locking through a handle, and animations whose frames lead back to themselves.
#include <functional>
#include "../support/GraphicsFixture.h"

#include "graphics/render/Texture.h"
#include "graphics/render/TextureHandle.h"

using namespace drevtest;
using DREV::Texture;
using DREV::TextureHandle;

namespace {

// Loads, locks, reloads and loses textures through the texture manager and TextureHandle, and
// checks sizes, reference counts, logs and reports. SetUp writes the images and an animation
// before Start. Cached looks a texture up without taking a reference, while Target gets or makes a
// render target and hands the caller one. A texture from Get has to be released by the test, but a
// TextureHandle gives its reference back when it goes. Device loss is tried both by calling the
// manager directly and by letting drev->Update meet it.
class TextureCreatorsTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    // The sides differ, so a mix-up of width and height would show. The frames below are 4x4.
    WriteImage(config.File("wide.png"), 8, 4, {200, 200, 200, 200});
    for (int i = 0; i < 3; ++i) WriteImage(config.File("f" + std::to_string(i) + ".png"), 4, 4, {200, 200, 200, 200});
    WriteFile(config.File("anim.xml"), AnimFile({config.File("f0.png"), config.File("f1.png"), config.File("f2.png")}));
    Start();
  }
  Texture* Cached(const std::string& name) { return static_cast<Texture*>(drev->GetTextures().Find(name)); }
  Texture* Target(const std::string& name, unsigned w, unsigned h) {
    // The manager gives a creator nothing but the name, so the size travels in the lambda. For a
    // name already cached the creator is not run and w and h have no effect.
    return drev->GetTextures().Get(name, [w, h](const std::string& n) { return Texture::CreateRenderTarget(n, w, h); });
  }
};

}  // namespace

TEST_F(TextureCreatorsTest, ImageCreatorsLoadTheFileWithAFullChain) {
  struct Case {
    const char* name;
    Texture* (*create)(const std::string&);
    bool logs;
  } cases[] = {{"Create", &Texture::Create, true},
               {"CreateUnfiltered", &Texture::CreateUnfiltered, false},
               {"CreateARGB", &Texture::CreateARGB, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each creator under its own name, so each one loads.
    std::string file = config.File(std::string(c.name) + ".png");
    std::filesystem::copy_file(config.File("wide.png"), file);
    Texture* t = drev->GetTextures().Get(file, c.create);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetRefCount(), 2);  // the manager and the caller
    EXPECT_EQ(t->GetWidth(), 8u);
    EXPECT_EQ(t->GetHeight(), 4u);
    EXPECT_EQ(t->GetMipLevels(), 1u);
    EXPECT_EQ(t->GetByteSize(), 4u * 4u * 4u);
    plat::Texture* d = t->GetD3DTexture();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->LevelCount(), 4u);  // 8x4, 4x2, 2x1, 1x1
    EXPECT_EQ(d->Format(), plat::GfxFormat::A8R8G8B8);
    EXPECT_EQ(d->Pool(), plat::GfxPool::Managed);
    // Of the three creators only Create writes the loading line, and the others must stay silent.
    EXPECT_EQ(Logged("Loading Texture " + file), c.logs);
    // The creator is only asked for a name that is not cached.
    EXPECT_EQ(drev->GetTextures().Get(file, c.create), t);
    // The two Get calls took one reference each, so two releases are due. The manager keeps its
    // own.
    t->Release();
    t->Release();
  }
  EXPECT_TRUE(reports.empty()) << reports.front();
}

// Each creator's failure names the expression, unit and line that logs have always shown.
TEST_F(TextureCreatorsTest, CreatorsReportFailuresWithTheirOwnLines) {
  struct Case {
    const char* name;
    std::function<Texture*(const std::string&)> create;
    const char* report;  // before the file name
    // The unit and line are expected as fixed text. Moving code about in Texture.cpp must not
    // change what these reports say.
    const char* location;
  } cases[] = {
      {"Create", &Texture::Create, "!FAILED( HR ): Failed to Load Texture ", "Texture.cpp Line Number 66"},
      {"CreateUnfiltered", &Texture::CreateUnfiltered, "!FAILED( HR ): Failed to Load Texture ",
       "Texture.cpp Line Number 203"},
      {"CreateARGB", &Texture::CreateARGB, "!FAILED( HR ): Failed to Load Texture ", "Texture.cpp Line Number 178"},
      {"CreateRenderTarget", [](const std::string& n) { return Texture::CreateRenderTarget(n, 0, 16); },
       "!FAILED( HR ): Failed to Create Render Target ", "Texture.cpp Line Number 154"},
  };
  // The image files are never written, so the first three fail to load. The render target fails
  // because it is asked for with a width of 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = config.File(std::string("missing-") + c.name + ".png");
    reports.clear();
    locations.clear();
    Texture* t = drev->GetTextures().Get(file, c.create);
    // A failed creation still yields a texture object that has to be released. The null device
    // texture is what tells a caller that there is no image.
    ASSERT_NE(t, nullptr);
    // Comparing the whole list requires exactly one report, so a second message for the same
    // failure would fail here as well.
    EXPECT_EQ(reports, std::vector<std::string>{c.report + file});
    EXPECT_EQ(locations, std::vector<std::string>{c.location});
    EXPECT_EQ(t->GetD3DTexture(), nullptr);
    t->Release();
  }
  // A plain texture that fails to reload reports as a load does.
  WriteImage(config.File("gone.png"), 4, 4, {1, 2, 3, 4});
  Texture* t = drev->GetTextures().Get(config.File("gone.png"));
  // The file is removed only after a successful load, so the reload is the step that fails.
  std::filesystem::remove(config.File("gone.png"));
  reports.clear();
  locations.clear();
  EXPECT_FALSE(t->Reload(config.File("gone.png")));
  EXPECT_EQ(locations, std::vector<std::string>{"Texture.cpp Line Number 66"});
  t->Release();
  reports.clear();
}

// The device refusing a render target is reported with the expression logs have always shown.
TEST_F(TextureCreatorsTest, RefusedRenderTargetIsReportedAsAFailedCall) {
  reports.clear();
  EXPECT_FALSE(drev->SetRenderTarget(nullptr));
  // The text starts with SUCCEEDED(hr) although the call failed: it quotes the expression that was
  // tested, not the outcome.
  EXPECT_EQ(reports, std::vector<std::string>{"SUCCEEDED(hr): Failed to Set Render Target Level"});
  drev->RestoreRenderTarget();
  reports.clear();
}

TEST_F(TextureCreatorsTest, RenderTargetIsAnEmptyDefaultPoolTargetOfOneLevel) {
  // Counted after Start, so default-pool resources the drev already owns do not disturb the
  // comparisons.
  int live = Device().LiveDefaultPoolResources();
  Texture* t = Target("GlowTarget", 64, 32);
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(Logged("Loading Render Target GlowTarget"));
  EXPECT_TRUE(t->IsRenderTarget());
  EXPECT_EQ(t->GetWidth(), 64u);
  EXPECT_EQ(t->GetHeight(), 32u);
  EXPECT_EQ(t->GetMipLevels(), 0u);
  EXPECT_EQ(t->GetByteSize(), 64u * 32u * 4u);
  plat::Texture* d = t->GetD3DTexture();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->Width(), 64u);
  EXPECT_EQ(d->Height(), 32u);
  EXPECT_EQ(d->LevelCount(), 1u);
  // Masking tests this one flag and leaves other usage bits free to be set.
  EXPECT_EQ(d->Usage() & plat::USAGE_RENDERTARGET, uint32_t(plat::USAGE_RENDERTARGET));
  EXPECT_EQ(d->Pool(), plat::GfxPool::Default);
  EXPECT_EQ(Device().LiveDefaultPoolResources(), live + 1);
  // A name, not a file: reloading has nothing to read.
  EXPECT_FALSE(t->Reload("GlowTarget"));
  // A refused reload must leave the existing target in place, so the pointer is the same as
  // before.
  EXPECT_EQ(t->GetD3DTexture(), d);
  t->Release();
  // The release leaves the manager's reference, so the target lives on until FreeUnused drops it
  // and the count returns to live.
  drev->GetTextures().FreeUnused();
  EXPECT_EQ(Device().LiveDefaultPoolResources(), live);
  EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(TextureCreatorsTest, RenderTargetLeavesTheDeviceFreeToResetAndComesBack) {
  Texture* t = Target("Mirror", 16, 16);
  plat::Texture* before = t->GetD3DTexture();
  // The target is bound to a stage so that the loss has a binding to clear. Direct3D 9 refuses to
  // reset a device while default-pool resources exist, and a bound stage can keep one alive.
  Device().SetTexture(1, before);
  int live = Device().LiveDefaultPoolResources();
  drev->GetTextures().OnLostDeviceAll();
  EXPECT_EQ(t->GetD3DTexture(), nullptr);
  EXPECT_EQ(Device().GetTexture(1), nullptr);
  EXPECT_EQ(Device().LiveDefaultPoolResources(), live - 1);
  drev->GetTextures().OnResetDeviceAll();
  ASSERT_NE(t->GetD3DTexture(), nullptr);
  // The name cannot be read as a file, so the new target has to be made from the size the texture
  // remembers.
  EXPECT_EQ(t->GetD3DTexture()->Width(), 16u);
  EXPECT_EQ(Device().LiveDefaultPoolResources(), live);
  // Plain textures live in the managed pool and keep theirs.
  TextureHandle plain;
  plain.SetTexture(config.File("f0.png"));
  plat::Texture* kept = plain.GetD3DTexture();
  drev->GetTextures().OnLostDeviceAll();
  drev->GetTextures().OnResetDeviceAll();
  // The pointer must be unchanged, which shows that a managed texture is neither freed nor loaded
  // again.
  EXPECT_EQ(plain.GetD3DTexture(), kept);
  t->Release();
  EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(TextureCreatorsTest, ReloadLeavesNoMethodOrStageOnTheOldImage) {
  DREV::ShaderMethod* basic = drev->GetShaderControl().GetMethod("Basic");
  ASSERT_NE(basic, nullptr);
  plat::Effect* e = basic->GetEffect();
  TextureHandle h;
  h.SetTexture(config.File("wide.png"));
  // The old image is now held in two places, the effect's DiffuseMap and, after the Bind below,
  // stage 2. The reload has to clear both, or they would go on using an image that has been
  // replaced.
  basic->SetTexture(DREV::ShaderMethod::DIFFUSE_MAP, h.GetD3DTexture());
  h.Bind(Device(), 2);
  // The file changes from 8x4 to 16x16 under the same name, so the width tells the new image from
  // the old one.
  WriteImage(config.File("wide.png"), 16, 16, {200, 200, 200, 200});
  h.Reload();
  EXPECT_EQ(e->GetValue(e->GetParameterByName("DiffuseMap"))->texture, nullptr);
  EXPECT_EQ(Device().GetTexture(2), nullptr);
  EXPECT_EQ(h.GetWidth(), 16u);
  EXPECT_EQ(h.GetTexture()->GetRefCount(), 2);  // the manager and this handle, as before
  EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(TextureCreatorsTest, UnlockReachesTheFrameThatWasLocked) {
  TextureHandle h;
  h.SetTexture(config.File("anim.xml"));
  plat::Texture* frame0 = Cached(config.File("f0.png"))->GetD3DTexture();
  // Fetching is what moves an animation on. Seven fetches bring the lock below to the eighth, near
  // the end of f0's turn. UnlockRect must remember the frame it locked, because fetching again
  // could reach f1 and leave f0 locked.
  for (int fetch = 1; fetch <= 7; ++fetch) h.GetD3DTexture();
  int pitch = 0;
  void* bits = nullptr;
  ASSERT_TRUE(h.LockRect(nullptr, &pitch, &bits));  // the eighth fetch: still the first frame
  // 4 pixels of 4 bytes give a row of 16 bytes.
  EXPECT_EQ(pitch, 16);
  EXPECT_NE(bits, nullptr);
  EXPECT_FALSE(h.LockRect(nullptr, &pitch, &bits));  // one lock at a time
  h.UnlockRect();
  // The first frame is free again.
  ASSERT_NE(frame0->LockRect(0, nullptr, plat::LOCK_NONE, &pitch), nullptr);
  frame0->UnlockRect(0);
  // A handle let go while locked unlocks first.
  ASSERT_TRUE(h.LockRect(nullptr, &pitch, &bits));
  // The animation has moved on by the time of the third LockRect, so f1 is the frame that is
  // locked now.
  plat::Texture* held = Cached(config.File("f1.png"))->GetD3DTexture();
  h.Release();
  // A level that is still locked refuses a second lock, so a non-null result proves that Release
  // unlocked it.
  ASSERT_NE(held->LockRect(0, nullptr, plat::LOCK_NONE, &pitch), nullptr);
  held->UnlockRect(0);
  TextureHandle empty;
  EXPECT_FALSE(empty.LockRect(nullptr, &pitch, &bits));
  // With nothing locked and no texture set, unlocking has to be a call without effect.
  empty.UnlockRect();
}

TEST_F(TextureCreatorsTest, AnimationsLeadingBackToThemselvesAreCutAndFreed) {
  WriteFile(config.File("self.xml"), AnimFile({config.File("f0.png"), config.File("self.xml")}));
  WriteFile(config.File("a.xml"), AnimFile({config.File("f1.png"), config.File("b.xml")}));
  // Loading a.xml reaches b.xml, which names a.xml while that is still being loaded. The entry is
  // dropped there, so b keeps only f2 and a keeps f1 and b.
  WriteFile(config.File("b.xml"), AnimFile({config.File("a.xml"), config.File("f2.png")}));
  {
    // The inner block ends the handles before ReleaseAll, so their references are gone when the
    // manager lets go of its own.
    TextureHandle self, a;
    self.SetTexture(config.File("self.xml"));
    a.SetTexture(config.File("a.xml"));
    ASSERT_TRUE(self.GetTexture()->IsAnimated());
    EXPECT_EQ(self.GetTexture()->GetFrames()->frames.size(), 1u);
    EXPECT_TRUE(Logged("Animated texture lists itself: " + config.File("self.xml")));
    EXPECT_TRUE(Logged("Animated texture lists itself: " + config.File("a.xml")));
    Texture* b = Cached(config.File("b.xml"));
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->GetFrames()->frames.size(), 1u);  // a was cut from b's list
    EXPECT_EQ(b->GetFrames()->frames[0], Cached(config.File("f2.png")));
    // The fetches go past f1 into the nested animation b, and each one must still end at a real
    // image.
    for (int fetch = 0; fetch < 40; ++fetch) EXPECT_NE(a.GetD3DTexture(), nullptr);
  }
  drev->GetTextures().ReleaseAll();
  EXPECT_EQ(drev->GetTextures().GetCount(), 0u);
  EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(TextureCreatorsTest, OnlyALowerCaseXmlExtensionAfterTheLastDotAnimates) {
  struct Case {
    const char* file;
    bool animated;
    bool reported;  // an animation file taken as an image does not decode
  } cases[] = {
      {"plain.xml", true, false}, {"two.dots.xml", true, false}, {"upper.XML", false, true}, {"xml.png", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string file = config.File(c.file);
    // upper.XML is given animation text although it must not animate. It is then read as an image,
    // fails to decode and leaves a report. xml.png gets a real image, so having xml in the name is
    // not enough to animate.
    if (c.animated || std::string(c.file) == "upper.XML")
      WriteFile(file, AnimFile({config.File("f0.png")}));
    else
      std::filesystem::copy_file(config.File("f0.png"), file);
    reports.clear();
    TextureHandle h;
    h.SetTexture(file);
    // The handle holds a texture object even when the image could not be decoded, so IsAnimated
    // can be asked in every case.
    ASSERT_NE(h.GetTexture(), nullptr);
    EXPECT_EQ(h.GetTexture()->IsAnimated(), c.animated);
    EXPECT_EQ(!reports.empty(), c.reported);
  }
  reports.clear();
}

TEST_F(TextureCreatorsTest, EmptyHandleBindingClearsTheStage) {
  TextureHandle h, empty;
  h.SetTexture(config.File("f0.png"));
  h.Bind(Device(), 4);
  // The stage must hold the image first, or the null check after the empty bind would prove
  // nothing.
  ASSERT_EQ(Device().GetTexture(4), h.GetD3DTexture());
  empty.Bind(Device(), 4);
  EXPECT_EQ(Device().GetTexture(4), nullptr);
  // An empty handle gives a height of 1 and not 0, so a caller may divide by it.
  EXPECT_EQ(empty.GetHeight(), 1u);
}

TEST_F(TextureCreatorsTest, RenderTargetSurvivesALostDevice) {
  Texture* target = Target("Glow Target", 64, 32);
  ASSERT_NE(target, nullptr);
  Device().SimulateDeviceLoss(2);
  // The test does not call the manager's lost and reset methods itself. These frames must notice
  // the loss, reset the device and bring the target back.
  for (int i = 0; i < 4; ++i) drev->Update();
  EXPECT_FALSE(drev->DeviceLost);
  EXPECT_TRUE(Logged("Graphics Device Reset"));
  ASSERT_NE(target->GetD3DTexture(), nullptr);
  EXPECT_TRUE(reports.empty()) << reports.front();
  target->Release();
}
