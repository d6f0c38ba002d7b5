// The render queue: sort order, the two stages, growth past the pool, the shadow pass.
#include <algorithm>

#include "../support/GraphicsFixture.h"
#include "graphics/render/QuadRenderable.h"
#include "graphics/render/Renderable.h"

using namespace drevtest;
using DREV::RenderItem;

namespace {

// Checks how render items are ordered, pooled, queued and drawn, with a renderable that writes
// down the calls it gets. A test takes items from Allocate, fills them, passes them to AddItem or
// AddShadowItem and runs DrawStage or DrawShadows. The queue then calls back into BindGeometry and
// Draw or DrawShadow, and the recorded strings are compared. Items point at renderables that live
// on the test's stack, so the queue must not draw them after those have gone. Clear empties the
// queue and starts the pool again from its first item.
struct CountingRenderable : DREV::Renderable {
  std::vector<std::string> calls;
  // The recorded number is the argument the queue passes, not the item's meshID: items with meshID
  // 1 and 2 are both recorded as "bind 0" below.
  void BindGeometry(plat::GfxDevice&, uint16_t mesh, int, bool shadow) override {
    calls.push_back(std::string(shadow ? "bindshadow " : "bind ") + std::to_string(mesh));
  }
  void Draw(plat::GfxDevice&, float, DREV::ShaderMethod& m, RenderItem& item) override {
    calls.push_back("draw " + m.GetName() + " " + std::to_string(item.meshID));
  }
  void DrawShadow(plat::GfxDevice&, DREV::ShaderMethod& m, RenderItem&) override {
    calls.push_back("shadow " + m.GetName());
    // The value is read during the draw because a later item may set another texture on the same
    // effect. A missing value is stored as null, which keeps textures in step with the shadow
    // entries in calls.
    const plat::ParamValue* v = m.GetEffect()->GetValue(m.GetEffect()->GetParameterByName("DiffuseMap"));
    textures.push_back(v ? v->texture : nullptr);
  }
  std::vector<plat::BaseTexture*> textures;  // each shadow's diffuse map as it was drawn
  void DrawBounds(plat::GfxDevice&, DREV::ShaderMethod&) override {}
};

}  // namespace

TEST(RenderItemOrder, DepthKeysPutFarItemsFirst) {
  // The three results fit 65536 * (1 - distance / 1000), cut to a whole number: distance 10 gives
  // 64880.64 and so 64880. Distances beyond 1000 stay at 0 and do not wrap round.
  EXPECT_EQ(DREV::DepthKey(10), 64880);
  EXPECT_EQ(DREV::DepthKey(500), 32768);
  EXPECT_EQ(DREV::DepthKey(1500), 0);
  RenderItem near{DREV::DepthKey(10), 3, 0, 0, 1}, far{DREV::DepthKey(500), 3, 0, 0, 1};
  // The far item has key 32768 and the near one 64880, so ascending order draws from back to
  // front.
  EXPECT_TRUE(DREV::RenderItemLess(&far, &near));
  // The first five fields are depth, method, material, mesh and stage. Fields of lower rank are
  // set against the expected result: in the first pair method 1 wins over method 2 although its
  // material and mesh are 9 against 0.
  struct Case {
    RenderItem a, b;
  } cases[] = {{{0, 1, 9, 9, 1}, {0, 2, 0, 0, 0}},  // method first
               {{0, 1, 9, 1, 0}, {0, 1, 0, 2, 0}},  // then mesh
               {{0, 1, 1, 1, 0}, {0, 1, 2, 1, 0}},  // then material
               {{0, 1, 1, 1, 0}, {0, 1, 1, 1, 1}}};
  for (const Case& c : cases) {
    EXPECT_TRUE(DREV::RenderItemLess(&c.a, &c.b));
    // The reverse is checked too, since a sort needs a strict order in which both answers cannot
    // be true.
    EXPECT_FALSE(DREV::RenderItemLess(&c.b, &c.a));
  }
}

TEST_F(GraphicsTest, QueueDrawsEachStageInSortedOrderWithFewBinds) {
  Start();
  DREV::ShaderControl& fx = drev->GetShaderControl();
  uint16_t basic = fx.GetMethod("Basic")->GetIndex(), trans = fx.GetMethod("Trans")->GetIndex();
  DREV::RenderQueue& q = *drev->GetRenderQueue();
  CountingRenderable r;
  auto add = [&](uint16_t method, uint8_t stage, uint16_t mesh, uint16_t depth) {
    RenderItem* i = q.Allocate();
    *i = RenderItem{depth, method, 1, mesh, stage, &r, nullptr};
    q.AddItem(i);
  };
  // The items go in out of order on purpose: Trans before Basic, near before far, and mesh 2
  // before mesh 1.
  add(trans, 1, 5, DREV::DepthKey(10));
  add(basic, 0, 2, 0);
  add(trans, 1, 6, DREV::DepthKey(500));
  add(basic, 0, 1, 0);
  q.DrawStage(0, 0);
  EXPECT_EQ(r.calls, (std::vector<std::string>{"bind 0", "draw Basic 1", "bind 0", "draw Basic 2"}));
  r.calls.clear();
  q.DrawStage(0, 1);
  // Mesh 6 lies at distance 500 and mesh 5 at 10, so depth puts 6 first although its mesh number
  // is higher.
  EXPECT_EQ(r.calls, (std::vector<std::string>{"bind 0", "draw Trans 6", "bind 0", "draw Trans 5"}));
  q.Clear();
  r.calls.clear();
  q.DrawStage(0, 0);
  EXPECT_TRUE(r.calls.empty());
}

TEST_F(GraphicsTest, PoolGrowsPastItsSizeInsteadOfReusingItems) {
  Start();
  DREV::RenderQueue& q = *drev->GetRenderQueue();
  std::vector<RenderItem*> items;
  for (int i = 0; i < 1100; ++i) {
    RenderItem* it = q.Allocate();
    it->meshID = uint16_t(i);
    items.push_back(it);
  }
  EXPECT_EQ(q.PoolCounter(), 1100u);
  // A pool that wrapped at 1024 would hand out the first item again here, and its meshID would
  // have changed from 0 to 1024. Growth must also leave earlier pointers valid, as items[0] is
  // read after it.
  EXPECT_NE(items[1024], items[0]);
  EXPECT_EQ(items[0]->meshID, 0);
  EXPECT_EQ(items[1099]->meshID, 1099);
  q.Clear();
  // The first item is handed out again after Clear, so item pointers kept from before it must not
  // be used.
  EXPECT_EQ(q.Allocate(), items[0]);
}

TEST_F(GraphicsTest, ShadowPassBindsShadowGeometryWithTheDotTexture) {
  Start();
  DREV::ShaderControl& fx = drev->GetShaderControl();
  uint16_t quad = fx.GetMethod("Quad")->GetIndex(), shadow = fx.GetMethod("Shadow")->GetIndex();
  DREV::RenderQueue& q = *drev->GetRenderQueue();
  CountingRenderable r;
  // The two Quad items are added on either side of the Shadow item, so they are not neighbours
  // until the queue sorts them.
  for (auto [method, mesh] : {std::pair<uint16_t, uint16_t>{quad, 4}, {shadow, 3}, {quad, 4}}) {
    RenderItem* i = q.Allocate();
    *i = RenderItem{0, method, 0, mesh, 0, &r, nullptr};
    q.AddShadowItem(i);
  }
  q.DrawShadows();
  std::string first = shadow < quad ? "Shadow" : "Quad";
  ASSERT_FALSE(r.calls.empty());
  // rfind with position 0 tests only the start of the string, so the mesh number after the prefix
  // does not matter.
  EXPECT_EQ(r.calls[0].rfind("bindshadow", 0), 0u);
  EXPECT_EQ(std::count(r.calls.begin(), r.calls.end(), "shadow Quad"), 2);
  EXPECT_EQ(std::count(r.calls.begin(), r.calls.end(), "shadow Shadow"), 1);
  DREV::Texture* dot = static_cast<DREV::Texture*>(drev->GetTextures().Find("Textures\\ShadowDot.dds"));
  ASSERT_NE(dot, nullptr);
  EXPECT_EQ(dot->GetRefCount(), 1);  // the pass gave its reference back
  EXPECT_TRUE(reports.empty()) << reports.front();
}

// Whichever method comes first, the blob (Quad) draws with the dot, not with the texture
// another effect left on the method.
TEST_F(GraphicsTest, EveryShadowMethodDrawsWithTheDot) {
  Start();
  DREV::ShaderControl& fx = drev->GetShaderControl();
  DREV::ShaderMethod* quad = fx.GetMethod("Quad");
  const uint16_t methods[] = {fx.GetMethod("Shadow")->GetIndex(), fx.GetMethod("SkinShadow")->GetIndex(),
                              quad->GetIndex()};
  DREV::Texture* dot = drev->GetTextures().Get("Textures\\ShadowDot.dds");
  DREV::Texture* other = drev->GetTextures().Get("Textures\\RedBeam.dds");
  ASSERT_NE(dot, nullptr);
  ASSERT_NE(other, nullptr);
  for (uint16_t volume : {methods[0], methods[1]}) {
    SCOPED_TRACE(fx.GetMethod(volume)->GetName());
    // This leaves RedBeam on the parameter, so the test fails if the pass relies on whatever the
    // method last held.
    quad->SetTexture(DREV::ShaderMethod::DIFFUSE_MAP, other->GetD3DTexture());  // a beam drew last
    DREV::RenderQueue& q = *drev->GetRenderQueue();
    CountingRenderable r;
    for (auto [method, mesh] : {std::pair<uint16_t, uint16_t>{volume, 3}, {methods[2], 4}}) {
      RenderItem* i = q.Allocate();
      *i = RenderItem{0, method, 0, mesh, 0, &r, nullptr};
      q.AddShadowItem(i);
    }
    q.DrawShadows();
    size_t drawn = 0;
    for (const std::string& call : r.calls) {
      // DrawShadow adds one texture for each "shadow " entry and bind entries add none. Skipping
      // the others makes drawn the index of the texture that belongs to this call.
      if (call.rfind("shadow ", 0) != 0) continue;
      ASSERT_LT(drawn, r.textures.size());
      if (call == "shadow Quad") { EXPECT_EQ(r.textures[drawn], dot->GetD3DTexture()); }
      ++drawn;
    }
    EXPECT_EQ(std::count(r.calls.begin(), r.calls.end(), "shadow Quad"), 1);
    // r ends with this round of the loop, so the queue has to let go of the items that point at
    // it.
    q.Clear();
  }
  other->Release();
  dot->Release();
}

// Quads of one method and texture go to the device as one draw per pass; a texture change, or
// an item between them that cannot batch, starts a new run.
TEST_F(GraphicsTest, QuadsSharingMethodAndTextureDrawAsOneBatch) {
  Start();
  DREV::ShaderControl& fx = drev->GetShaderControl();
  const uint16_t basic = fx.GetMethod("Basic")->GetIndex();
  DREV::RenderQueue& q = *drev->GetRenderQueue();
  // These are bare addresses with no object behind them. Code on this path may compare them and
  // pass them on, but must not call through them.
  plat::BaseTexture* a = reinterpret_cast<plat::BaseTexture*>(uintptr_t(0x1000));
  plat::BaseTexture* b = reinterpret_cast<plat::BaseTexture*>(uintptr_t(0x2000));
  struct Case {
    const char* what;
    std::vector<plat::BaseTexture*> textures;  // null: an item that cannot batch
    int draws;
  } cases[] = {
      {"five quads of one texture", {a, a, a, a, a}, 1},
      {"two textures", {a, a, b, b, b}, 2},
      {"a single quad", {a}, 1},
      {"an item that cannot batch between", {a, a, nullptr, a, a}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The vector has its full size from the start, so the addresses stored in the items do not
    // move.
    std::vector<DREV::QuadRenderable> quads(c.textures.size());
    CountingRenderable other;
    for (size_t k = 0; k < c.textures.size(); ++k) {
      quads[k].Texture = c.textures[k];
      RenderItem* i = q.Allocate();
      // One mesh id for all, and the order kept: the sort is by method, depth, mesh, material.
      *i = RenderItem{uint16_t(k), basic, 0, 0, 0, c.textures[k] ? static_cast<DREV::Renderable*>(&quads[k]) : &other,
                      nullptr};
      q.AddItem(i);
    }
    Device().ClearCalls();
    q.DrawStage(0, 0);
    // CountingRenderable makes no device calls, so only quads are counted. For a, a, null, a, a
    // that is one draw before the gap and one after it, 2 in all.
    EXPECT_EQ(int(Device().CountCalls("DrawPrimitive")), c.draws);
    q.Clear();
  }
  EXPECT_TRUE(reports.empty()) << reports.front();
}
