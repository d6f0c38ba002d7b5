// Textures through their handles: sharing, reference counts of animated frames, the frame
// clock, materials and the sprite ring.
#include "../support/GraphicsFixture.h"
#include "graphics/overlay/Sprite.h"
#include "graphics/scene/Light.h"

using namespace drevtest;
using DREV::Texture;
using DREV::TextureHandle;

namespace {

// Exercises texture handles, animated textures, materials and the sprite vertex ring on a started
// graphics fixture. SetUp writes three small images and an animation that lists them in order,
// then starts the device, so a test only has to give a handle a file name. Textures are shared
// through the manager, and Cached looks up the same object there without adding a reference. The
// expected reference counts therefore include one for the manager besides those of the handles or
// animations.
class TextureTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    // The first channel is 0, 100 and 200, which tells the images apart and still fits a byte.
    for (int i = 0; i < 3; ++i)
      WriteImage(config.File("f" + std::to_string(i) + ".png"), 4, 4, {uint8_t(i * 100), 255, 255, 255});
    // The order of this list is the order in which the frame clock test expects the frames.
    WriteFile(config.File("anim.xml"), AnimFile({config.File("f0.png"), config.File("f1.png"), config.File("f2.png")}));
    Start();
  }
  Texture* Cached(const std::string& name) { return static_cast<Texture*>(drev->GetTextures().Find(name)); }
};

}  // namespace

TEST_F(TextureTest, HandlesShareOneTextureCountedPerHolder) {
  TextureHandle a, b, c;
  a.SetTexture(config.File("f0.png"));
  b.SetTexture(config.File("f0.png"));
  ASSERT_NE(a.GetTexture(), nullptr);
  EXPECT_EQ(a.GetTexture(), b.GetTexture());
  // The manager holds one reference, and a and b hold one each.
  EXPECT_EQ(a.GetTexture()->GetRefCount(), 3);
  c.name = "kept";
  // Assignment shares the texture and takes a reference of its own, but the target keeps the name
  // it had.
  c = a;
  EXPECT_EQ(c.GetName(), "kept");
  EXPECT_EQ(a.GetTexture()->GetRefCount(), 4);
  EXPECT_EQ(a.GetWidth(), 4u);
  TextureHandle empty;
  // A handle without a texture reports a width of 1, while an animation without frames reports 0.
  EXPECT_EQ(empty.GetWidth(), 1u);
  EXPECT_EQ(empty.GetD3DTexture(), nullptr);
}

TEST_F(TextureTest, AnimatedTextureHoldsOneReferencePerFrame) {
  {
    TextureHandle a, b, copy;
    a.SetTexture(config.File("anim.xml"));
    b.SetTexture(config.File("anim.xml"));
    copy = a;
    ASSERT_TRUE(a.GetTexture() && a.GetTexture()->IsAnimated());
    EXPECT_EQ(a.GetTexture()->GetRefCount(), 4);  // manager, a, b, copy
    // Each frame is held by the manager and by the one animation. The three handles count on the
    // animation, not on its frames.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Cached(config.File("f" + std::to_string(i) + ".png"))->GetRefCount(), 2);
    // b and copy let go here, and a lets go at the end of the block.
    b.Release();
    copy.Release();
  }
  // Only the managers hold anything now: every frame goes when its animation goes.
  drev->GetTextures().ReleaseAll();
  // Four textures have to go: the animation and its three frames. A frame still counted by its
  // animation would stay behind.
  EXPECT_EQ(drev->GetTextures().GetCount(), 0u);
  EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(TextureTest, FrameClockCountsFetches) {
  TextureHandle a;
  a.SetTexture(config.File("anim.xml"));
  plat::Texture* frame[3];
  // The frames' own device textures serve as identities to compare with what the animated handle
  // returns.
  for (int i = 0; i < 3; ++i) frame[i] = Cached(config.File("f" + std::to_string(i) + ".png"))->GetD3DTexture();
  std::vector<int> seen;
  for (int fetch = 1; fetch <= 28; ++fetch) {
    plat::Texture* t = a.GetD3DTexture();
    // -1 stands for anything that is not one of the frames, null included, so a wrong fetch cannot
    // pass as frame 0.
    seen.push_back(t == frame[0] ? 0 : t == frame[1] ? 1 : t == frame[2] ? 2 : -1);
  }
  for (int fetch = 1; fetch <= 28; ++fetch) {
    // The first frame lasts 8 fetches (1 to 8), the next two last 9 each (9 to 17 and 18 to 26),
    // and fetch 27 is back at frame 0. Nothing but the fetches moves the clock, so an extra call
    // to GetD3DTexture would shift every later expectation.
    int want = fetch <= 8 ? 0 : fetch <= 17 ? 1 : fetch <= 26 ? 2 : 0;
    EXPECT_EQ(seen[size_t(fetch - 1)], want) << "fetch " << fetch;
  }
}

TEST_F(TextureTest, AnimationWithoutFramesHasNoImage) {
  WriteFile(config.File("empty.xml"), AnimFile({}));
  TextureHandle empty;
  empty.SetTexture(config.File("empty.xml"));
  EXPECT_TRUE(empty.GetTexture()->IsAnimated());
  EXPECT_EQ(empty.GetD3DTexture(), nullptr);
  EXPECT_EQ(empty.GetWidth(), 0u);
}

TEST_F(TextureTest, ByteEstimateSumsTheStoredLevels) {
  // Nine levels from 256 down to 1 hold 65536 + 16384 + ... + 1 = 87381 texels, and at 4 bytes
  // each that is 349524. One level of 4 by 4 gives 16 * 4 = 64.
  EXPECT_EQ(DREV::TextureByteEstimate(256, 9), 349524u);
  EXPECT_EQ(DREV::TextureByteEstimate(4, 1), 64u);
}

TEST_F(TextureTest, MaterialWithOnlyADiffuseTexture) {
  WriteFile(config.File("m.xml"),
            "<?xml version=\"1.0\"?>\n<Stream version=\"2.0\">\n<material>\n<texture name=\"Diffuse\">" +
                config.File("f1.png") + "</texture>\n<real name=\"Power\">8</real>\n</material>\n</Stream>\n");
  DREV::Material* m = drev->GetMaterials().Get(config.File("m.xml"));
  DREV::Material* again = drev->GetMaterials().Get(config.File("m.xml"));
  EXPECT_EQ(m, again);
  // Each Get hands out a reference, so two calls and the manager make 3, and both pointers need a
  // Release below.
  EXPECT_EQ(m->GetRefCount(), 3);
  EXPECT_NE(m->Diffuse.GetD3DTexture(), nullptr);
  EXPECT_EQ(m->Normal.GetD3DTexture(), nullptr);
  // The file names no colour, so the diffuse colour stays opaque white.
  EXPECT_EQ(m->DiffuseColor, (DREV::Color{1, 1, 1, 1}));
  EXPECT_EQ(m->Power, 8.0f);
  m->Release();
  again->Release();
  EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(TextureTest, SpriteRingRestartsWhenARunDoesNotFit) {
  int first = -1;
  void* p = DREV::Sprite::LockVertices(300, &first);
  ASSERT_NE(p, nullptr);
  DREV::Sprite::Unlock();
  int used = DREV::Sprite::UsedCount();
  ASSERT_NE(DREV::Sprite::LockVertices(300, &first), nullptr);
  DREV::Sprite::Unlock();
  // The ring has room for 512. Another 300 fit only if at most 212 are used; with 300 used, the
  // run starts again at 0.
  EXPECT_EQ(first, used > 512 - 300 ? 0 : used);
  // A run as long as the whole ring fits only from the start, whatever was used before.
  EXPECT_NE(DREV::Sprite::LockVertices(512, &first), nullptr);
  DREV::Sprite::Unlock();
  EXPECT_EQ(first, 0);
  // One more than the ring can hold is refused with null and a report, so no Unlock follows.
  EXPECT_EQ(DREV::Sprite::LockVertices(513, &first), nullptr);
  EXPECT_FALSE(reports.empty());
  reports.clear();
}

TEST(LightList, AttachedLightsAreListedUntilDestroyed) {
  auto a = std::make_unique<DREV::Light>();
  auto b = std::make_unique<DREV::Light>();
  // The list is shared by the whole process, so sizes are measured against this one.
  size_t before = DREV::Light::List().size();
  a->OnAttach();
  b->OnAttach();
  // Attaching again adds a second entry for a, as the list does not filter duplicates.
  a->OnAttach();
  EXPECT_EQ(DREV::Light::List().size(), before + 3);
  a.reset();  // both of its entries go with it
  EXPECT_EQ(DREV::Light::List().size(), before + 1);
  b->SetColor(DREV::Color{1, 0, 0, 1});
  EXPECT_EQ(b->Diffuse, (DREV::Color{1, 0, 0, 1}));
  EXPECT_EQ(b->Specular, (DREV::Color{1, 1, 1, 1}));
  b.reset();
  // Cuts the list back to its starting size. The range is empty when b took its own entry with it.
  DREV::Light::List().erase(DREV::Light::List().begin() + long(before), DREV::Light::List().end());
}

TEST_F(TextureTest, FreedTextureLeavesNoMethodOrStagePointingAtIt) {
  DREV::ShaderMethod* basic = drev->GetShaderControl().GetMethod("Basic");
  plat::Effect* e = basic->GetEffect();
  {
    TextureHandle h;
    h.SetTexture(config.File("f2.png"));
    // The effect parameter and the device stage both keep the texture beyond the life of the
    // handle.
    basic->SetTexture(DREV::ShaderMethod::DIFFUSE_MAP, h.GetD3DTexture());
    h.Bind(Device(), 3);
    ASSERT_NE(e->GetValue(e->GetParameterByName("DiffuseMap"))->texture, nullptr);
  }
  // The handle is gone, so only the manager still holds the texture and it is freed here. The
  // parameter and the stage must be cleared with it, or the next draw would use a dead pointer.
  drev->GetTextures().FreeUnused();
  EXPECT_EQ(e->GetValue(e->GetParameterByName("DiffuseMap"))->texture, nullptr);
  EXPECT_EQ(Device().GetTexture(3), nullptr);
}
