/*
 * Draws textured quads, bordered frames and text for a flat interface, in clip space with depth
 * testing off. Drawing belongs between BeginDraw, which saves the device state, and EndDraw, which
 * puts it back. For a sprite, the caller binds a texture and sets mSprite through
 * SetSpriteTransform or PlaceSprite; Corners then turns a unit quad into four coloured vertices,
 * which are copied into the sprite ring and drawn at once. Text goes to the current font and is
 * held back until its batch ends, so it covers sprites drawn in the meantime.
 */
#include "graphics/overlay/GuiDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "graphics/overlay/Sprite.h"
#include "graphics/render/Texture.h"
#include "graphics/render/TextureHandle.h"

namespace DREV {

namespace {

constexpr uint32_t kGuiFvf = plat::FVF_XYZ | plat::FVF_DIFFUSE | plat::FVF_TEX1;

// Moves a matrix's translation by d along its first row and e along its second.
void MoveAlong(Matrix4& m, float d, float e) {
  // The steps follow the matrix's own axes, so they turn and scale with the widget.
  for (int k = 0; k < 3; ++k) m.m[3][k] += d * m.m[0][k] + e * m.m[1][k];
}

Matrix4 Scale(float sx, float sy, float sz) {
  Matrix4 s;
  s.m[0][0] = sx;
  s.m[1][1] = sy;
  s.m[2][2] = sz;
  return s;
}

// A text cut to what one batch of the font can hold, so an over-long text still shows its start.
std::string Fit(const std::string& text) {
  // The font refuses a longer text outright: 682 characters need 4092 of its 4096 vertices, 683
  // would need 4098.
  if (int(text.size()) <= BitmapFont::kMaxChars) return text;
  return text.substr(0, size_t(BitmapFont::kMaxChars));
}

}  // namespace

GuiDrawing::~GuiDrawing() { ReleaseFonts(); }

BitmapFont& GuiDrawing::AddFont(const std::string& textureFile, const std::string& widthFile) {
  // Each font has its own allocation, so the returned reference survives growth of the vector and
  // ends with ReleaseFonts. A font whose Load fails is kept too, so the indices of later fonts do
  // not shift.
  mFonts.push_back(std::make_unique<BitmapFont>(mDevice));
  mFonts.back()->Load(textureFile, widthFile);
  return *mFonts.back();
}

void GuiDrawing::ReleaseFonts() {
  for (auto& f : mFonts) f->ReleaseTexture();
  mFonts.clear();
  mCurrentFont = 0;
}

BitmapFont* GuiDrawing::CurrentFont() const { return GetFont(mCurrentFont); }

BitmapFont* GuiDrawing::GetFont(int index) const {
  if (index < 0 || index >= int(mFonts.size())) return nullptr;
  return mFonts[size_t(index)].get();
}

void GuiDrawing::SetColor(const Color& c) {
  mColor = c;
  mColorARGB = c.ToARGB();
}

void GuiDrawing::SetScreenSize(int width, int height) {
  mScreenWidth = float(width);
  mScreenHeight = float(height);
  // A zero or negative size keeps the old ratios, which avoids dividing by zero.
  if (width > 0 && height > 0) {
    mWidthToHeight = mScreenWidth / mScreenHeight;
    mHeightToWidth = 1.0f / mWidthToHeight;
  }
}

void GuiDrawing::BeginDraw() {
  if (!mDevice) return;
  mBound = nullptr;
  // Taken before any state is changed, because EndDraw applies it to undo what follows.
  mSaved = mDevice->CreateStateBlock();
  const plat::Mat4 identity = plat::Mat4::Identity();
  mDevice->SetTransform(plat::TransformState::World, identity);
  mDevice->SetTransform(plat::TransformState::View, identity);
  mDevice->SetTransform(plat::TransformState::Projection, identity);
  mDevice->SetProgram(nullptr);
  mDevice->SetRenderState(plat::RenderState::AlphaBlendEnable, 1);
  mDevice->SetRenderState(plat::RenderState::SrcBlend, plat::BLEND_SRCALPHA);
  mDevice->SetRenderState(plat::RenderState::DestBlend, plat::BLEND_INVSRCALPHA);
  mDevice->SetRenderState(plat::RenderState::ZEnable, 0);
  mDevice->SetRenderState(plat::RenderState::ZWriteEnable, 0);
  mDevice->SetRenderState(plat::RenderState::StencilEnable, 0);
  mDevice->SetRenderState(plat::RenderState::CullMode, plat::CULL_NONE);
  mDevice->SetRenderState(plat::RenderState::FillMode, plat::FILL_SOLID);
  mDevice->SetTextureStageState(0, plat::StageState::ColorOp, plat::TOP_MODULATE);
  mDevice->SetTextureStageState(0, plat::StageState::AlphaOp, plat::TOP_MODULATE);
  mDevice->SetSamplerState(0, plat::SamplerState::MinFilter, plat::FILTER_LINEAR);
  mDevice->SetSamplerState(0, plat::SamplerState::MagFilter, plat::FILTER_LINEAR);
  mDevice->SetSamplerState(0, plat::SamplerState::MipFilter, plat::FILTER_NONE);
  RestoreSpriteStream();
}

void GuiDrawing::EndDraw() {
  if (!mDevice) return;
  // Waiting glyphs must be drawn before the saved state returns.
  if (BitmapFont* f = CurrentFont()) f->EndText();
  if (mSaved) mSaved->Apply(*mDevice);
  mSaved.reset();
  mBound = nullptr;
}

// A text batch leaves its own vertex format, stream and texture on the device, so this runs after
// text and again before sprite draws. mBound lets it bind the sprite texture without the caller's
// help.
void GuiDrawing::RestoreSpriteStream() {
  if (!mDevice) return;
  mDevice->SetProgram(nullptr);
  mDevice->SetFVF(kGuiFvf);
  Sprite::SetStream();
  mDevice->SetTexture(0, mBound);
}

void GuiDrawing::BindTexture(const TextureHandle& handle) { BindTexture(handle.GetTexture()); }

void GuiDrawing::BindTexture(Texture* texture) {
  if (!texture) {
    BindNoTexture();
    return;
  }
  mBound = texture->GetD3DTexture();
  if (mDevice) mDevice->SetTexture(0, mBound);
  mBoundWidth = float(texture->GetWidth());
  mBoundHeight = float(texture->GetHeight());
}

void GuiDrawing::BindNoTexture() {
  mBound = nullptr;
  if (mDevice) mDevice->SetTexture(0, nullptr);
  // A size of 1 keeps the divisions by the texture size valid.
  mBoundWidth = mBoundHeight = 1.0f;
}

void GuiDrawing::SetSpriteTransform(const Matrix4& widget, float sx, float sy, float sz) {
  mSprite = Scale(sx, sy, sz) * widget * Scale(mHeightToWidth * 4.0f / 3.0f, 4.0f / 3.0f, 1.0f);
}

// Adds no aspect correction, unlike SetSpriteTransform: position and scale are in clip units, as
// PixelToClip and PixelSizeToClip give them.
void GuiDrawing::PlaceSprite(const Vector3& position, const Vector3& scale) {
  Matrix4 m = Scale(scale.x, scale.y, scale.z);
  m.m[3][0] = position.x;
  m.m[3][1] = position.y;
  m.m[3][2] = position.z;
  mSprite = m;
}

// The corners come out as bottom left, top left, bottom right, top right, the order a triangle
// strip needs. Align 0 puts the origin in the middle of the quad, 1 at its top left; other values
// give false and nothing is drawn.
bool GuiDrawing::Corners(int align, float uL, float uR, float vT, float vB, Vertex* out) const {
  static const float kCentred[4][2] = {{-0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}};
  static const float kTopLeft[4][2] = {{0, -1}, {0, 0}, {1, -1}, {1, 0}};
  const float(*c)[2] = align == 0 ? kCentred : align == 1 ? kTopLeft : nullptr;
  if (!c) return false;
  const float uv[4][2] = {{uL, vB}, {uL, vT}, {uR, vB}, {uR, vT}};
  for (int i = 0; i < 4; ++i) {
    const Vector3 p = TransformCoord(Vector3{c[i][0], c[i][1], 0}, mSprite);
    out[i] = {p.x, p.y, p.z, mColorARGB, uv[i][0], uv[i][1]};
  }
  return true;
}

void GuiDrawing::DrawStrip(const Vertex* corners) {
  int first = 0;
  auto* v = static_cast<Vertex*>(Sprite::LockVertices(4, &first));
  if (!v) return;
  for (int i = 0; i < 4; ++i) v[i] = corners[i];
  Sprite::Unlock();
  RestoreSpriteStream();
  Sprite::DrawStrip(2, unsigned(first));
  ++mDrawCalls;
}

void GuiDrawing::DrawSprite(const Rect& r, int align) {
  DrawSpriteUV(align, float(r.left) / mBoundWidth, float(r.right) / mBoundWidth, float(r.top) / mBoundHeight,
               float(r.bottom) / mBoundHeight);
}

void GuiDrawing::DrawSpriteUV(int align, float uLeft, float uRight, float vTop, float vBottom) {
  Vertex corners[4];
  if (!Corners(align, uLeft, uRight, vTop, vBottom, corners)) return;
  DrawStrip(corners);
}

Rect GuiDrawing::CellRect(int cell, int edge) const {
  // The minimum of 1 avoids a division by zero. On a sheet 256 texels wide with edge 64, cell 10
  // has offset 640, column 640 % 256 = 128 and row 64 * (512 / 256) = 128.
  const long long width = std::max(1LL, (long long)mBoundWidth);
  const long long offset = (long long)cell * edge;
  // A negative offset still lands on a column of the sheet.
  long long column = offset % width;
  if (column < 0) column += width;
  const long long row = edge * ((offset - column) / width);
  Rect r;
  r.left = int32_t(column);
  r.top = int32_t(row);
  r.right = int32_t(column + edge);
  r.bottom = int32_t(row + edge);
  return r;
}

void GuiDrawing::DrawCell(int cell, int edge, int align) { DrawSprite(CellRect(cell, edge), align); }

bool GuiDrawing::BuildQuad(const Rect& r, int align, Vertex* out) const {
  Vertex c[4];
  if (!Corners(align, float(r.left) / mBoundWidth, float(r.right) / mBoundWidth, float(r.top) / mBoundHeight,
               float(r.bottom) / mBoundHeight, c))
    return false;
  // The strip becomes two triangles with the same winding, 0-1-2 and 2-1-3, so that several quads
  // can share one list.
  out[0] = c[0];
  out[1] = c[1];
  out[2] = c[2];
  out[3] = c[2];
  out[4] = c[1];
  out[5] = c[3];
  return true;
}

bool GuiDrawing::BuildCellQuad(int cell, int edge, Vertex* out, int align) const {
  return BuildQuad(CellRect(cell, edge), align, out);
}

void GuiDrawing::DrawTriangles(const Vertex* vertices, int count) {
  if (count < 3) return;
  int first = 0;
  auto* v = static_cast<Vertex*>(Sprite::LockVertices(count, &first));
  if (!v) return;
  for (int i = 0; i < count; ++i) v[i] = vertices[i];
  Sprite::Unlock();
  RestoreSpriteStream();
  Sprite::DrawList(unsigned(count / 3), unsigned(first));
  ++mDrawCalls;
}

// Cuts the texture into 3 x 3 pieces: the corners keep the size g while edges and middle stretch.
// A size below 2 * g would turn the middle negative. The colour stays white afterwards.
void GuiDrawing::DrawFrame(int align, Matrix4 m, const Vector3& size, bool largeBorder) {
  SetColor(Color{1, 1, 1, 1});
  int b = 32, c = 64;
  float g = 0.05f;
  // Borders and middle add up to 32 + 64 + 32 = 128 texels; for a texture 256 high they are 64 +
  // 128 + 64 or 32 + 192 + 32.
  if (mBoundHeight == 256.0f) {
    if (largeBorder) {
      b = 64;
      c = 128;
      g = 0.1f;
    } else {
      c = 192;
    }
  }
  const float widths[3] = {g, size.x - 2 * g, g};
  const float heights[3] = {g, size.y - 2 * g, g};
  const int cuts[4] = {0, b, b + c, 2 * b + c};
  // The pieces hang from their top left corners, so a centred frame first moves half its size left
  // and up.
  if (align == 0) MoveAlong(m, -size.x / 2, size.y / 2);
  Vertex vertices[kFrameVertices];
  int n = 0;
  for (int row = 0; row < 3; ++row) {
    Matrix4 cell = m;
    for (int col = 0; col < 3; ++col) {
      SetSpriteTransform(cell, widths[col], heights[row], 0);
      Rect texels{cuts[col], cuts[row], cuts[col + 1], cuts[row + 1]};
      if (BuildQuad(texels, 1, vertices + n)) n += 6;
      MoveAlong(cell, widths[col], 0);
    }
    MoveAlong(m, 0, -heights[row]);
  }
  DrawTriangles(vertices, n);
}

void GuiDrawing::DrawFullScreenQuad(int offsetY) {
  if (!mDevice || mScreenHeight <= 0) return;
  // A positive offset moves the quad down: 30 of 600 pixels give e = 0.1, so it runs from 0.9 to
  // -1.1.
  const float e = 2.0f * float(offsetY) / mScreenHeight;
  const float top = 1.0f - e, bottom = -1.0f - e;
  const uint32_t c = mColorARGB;
  const Vertex corners[4] = {
      {-1, bottom, 0.5f, c, 0, 1}, {-1, top, 0.5f, c, 0, 0}, {1, bottom, 0.5f, c, 1, 1}, {1, top, 0.5f, c, 1, 0}};
  DrawStrip(corners);
}

void GuiDrawing::BeginText() {
  if (BitmapFont* f = CurrentFont()) f->BeginText();
}

void GuiDrawing::EndText() {
  if (BitmapFont* f = CurrentFont()) f->EndText();
  RestoreSpriteStream();
}

void GuiDrawing::DrawCenteredText(const plat::GfxRect& r, const std::string& text, bool shadow) {
  BitmapFont* f = CurrentFont();
  if (!f || text.empty()) return;
  // Only the call that opened the batch closes it, so texts inside a caller's own batch share its
  // draw call.
  const bool own = !f->BatchOpen();
  if (own) f->BeginText();
  const std::string shown = Fit(text);
  const float cx = float(r.left + r.right) / 2, cy = float(r.top + r.bottom) / 2;
  if (shadow) {
    // The shadow goes first because later glyphs cover earlier ones; the text then lies 2 pixels
    // up and left of it.
    f->DrawText(shown, cx, cy, Color{0, 0, 0, 1}.ToARGB(), kTextScale, 0, false, 0.0f);
    f->DrawText(shown, cx - 2, cy - 2, mColorARGB, kTextScale, 0, false, 0.0f);
  } else {
    f->DrawText(shown, cx, cy, mColorARGB, kTextScale, 0, false, 0.0f);
  }
  if (own) EndText();
}

void GuiDrawing::DrawTextInRect(const plat::GfxRect& r, const std::string& text, int align, float scale) {
  BitmapFont* f = CurrentFont();
  if (!f || text.empty()) return;
  const bool own = !f->BatchOpen();
  if (own) f->BeginText();
  f->DrawTextInRect(align, Fit(text), r, mColorARGB, scale);
  if (own) EndText();
}

void GuiDrawing::DrawTextAt(int x, int y, const std::string& text) {
  BitmapFont* f = CurrentFont();
  if (!f || text.empty()) return;
  const bool own = !f->BatchOpen();
  if (own) f->BeginText();
  // The scale is absolute here, so glyphs keep their pixel size whatever the screen height.
  f->DrawText(Fit(text), float(x), float(y), mColorARGB, kTextScale, 1, true, 0.0f);
  if (own) EndText();
}

Vector3 GuiDrawing::PixelToClip(float x, float y) const {
  if (mScreenWidth <= 0 || mScreenHeight <= 0) return Vector3{0, 0, 1};
  // Pixel y grows downwards and clip y upwards, hence the sign. At 800 x 600, (200, 150) becomes
  // (-0.5, 0.5).
  return Vector3{x / mScreenWidth * 2 - 1, -(y / mScreenHeight * 2 - 1), 1};
}

Vector3 GuiDrawing::PixelSizeToClip(float w, float h) const {
  if (mScreenWidth <= 0 || mScreenHeight <= 0) return Vector3{0, 0, 1};
  return Vector3{w / mScreenWidth * 2, h / mScreenHeight * 2, 1};
}

void GuiDrawing::ComputeScreenRect(Rect& rect, const Matrix4& world, int align, const Vector3& size) const {
  if (align != 0 && align != 1) return;
  const float r = mHeightToWidth;
  // Without a screen there is nothing to place the widget on.
  if (r <= 0 || mScreenWidth <= 0 || mScreenHeight <= 0) {
    rect = Rect{};
    return;
  }
  const float a = 1.0f / (r * 4.0f / 3.0f);
  const float tx = world.m[3][0], ty = world.m[3][1];
  // Undoes the screen fit of SetSpriteTransform, where a is half the visible width and 0.75 half
  // the height. A widget at (0, 0) gives 0.5 for both, the middle of the screen; ty = 0.75 gives
  // fy = 0, the top edge.
  const float fx = (tx + a) / (2 * a), fy = 1 - (ty + 0.75f) * 2.0f / 3.0f;
  const float fw = size.x / (2 * a), fh = size.y * 2.0f / 3.0f;
  // Absurd sizes stay inside what an int holds.
  auto px = [](float v) { return int32_t(std::fmax(-1e9f, std::fmin(1e9f, std::trunc(v)))); };
  // With each value limited to 1e9, the sum cx + w reaches 2e9 at most, below the int32_t maximum
  // of 2147483647.
  const int32_t cx = px(fx * mScreenWidth), cy = px(fy * mScreenHeight);
  const int32_t w = px(fw * mScreenWidth), h = px(fh * mScreenHeight);
  if (align == 0) {
    rect = Rect{cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2};
  } else {
    rect = Rect{cx, cy, cx + w, cy + h};
  }
}

}  // namespace DREV
