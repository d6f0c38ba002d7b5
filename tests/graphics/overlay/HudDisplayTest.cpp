// HUD displays on the recording device: what a frame's "HUD Objects" pass draws for a display
// (its twelve bar vertices, each quad's colour and texture, the text and its shadow), when it
// draws nothing, the six named functions through cog calls and console lines, the display list,
// the stored fields, long texts and the font a display writes with.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "../support/CogRoundTrip.h"
#include "../support/GraphicsFixture.h"
#include "DREV/call/ArgumentBuffer.h"
#include "DREV/call/BoundFunction.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogComposer.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "DREV/console/Console.h"
#include "graphics/overlay/BitmapFont.h"
#include "graphics/overlay/GuiDrawing.h"
#include "graphics/overlay/HudDisplay.h"
#include "graphics/overlay/HudDisplayList.h"
#include "graphics/overlay/Sprite.h"
#include "graphics/render/ShaderMethod.h"
#include "graphics/render/Texture.h"
#include "graphics/scene/Camera.h"
#include "platform/gfx/Effect.h"

using namespace drevtest;
using DREV::Color;
using DREV::HudDisplay;
using DREV::HudDisplayList;
using DREV::Vector3;

namespace {

// One draw of the HUD pass and what it was drawn with.
struct Draw {
  plat::PrimitiveType type;
  // Counted from the start of the vertex buffer, so it can serve as an index into what Ring()
  // returns.
  unsigned first, vertices;
  std::array<float, 4> diffuse;  // the "Quad" effect's
  const plat::BaseTexture* texture;
  float scale;
  // The bar is placed through this matrix of the effect, the text through the device's transform
  // below. Both are kept because a check against the wrong one would say nothing about the draw.
  plat::Mat4 effectWorld;
  plat::Mat4 deviceWorld;  // the fixed-function world transform (scene text)
  bool hudTechnique;
};

// The recording device, also noting every draw inside the "HUD Objects" section.
class HudDevice : public plat::RecordingDevice {
 public:
  using RecordingDevice::RecordingDevice;
  // Empty until SetUp fills it in, as it needs the "Quad" method that exists only after Init.
  // Draws made before that are passed on without being noted.
  std::function<Draw(plat::PrimitiveType, unsigned, unsigned)> describe;
  std::vector<Draw> hudDraws;
  void BeginEvent(const std::string& name) override {
    // Holds one name and no stack: an event begun inside another replaces the name, and its end
    // clears it, so later draws of the outer section would not be noted.
    mSection = name;
    RecordingDevice::BeginEvent(name);
  }
  void EndEvent() override {
    mSection.clear();
    RecordingDevice::EndEvent();
  }

 protected:
  bool DrawBackend(plat::PrimitiveType type, unsigned vertexCount, unsigned startVertex, int baseVertex,
                   unsigned indexCount, unsigned startIndex) override {
    // The draw is described at the moment it is made, because the next quad overwrites the same
    // effect parameters. Read after the frame, all draws would show the last colour and texture.
    if (mSection == "HUD Objects" && describe) hudDraws.push_back(describe(type, startVertex, vertexCount));
    return RecordingDevice::DrawBackend(type, vertexCount, startVertex, baseVertex, indexCount, startIndex);
  }

 private:
  std::string mSection;
};

std::array<float, 4> Floats(const plat::ParamValue* v) {
  // Filled with -1, which is neither a colour nor a scale the tests expect, so a missing or short
  // parameter fails the comparison instead of passing as zero.
  std::array<float, 4> f{-1, -1, -1, -1};
  if (v)
    for (size_t i = 0; i < 4 && i < v->data.size(); ++i) f[i] = v->data[i];
  return f;
}

class HudTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    DREV::CogManager& cm = DREV::CogManager::Instance();
    // The manager is one instance for the whole program, so cogs left by an earlier test would
    // otherwise add their displays to this one's frames.
    cm.DestroyAll();
    for (const char* name : {"HudCog", "BareHudCog"}) {
      // Archetypes outlast a test for the same reason. From the second test on they are found here
      // and not registered again.
      if (cm.FindArchetype(name)) continue;
      auto* composer = new DREV::CogComposer;
      composer->SetName(name);
      // The two archetypes differ in this component alone: "BareHudCog" gets a display but no
      // place in the world.
      if (std::string(name) == "HudCog")
        composer->AddComponent(DREV::COMP_POSITIONAL, &DREV::PositionalFactory::Instance());
      composer->AddComponent(DREV::COMP_HUDDISPLAY, &DREV::HudDisplayFactory::Instance());
      cm.RegisterArchetype(name, composer);
    }
    drev = std::make_unique<DREV::GraphicsDrev>();
    // Must be set before Init, which makes the device through it. Hud() casts the device to
    // HudDevice without a check and relies on this.
    drev->SetDeviceFactory([](const plat::PresentParams& p, std::string*) -> std::unique_ptr<plat::GfxDevice> {
      return std::make_unique<HudDevice>(p);
    });
    drev->Init();
    quad = drev->GetShaderControl().GetMethod("Quad");
    ASSERT_NE(quad, nullptr);
    Hud().describe = [this](plat::PrimitiveType type, unsigned first, unsigned count) {
      plat::Effect* e = quad->GetEffect();
      const plat::ParamValue* map = e->GetValue(e->GetParameterByName("DiffuseMap"));
      const plat::ParamValue* world = e->GetValue(e->GetParameterByName("World"));
      Draw d{type,
             first,
             count,
             Floats(e->GetValue(e->GetParameterByName("Diffuse"))),
             map ? map->texture : nullptr,
             Floats(e->GetValue(e->GetParameterByName("Scale")))[0],
             {},
             Device().GetTransform(plat::TransformState::World),
             e->GetCurrentTechnique() == e->GetTechniqueByName("TechniqueHUD")};
      // Copied only if the effect has a world matrix; otherwise the member keeps its default
      // value.
      if (world) std::copy(world->data.begin(), world->data.begin() + 16, d.effectWorld.m);
      return d;
    };
    camera = std::make_unique<DREV::Camera>();
    camera->UpVector = Vector3{0, 1, 0};
    // Called by hand because this camera is not a component of any cog that would attach it.
    camera->OnAttach();
  }
  void TearDown() override {
    // The cogs go first and the camera next, while the graphics they are attached to still stand;
    // the base class takes those down last.
    DREV::CogManager::Instance().DestroyAll();
    camera.reset();
    GraphicsTest::TearDown();
  }
  HudDevice& Hud() { return static_cast<HudDevice&>(*drev->GetDevice()); }
  DREV::Cog* Make(const char* archetype = "HudCog", Vector3 at = Vector3{}) {
    DREV::Cog* cog = DREV::CogManager::Instance().Create(archetype);
    // A cog without a positional gives null here and keeps no position, so the same helper makes
    // both archetypes.
    if (auto* p = static_cast<DREV::Positional*>(cog->GetComponent(DREV::COMP_POSITIONAL))) p->Position = at;
    return cog;
  }
  static HudDisplay* Of(DREV::Cog* cog) { return static_cast<HudDisplay*>(cog->GetComponent(DREV::COMP_HUDDISPLAY)); }
  // One whole frame; the HUD pass's draws.
  const std::vector<Draw>& Frame() {
    // The returned list is the device's own, cleared again by the next call. Tests that look at it
    // for longer take a copy.
    Hud().hudDraws.clear();
    drev->Update();
    return Hud().hudDraws;
  }
  static std::vector<Draw> OfType(const std::vector<Draw>& draws, plat::PrimitiveType type) {
    std::vector<Draw> out;
    std::copy_if(draws.begin(), draws.end(), std::back_inserter(out), [&](const Draw& d) { return d.type == type; });
    return out;
  }
  // The ring's vertices as the frame left them.
  std::vector<DREV::BitmapFont::SceneVertex> Ring() {
    // Locks the whole ring for reading and copies it, so the result stays valid after the unlock.
    // A draw's vertices are found in it from the draw's first index.
    auto* p = static_cast<DREV::BitmapFont::SceneVertex*>(DREV::Sprite::Buffer()->Lock(0, 0, plat::LOCK_READONLY));
    std::vector<DREV::BitmapFont::SceneVertex> v(p, p + DREV::Sprite::SpriteBufferSize);
    DREV::Sprite::Buffer()->Unlock();
    return v;
  }
  const plat::BaseTexture* TextureOf(const char* name) {
    auto* t = static_cast<DREV::Texture*>(drev->GetTextures().Find(name));
    // Null when no texture of that name is loaded. Callers have to check for it, or two missing
    // textures would compare as equal.
    return t ? t->GetD3DTexture() : nullptr;
  }

  DREV::ShaderMethod* quad = nullptr;
  std::unique_ptr<DREV::Camera> camera;
};

void Call(DREV::Cog* cog, const char* name, DREV::ArgumentCursor args) { cog->CallFunction(name, args); }

}  // namespace

TEST_F(HudTest, NewDisplayDrawsNothingUntilItsBarOrNumberIsShown) {
  DREV::Cog* cog = Make();
  HudDisplay* h = Of(cog);
  EXPECT_EQ(h->GetTypeName(), "HudDisplay");
  EXPECT_EQ(h->GetCompID(), 14);
  EXPECT_EQ(h->GetFraction(), 1.0f);
  EXPECT_EQ(h->GetColor(), (Color{0, 1, 0, 1}));
  EXPECT_EQ(h->Size, (Vector3{8, 2, 1}));
  EXPECT_EQ(h->Offset, (Vector3{0, 10, 0}));
  EXPECT_EQ(h->Style, 0);
  // A text alone brings nothing to the screen; it waits until the number is switched on.
  h->SetText("12");
  EXPECT_TRUE(Frame().empty());
  EXPECT_EQ(drev->Stats.TriangleCount, 0u);
  h->ShowNumber(true);
  const std::vector<Draw> text = Frame();
  ASSERT_EQ(text.size(), 2u);  // shadow, then text
  for (const Draw& d : text) EXPECT_EQ(d.type, plat::PrimitiveType::TriangleList);
  h->ShowNumber(false);
  h->ShowBar(true);
  const std::vector<Draw> bar = Frame();
  ASSERT_EQ(bar.size(), 3u);
  for (const Draw& d : bar) EXPECT_EQ(d.type, plat::PrimitiveType::TriangleStrip);
  EXPECT_EQ(drev->Stats.TriangleCount, 6u);  // two a quad
  // Switched off as a whole, or without an active camera, the pass draws no display.
  drev->Toggles.ShowHudDisplays = false;
  // The bar is still switched on at this point, so an empty frame is the work of the toggle alone.
  // The toggle is then turned back on so that the same holds for the missing camera.
  EXPECT_TRUE(Frame().empty());
  drev->Toggles.ShowHudDisplays = true;
  drev->SetActiveCamera(nullptr);
  EXPECT_TRUE(Frame().empty());
  EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(HudTest, BarIsTwelveVerticesOfBackgroundFillAndEdge) {
  struct Case {
    Vector3 size;
    float fraction;
    // Background and fill are 0.9 of the size in width and 0.65 in height: 8 x 0.9 = 7.2 and 2 x
    // 0.65 = 1.3. The fill starts at the left end, -w / 2, and runs for fraction x w, so 0.25 of 9
    // ends at -4.5 + 2.25 = -2.25. The fraction is not limited to 1: at 1.5 the fill ends at -3.6
    // + 10.8 = 7.2.
    float w, h, fillRight;
  } cases[] = {
      {{8, 2, 1}, 0.0f, 7.2f, 1.3f, -3.6f},  // a fill of no width
      {{8, 2, 1}, 0.5f, 7.2f, 1.3f, 0.0f},   // ends at the centre
      {{8, 2, 1}, 1.0f, 7.2f, 1.3f, 3.6f},
      {{8, 2, 1}, 1.5f, 7.2f, 1.3f, 7.2f},  // 0.45 x 8 beyond the background's right end
      {{10, 4, 0}, 0.25f, 9.0f, 2.6f, -2.25f},
  };
  DREV::Cog* cog = Make("HudCog", Vector3{3, -2, -40});
  HudDisplay* h = Of(cog);
  h->ShowBar(true);
  for (const Case& c : cases) {
    h->Size = c.size;
    h->SetPercent(c.fraction);
    const std::vector<Draw> draws = Frame();
    ASSERT_EQ(draws.size(), 3u);
    // Where a frame's vertices begin in the ring is left open, so everything below is counted from
    // the first draw. The three quads must follow each other without a gap, four vertices apart.
    const unsigned f = draws[0].first;
    for (int q = 0; q < 3; ++q) {
      EXPECT_EQ(draws[size_t(q)].first, f + 4 * unsigned(q));
      EXPECT_EQ(draws[size_t(q)].vertices, 4u);
    }
    const std::vector<DREV::BitmapFont::SceneVertex> ring = Ring();
    // left, right, bottom, top of background, fill and edge.
    const float quads[3][4] = {{-c.w / 2, c.w / 2, -c.h / 2, c.h / 2},
                               {-c.w / 2, c.fillRight, -c.h / 2, c.h / 2},
                               {-c.size.x / 2, c.size.x / 2, -c.size.y / 2, c.size.y / 2}};
    for (int q = 0; q < 3; ++q) {
      // A reference to the row of four edges, which the strip below combines into corners: r[0]
      // and r[1] are left and right, r[2] and r[3] bottom and top.
      const float(&r)[4] = quads[q];
      // Strip order: left bottom, left top, right bottom, right top; the texture is squeezed.
      const float want[4][4] = {{r[0], r[2], 0, 1}, {r[0], r[3], 0, 0}, {r[1], r[2], 1, 1}, {r[1], r[3], 1, 0}};
      for (int k = 0; k < 4; ++k) {
        const DREV::BitmapFont::SceneVertex& v = ring[f + 4 * unsigned(q) + unsigned(k)];
        const std::string at =
            "fraction " + std::to_string(c.fraction) + " quad " + std::to_string(q) + " vertex " + std::to_string(k);
        EXPECT_NEAR(v.x, want[k][0], 1e-5f) << at;
        EXPECT_NEAR(v.y, want[k][1], 1e-5f) << at;
        // The quads lie flat in their own plane; only the world matrix turns and places them.
        EXPECT_EQ(v.z, 0.0f) << at;
        EXPECT_EQ(v.u, want[k][2]) << at;
        EXPECT_EQ(v.v, want[k][3]) << at;
      }
    }
    // Facing the camera, centred on the cog's position plus the offset.
    const plat::Mat4& world = draws[0].effectWorld;
    const DREV::Matrix4& billboard = camera->GetBillboard();
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 4; ++col) EXPECT_EQ(world.At(row, col), billboard.m[row][col]) << row << col;
    EXPECT_EQ(world.At(3, 0), 3.0f);
    // The cog stands at y = -2 and the default offset adds 10, which gives 8. The offset is zero
    // in x and z, so those stay as the cog has them.
    EXPECT_EQ(world.At(3, 1), 8.0f);
    EXPECT_EQ(world.At(3, 2), -40.0f);
    EXPECT_EQ(world.At(3, 3), 1.0f);
  }
  EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(HudTest, EachQuadTakesItsColourAndTextureAndAlphaFadesAllButTheFillOwnColour) {
  // Placed 10 below zero so that the default offset brings the display's centre to y = 0, the
  // height checked for the text below.
  DREV::Cog* cog = Make("HudCog", Vector3{0, -10, -30});
  HudDisplay* h = Of(cog);
  h->ShowBar(true);
  h->ShowNumber(true);
  h->SetText("8");
  const Color colours[] = {{0, 1, 0, 1}, {1, 0.5f, 0.25f, 0.5f}};
  for (const Color& c : colours) {
    h->SetHUDColor(c);
    const std::vector<Draw> draws = Frame();
    // The primitive type tells the parts apart: the bar's quads are strips and the text's glyphs
    // are lists.
    const std::vector<Draw> bar = OfType(draws, plat::PrimitiveType::TriangleStrip);
    const std::vector<Draw> text = OfType(draws, plat::PrimitiveType::TriangleList);
    ASSERT_EQ(bar.size(), 3u);
    ASSERT_EQ(text.size(), 2u);
    EXPECT_EQ(draws[0].type, plat::PrimitiveType::TriangleList);  // the text comes first
    // Background, fill and edge in the order drawn. Only the fill takes the display's own red,
    // green and blue; the grey and the white are fixed, and all three share the display's alpha.
    // With the second colour the edge is thus white at 0.5.
    const std::array<float, 4> want[3] = {{0.4f, 0.4f, 0.4f, c.a}, {c.r, c.g, c.b, c.a}, {1, 1, 1, c.a}};
    const plat::BaseTexture* textures[3] = {TextureOf(DREV::HudDisplay::kBarTexture),
                                            TextureOf(DREV::HudDisplay::kBarTexture),
                                            TextureOf(DREV::HudDisplay::kEdgeTexture)};
    for (int q = 0; q < 3; ++q) {
      EXPECT_EQ(bar[size_t(q)].diffuse, want[q]) << "quad " << q << " alpha " << c.a;
      ASSERT_NE(textures[q], nullptr);
      EXPECT_EQ(bar[size_t(q)].texture, textures[q]) << "quad " << q;
      EXPECT_TRUE(bar[size_t(q)].hudTechnique);
      EXPECT_EQ(bar[size_t(q)].scale, 10.0f);
    }
    // If bar and edge shared one texture, the comparisons above could not show a mix-up between
    // them.
    EXPECT_NE(textures[0], textures[2]);
    // The text's shadow is black under the same alpha; both are drawn at the display's centre.
    const std::vector<DREV::BitmapFont::SceneVertex> ring = Ring();
    // Text carries its colour in the vertices and not in the effect's parameter, so it is read
    // from the ring. The first text draw is the shadow, the second the text that covers it.
    EXPECT_EQ(ring[text[0].first].color, (Color{0, 0, 0, c.a}.ToARGB()));
    EXPECT_EQ(ring[text[1].first].color, c.ToARGB());
    for (const Draw& d : text) {
      EXPECT_EQ(d.deviceWorld.At(3, 1), 0.0f);
      EXPECT_EQ(d.deviceWorld.At(3, 2), -30.0f);
    }
    // Compares the first vertex of each draw. The shadow has to be shifted, or the text would hide
    // it completely.
    EXPECT_GT(ring[text[0].first].x, ring[text[1].first].x);  // a tenth of a unit right of it
    // The world transform is given back, and the textures stay loaded by the manager alone.
    EXPECT_EQ(Device().GetTransform(plat::TransformState::World).At(3, 2), 0.0f);
    for (const char* name : {DREV::HudDisplay::kBarTexture, DREV::HudDisplay::kEdgeTexture})
      EXPECT_EQ(drev->GetTextures().Find(name)->GetRefCount(), 1) << name;
  }
  // Half of 255 is 127.5, and the conversion cuts it off to 127 instead of rounding up.
  EXPECT_EQ(Color(0, 0, 0, 0.5f).ToARGB() >> 24, 127u);
  EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(HudTest, NamedFunctionsReachTheDisplayFromCogCallsAndConsoleLines) {
  DREV::Cog* cog = Make();
  HudDisplay* h = Of(cog);
  struct Signature {
    const char* name;
    // The code follows from the parameter types and not from the name: ShowBar and ShowNumber both
    // take a bool and share 105. A call whose arguments give another code is refused, as the last
    // console line below shows.
    uint32_t code;
  } signatures[] = {{"SetPercent", 102}, {"ShowBar", 105},     {"SetNumber", 101},
                    {"ShowNumber", 105}, {"SetHUDColor", 110}, {"SetText", 106}};
  for (const Signature& s : signatures) {
    DREV::BoundFunction* f = cog->FindFunction(s.name);
    ASSERT_NE(f, nullptr) << s.name;
    EXPECT_EQ(f->ParamHash(), s.code) << s.name;
  }
  Call(cog, "SetPercent", DREV::ArgumentBuffer::AcquireWith(0.25f));
  Call(cog, "ShowBar", DREV::ArgumentBuffer::AcquireWith(true));
  // The cast fixes the argument's type, because the signature check goes by type. The number is
  // stored as text, "-42", so SetNumber and SetText replace each other's value.
  Call(cog, "SetNumber", DREV::ArgumentBuffer::AcquireWith(int32_t(-42)));
  Call(cog, "ShowNumber", DREV::ArgumentBuffer::AcquireWith(true));
  Call(cog, "SetHUDColor", DREV::ArgumentBuffer::AcquireWith(Color{1, 0, 0, 0.5f}));
  EXPECT_EQ(h->GetFraction(), 0.25f);
  EXPECT_TRUE(h->IsBarShown());
  EXPECT_EQ(h->GetText(), "-42");
  EXPECT_TRUE(h->IsNumberShown());
  EXPECT_EQ(h->GetColor(), (Color{1, 0, 0, 0.5f}));
  Call(cog, "SetText", DREV::ArgumentBuffer::AcquireWith(std::string("Boss")));
  EXPECT_EQ(h->GetText(), "Boss");

  DREV::Console& console = DREV::Console::Instance();
  const std::string id = std::to_string(cog->GetID());
  struct Line {
    std::string line;
    // Looks at the display right after its own line was run. The lines share one display and build
    // on each other, so their order matters: the refused line at the end must find the 1.0 set
    // just before it, and not turn it into 0.5.
    std::function<bool()> holds;
  } lines[] = {
      {"c " + id + " SetPercent 0.75", [&] { return h->GetFraction() == 0.75f; }},
      {"c " + id + " SetNumber 0", [&] { return h->GetText() == "0"; }},
      {"c " + id + " SetNumber -7", [&] { return h->GetText() == "-7"; }},
      {"c " + id + " ShowBar off", [&] { return !h->IsBarShown(); }},
      {"c " + id + " ShowNumber false", [&] { return !h->IsNumberShown(); }},
      {"c " + id + " SetHUDColor color 0 0 1 0.5", [&] { return h->GetColor() == Color(0, 0, 1, 0.5f); }},
      {"c " + id + " SetText Ready", [&] { return h->GetText() == "Ready"; }},
      // A whole number reaches the float parameter as that number.
      {"c " + id + " SetPercent 1", [&] { return h->GetFraction() == 1.0f; }},
      // A value too many does not match the signature: refused, nothing changes.
      {"c " + id + " SetPercent 0.5 2", [&] { return h->GetFraction() == 1.0f; }},
  };
  for (const Line& l : lines) {
    console.Execute(l.line);
    EXPECT_TRUE(l.holds()) << l.line;
  }
  // Shows that the line with one value too many was turned down by the signature check, and not
  // merely without effect.
  EXPECT_TRUE(Logged("Simulated Virtual Function Paramater Hash Failure"));
}

TEST_F(HudTest, RemovingADisplayMovesTheLastIntoItsPlace) {
  struct Case {
    // The list starts as 0, 1, 2. Removing 0 puts 2 in its place and gives 2, 1; removing 1 gives
    // 0, 2; removing the last moves nothing. The order of attachment is therefore not kept, and
    // code that walks the list must not count on it.
    int removed;
    std::vector<int> after;
  } cases[] = {{0, {2, 1}}, {1, {0, 2}}, {2, {0, 1}}};
  for (const Case& c : cases) {
    // Clears the displays of the case before, so that each one starts from an empty list and its
    // indices hold.
    DREV::CogManager::Instance().DestroyAll();
    ASSERT_TRUE(HudDisplayList::Entries().empty());
    DREV::Cog* cogs[3] = {Make(), Make(), Make()};
    std::vector<HudDisplay*> attached;
    for (DREV::Cog* cog : cogs) attached.push_back(Of(cog));
    EXPECT_EQ(HudDisplayList::Entries(), attached);
    cogs[c.removed]->Destroy();
    // Until this runs the cog is only queued, and its display still stands in the list.
    DREV::CogManager::Instance().DestroyQueued();
    std::vector<HudDisplay*> want;
    for (int i : c.after) want.push_back(attached[size_t(i)]);
    EXPECT_EQ(HudDisplayList::Entries(), want) << "removed " << c.removed;
  }
  // A display that was never listed changes nothing.
  HudDisplay loose;
  HudDisplayList::Remove(&loose);
  // The two displays that the last case left are still there.
  EXPECT_EQ(HudDisplayList::Entries().size(), 2u);
}

TEST_F(HudTest, GeometryAndStyleAreStoredAndNothingElse) {
  TempDir dir;
  // The round trip writes its file under a bare name, which the end of this test reads back.
  // Working in the temporary folder keeps it out of the real one.
  InFolder in(dir.Path());
  for (StreamForm form : {StreamForm::Xml, StreamForm::Binary}) {
    DREV::Cog* cog = Make();
    HudDisplay* h = Of(cog);
    h->Size = Vector3{12, 3, 0.5f};
    h->Offset = Vector3{-1, 6.5f, 2};
    h->Style = -3;
    // From here on come the values that are not stored. Each is set to something other than its
    // default, so that finding the default in the copy proves it was not written.
    h->SetPercent(0.3f);
    h->SetText("kept out");
    h->SetHUDColor(Color{1, 1, 0, 1});
    h->ShowBar(true);
    h->ShowNumber(true);
    DREV::Cog* back = RoundTrip(*cog, form, "HudCog");
    ASSERT_NE(back, nullptr) << FormName(form);
    HudDisplay* r = Of(back);
    EXPECT_EQ(r->Size, (Vector3{12, 3, 0.5f})) << FormName(form);
    EXPECT_EQ(r->Offset, (Vector3{-1, 6.5f, 2})) << FormName(form);
    EXPECT_EQ(r->Style, -3) << FormName(form);
    // The default of a new display, and not the 0.3 set above.
    EXPECT_EQ(r->GetFraction(), 1.0f) << FormName(form);
    EXPECT_TRUE(r->GetText().empty()) << FormName(form);
    EXPECT_EQ(r->GetColor(), (Color{0, 1, 0, 1})) << FormName(form);
    EXPECT_FALSE(r->IsBarShown()) << FormName(form);
    EXPECT_FALSE(r->IsNumberShown()) << FormName(form);
  }
  const std::string xml = ReadFile("roundtrip-HudCog.xml");
  size_t at = 0;
  for (const char* tag : {"<comp name=\"HudDisplay\" CompID=\"14\">", "<vector name=\"Size\">",
                          "<vector name=\"Offset\">", "<int name=\"Style\">-3</int>", "</comp>"}) {
    // Each search starts where the last tag was found, so the tags must appear in this order. Size
    // and Offset standing after Style would fail, even with every tag present.
    const size_t found = xml.find(tag, at);
    ASSERT_NE(found, std::string::npos) << tag << "\n" << xml;
    at = found;
  }
  EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(HudTest, TextBeyondOneSceneTextCallIsCutNotOverrun) {
  DREV::Cog* cog = Make();
  HudDisplay* h = Of(cog);
  h->ShowNumber(true);
  struct Case {
    size_t length;
    // A character makes two triangles, so 84 give 168 and 85 give 170. From there the number
    // stands still: 86, 127 and 600 characters are all drawn as the first 85.
    unsigned triangles;
  } cases[] = {{1, 2}, {84, 168}, {85, 170}, {86, 170}, {127, 170}, {600, 170}};
  for (const Case& c : cases) {
    h->SetText(std::string(c.length, 'x'));
    EXPECT_EQ(h->GetText().size(), c.length);  // kept whole; only the drawing stops
    const std::vector<Draw> draws = Frame();
    // The shadow and the text are cut alike; the loop below checks the same vertex count for both.
    ASSERT_EQ(draws.size(), 2u) << c.length;
    for (const Draw& d : draws) EXPECT_EQ(d.vertices, 3 * c.triangles) << c.length;
  }
  EXPECT_TRUE(Logged("HUD text longer than 85 characters is drawn cut to them"));
  // The longest text a named call can carry is cut the same way.
  Call(cog, "SetText", DREV::ArgumentBuffer::AcquireWith(std::string(200, 'y')));
  // The named call shortens the text itself, from 200 to 127 characters, before the display sees
  // it. SetText called directly keeps all 600 above.
  EXPECT_EQ(h->GetText().size(), 127u);
  const std::vector<Draw> draws = Frame();
  ASSERT_EQ(draws.size(), 2u);
  // 85 characters of six vertices each.
  EXPECT_EQ(draws[0].vertices, 510u);
  EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(HudTest, TextUsesTheSecondFontOrTheLastThereIsAndNoneWithoutFonts) {
  DREV::GuiDrawing* gui = drev->GetGuiDrawing();
  ASSERT_NE(gui, nullptr);
  ASSERT_EQ(gui->FontCount(), 1);
  // With a single font the second does not exist, and the last there is, index 0, is taken.
  EXPECT_EQ(HudDisplay::TextFont(*drev), gui->GetFont(0));
  gui->AddFont(DREV::GuiDrawing::kDefaultFontTexture, DREV::GuiDrawing::kDefaultFontWidths);
  EXPECT_EQ(HudDisplay::TextFont(*drev), gui->GetFont(1));
  gui->AddFont(DREV::GuiDrawing::kDefaultFontTexture, DREV::GuiDrawing::kDefaultFontWidths);
  // A third font changes nothing: the choice stays at index 1 and does not move on to the newest.
  EXPECT_EQ(HudDisplay::TextFont(*drev), gui->GetFont(1));
  gui->ReleaseFonts();
  EXPECT_EQ(HudDisplay::TextFont(*drev), nullptr);
  HudDisplay* h = Of(Make());
  h->SetText("no font");
  h->ShowNumber(true);
  h->ShowBar(true);
  const std::vector<Draw> draws = Frame();
  // Without a font the text is left out, shadow included, although the number is switched on.
  EXPECT_EQ(OfType(draws, plat::PrimitiveType::TriangleList).size(), 0u);
  EXPECT_EQ(OfType(draws, plat::PrimitiveType::TriangleStrip).size(), 3u);  // the bar all the same
}

TEST_F(HudTest, DisplayOfACogWithoutAPositionalDrawsNothing) {
  DREV::Cog* bare = Make("BareHudCog");
  HudDisplay* h = Of(bare);
  ASSERT_NE(h, nullptr);
  // The display gets null for its place and has to be passed over in the frame. Bar, number and
  // text are all set below, so only the missing position can keep it from drawing.
  EXPECT_EQ(h->GetPositional(), nullptr);
  h->SetText("lost");
  h->ShowNumber(true);
  h->ShowBar(true);
  EXPECT_TRUE(Frame().empty());
  // Beside it a placed display still draws.
  HudDisplay* placed = Of(Make());
  placed->ShowBar(true);
  // Three draws are the bar of the placed display. The bare one stands before it in the list and
  // must neither add draws nor end the pass early.
  EXPECT_EQ(Frame().size(), 3u);
  EXPECT_TRUE(reports.empty()) << reports.front();
}
