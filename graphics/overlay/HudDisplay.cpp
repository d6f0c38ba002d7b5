/*
 * Draws a camera-facing text and bar at a cog's position. Attaching puts the display on the shared
 * HudDisplayList, and its destructor takes it off; between the two, the named functions registered
 * by the factory fill in text, fraction, colour and the two visibility flags. Draw turns that
 * state into one world matrix, which DrawNumber hands to the font through the device's World
 * transform and DrawBar hands to the "Quad" effect. Bar vertices go through the shared Sprite
 * ring, so they must be written and unlocked before the draws that read them.
 */
#include "graphics/overlay/HudDisplay.h"

#include <algorithm>

#include "DREV/base/TextUtil.h"
#include "DREV/cog/Archetype.h"
#include "DREV/cog/BoundComponentMethod.h"
#include "DREV/cog/Positional.h"
#include "DREV/console/Console.h"
#include "DREV/stream/Serialization.h"
#include "graphics/overlay/BitmapFont.h"
#include "graphics/overlay/GuiDrawing.h"
#include "graphics/overlay/HudDisplayList.h"
#include "graphics/overlay/Sprite.h"
#include "graphics/render/GfxMath.h"
#include "graphics/render/RenderContext.h"
#include "graphics/render/ShaderMethod.h"
#include "graphics/render/Texture.h"
#include "graphics/scene/Camera.h"

namespace DREV {

namespace {

constexpr int kHudVertexFormat = 6;
constexpr float kBarTextureScale = 10.0f;

// One quad in triangle-strip order at z 0. The colour word is left alone: each quad's colour
// comes from the effect's "Diffuse".
void WriteQuad(BitmapFont::SceneVertex* v, float left, float right, float bottom, float top) {
  // Texture coordinates span 0 to 1 over whatever width the quad has, so a shortened fill quad
  // still gets the full range. v runs downward: the bottom corners take 1 and the top ones 0.
  const float corners[4][4] = {{left, bottom, 0, 1}, {left, top, 0, 0}, {right, bottom, 1, 1}, {right, top, 1, 0}};
  for (int i = 0; i < 4; ++i) {
    v[i].x = corners[i][0];
    v[i].y = corners[i][1];
    v[i].z = 0.0f;
    v[i].u = corners[i][2];
    v[i].v = corners[i][3];
  }
}

// DrawBar balances each texture it gets here with a Release, and copes with null.
Texture* GetTexture(RenderContext& g, const char* name) {
  return g.GetTextures().Get(name, [](const std::string& path) { return Texture::Create(path); });
}

}  // namespace

HudDisplay::HudDisplay() = default;

// Remove drops one entry a call, hence the loop. The reference is to the live list, so each search
// sees the result of the removal before it.
HudDisplay::~HudDisplay() {
  // A display attached twice is listed twice; no entry may outlive it.
  const auto& entries = HudDisplayList::Entries();
  while (std::find(entries.begin(), entries.end(), this) != entries.end()) HudDisplayList::Remove(this);
}

// Fraction, text, colour and the visibility flags are not stored; they keep their member defaults
// until the named functions set them.
void HudDisplay::Serialize(Stream& s) {
  Component::Serialize(s);
  SerializeField(s, "Size", Size);
  SerializeField(s, "Offset", Offset);
  SerializeLeaf(s, "Style", Style);
}

void HudDisplay::OnAttach() { HudDisplayList::Add(this); }

// Shares mText with SetText, so the later of the two calls decides what is shown.
void HudDisplay::SetNumber(int32_t number) { mText = ToString(int(number)); }

// The whole text is kept, even when it is too long; the cut happens in DrawNumber. The limit is
// 512 / 6 = 85 characters, which use 510 of the ring's 512 vertices.
void HudDisplay::SetText(const std::string& text) {
  mText = text;
  if (int(text.size()) > kMaxTextChars)
    Console::Instance().Log(
        "HUD text longer than " + std::to_string(kMaxTextChars) + " characters is drawn cut to them: " + text,
        LOG_ERROR);
}

BitmapFont* HudDisplay::TextFont(RenderContext& g) {
  GuiDrawing* gui = g.GetGuiDrawing();
  if (!gui || gui->FontCount() == 0) return nullptr;
  // With one font this gives min(1, 0) = 0, with three min(1, 2) = 1. The test for zero fonts
  // above keeps the index from becoming -1.
  return gui->GetFont(std::min(kFontIndex, gui->FontCount() - 1));
}

void HudDisplay::Draw(plat::GfxDevice& device) {
  RenderContext* g = RenderContext::Current();
  // Without a position there is nowhere to draw.
  if (!g || !mPositional) return;
  Camera* camera = g->GetActiveCamera();
  if (!camera) return;
  Matrix4 world = camera->GetBillboard();
  // Offset is added unrotated, so it does not turn with the cog or with the camera.
  const Vector3 centre = mPositional->Position + Offset;
  // Row 3 of the matrix holds the translation. Replacing just that row keeps the billboard's
  // rotation towards the camera.
  world.m[3][0] = centre.x;
  world.m[3][1] = centre.y;
  world.m[3][2] = centre.z;
  if (mNumberShown) DrawNumber(device, *g, world);
  if (mBarShown) DrawBar(*g, world);
}

void HudDisplay::DrawNumber(plat::GfxDevice& device, RenderContext& g, const Matrix4& world) {
  BitmapFont* font = TextFont(g);
  if (!font) return;
  device.SetTransform(plat::TransformState::World, ToDeviceMatrix(world));
  // One scene-text call draws at most this many characters; the rest is not drawn.
  const std::string text = mText.substr(0, size_t(kMaxTextChars));
  // The shadow takes the text's alpha, so both fade together.
  const Color shadow{0, 0, 0, mColor.a};
  // The shadow goes first so that the text, drawn at the unshifted place, lands over it.
  font->DrawText3D(text, kShadowOffset, -kShadowOffset, shadow.ToARGB(), kTextSize, 0);
  font->DrawText3D(text, 0, 0, mColor.ToARGB(), kTextSize, 0);
  // Later drawing through the device must not inherit this display's placement.
  device.SetTransform(plat::TransformState::World, plat::Mat4::Identity());
}

void HudDisplay::DrawBar(RenderContext& g, const Matrix4& world) {
  // With the default Size of 8 by 2 the inner area is 7.2 by 1.3, centred on the display's origin.
  const float w = kInnerWidth * Size.x, h = kInnerHeight * Size.y;
  int first = 0;
  auto* v = static_cast<BitmapFont::SceneVertex*>(Sprite::LockVertices(kBarVertices, &first));
  if (!v) return;
  WriteQuad(v, -w / 2, w / 2, -h / 2, h / 2);
  // The left edge stays put and the right one moves with the fraction: at width 7.2 and fraction
  // 0.25 the fill runs from -3.6 to -1.8.
  WriteQuad(v + 4, -w / 2, -w / 2 + w * mFraction, -h / 2, h / 2);
  WriteQuad(v + 8, -Size.x / 2, Size.x / 2, -Size.y / 2, Size.y / 2);
  Sprite::Unlock();
  g.SetVertexFormat(kHudVertexFormat);

  ShaderMethod* quad = g.GetShaderControl().GetMethod("Quad");
  if (!quad) return;
  quad->SetTechnique("TechniqueHUD");
  const unsigned passes = quad->Begin();
  Texture* bar = GetTexture(g, kBarTexture);
  Texture* edge = GetTexture(g, kEdgeTexture);
  quad->SetWorld(world);
  quad->SetTexture(ShaderMethod::DIFFUSE_MAP, bar ? bar->GetD3DTexture() : nullptr);
  quad->SetFloat("Scale", kBarTextureScale);
  Sprite::SetStream();
  quad->SetMatrix("Effect", Matrix4{});
  quad->SetTechnique("TechniqueHUD");
  quad->CommitChanges();
  Sprite::SetStream();

  // The colour is set before BeginPass so that the pass starts with it. The run can begin anywhere
  // in the ring, so offsets count from first: with first at 100, the fill starts at vertex 104.
  auto drawQuad = [&](const Color& c, int offset) {
    const float diffuse[4] = {c.r, c.g, c.b, c.a};
    quad->SetColor(ShaderMethod::DIFFUSE, diffuse);
    for (unsigned p = 0; p < passes; ++p) {
      g.Stats.TriangleCount += 2;
      quad->BeginPass(p);
      Sprite::DrawStrip(2, unsigned(first + offset));
      quad->EndPass();
    }
  };
  // The three quads share the plane z 0, so their draw order does the layering. Background and
  // edge borrow the alpha of mColor, which fades the whole bar as one.
  drawQuad(Color{0.4f, 0.4f, 0.4f, mColor.a}, 0);  // background
  drawQuad(mColor, 4);                             // fill
  quad->SetTexture(ShaderMethod::DIFFUSE_MAP, edge ? edge->GetD3DTexture() : nullptr);
  drawQuad(Color{1, 1, 1, mColor.a}, 8);  // edge

  // The references are given back after the last draw that uses the textures.
  if (bar) bar->Release();
  if (edge) edge->Release();
  quad->End();
}

HudDisplayFactory& HudDisplayFactory::Instance() {
  static HudDisplayFactory f;
  return f;
}

// These strings are the names callers use, independent of the C++ names. SetPercent takes a
// fraction, so 0.5 fills half the bar, and ShowNumber also governs text given by SetText.
void HudDisplayFactory::RegisterFunctions(Archetype& a) {
  a.AddFunction("SetPercent", BindComponentMethod(COMP_HUDDISPLAY, &HudDisplay::SetPercent));
  a.AddFunction("ShowBar", BindComponentMethod(COMP_HUDDISPLAY, &HudDisplay::ShowBar));
  a.AddFunction("SetNumber", BindComponentMethod(COMP_HUDDISPLAY, &HudDisplay::SetNumber));
  a.AddFunction("ShowNumber", BindComponentMethod(COMP_HUDDISPLAY, &HudDisplay::ShowNumber));
  a.AddFunction("SetHUDColor", BindComponentMethod(COMP_HUDDISPLAY, &HudDisplay::SetHUDColor));
  a.AddFunction("SetText", BindComponentMethod(COMP_HUDDISPLAY, &HudDisplay::SetText));
}

}  // namespace DREV
