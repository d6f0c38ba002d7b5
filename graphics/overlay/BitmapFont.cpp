/*
 * Lays out strings as textured quads of six vertices per glyph and draws them on the screen or in
 * the scene. Screen text goes through a batch: BeginText locks the shared buffer, DrawText writes
 * quads into it, and EndText unlocks it and issues one draw call, so glyphs stay invisible until
 * then. DrawText makes a batch of its own when none is open. The device, the buffer and its fill
 * mark are shared between fonts, while texture, advances, effect and batch counters belong to one
 * font. Screen text needs CreateDeviceObjects first, and both kinds need a loaded texture.
 */
#include "graphics/overlay/BitmapFont.h"

#include <cmath>
#include <vector>

#include "DREV/console/Console.h"
#include "DREV/math/Random.h"
#include "graphics/overlay/Sprite.h"
#include "platform/gfx/TextureLoader.h"
#include "platform/sys/PathResolver.h"

namespace DREV {

plat::GfxDevice* BitmapFont::sDevice = nullptr;
float BitmapFont::sScreenScale = 1.0f;

namespace {

std::unique_ptr<plat::VertexBuffer> gBuffer;
// Vertices of the shared buffer that batches have filled since it was last discarded: a batch
// appends behind them, so the buffer is orphaned only when it is full, not for every text.
int gUsed = 0;
std::unique_ptr<plat::StateBlock> gScreenBlock;
std::unique_ptr<plat::StateBlock> gDepthBlock;

constexpr uint32_t kScreenFvf = plat::FVF_XYZRHW | plat::FVF_DIFFUSE | plat::FVF_TEX1;
constexpr uint32_t kSceneFvf = plat::FVF_XYZ | plat::FVF_DIFFUSE | plat::FVF_TEX1;

void SetTextStates(plat::GfxDevice& d) {
  using plat::RenderState;
  d.SetRenderState(RenderState::AlphaBlendEnable, 1);
  d.SetRenderState(RenderState::SrcBlend, plat::BLEND_SRCALPHA);
  d.SetRenderState(RenderState::DestBlend, plat::BLEND_INVSRCALPHA);
  d.SetTextureStageState(0, plat::StageState::ColorOp, plat::TOP_MODULATE);
  d.SetTextureStageState(0, plat::StageState::AlphaOp, plat::TOP_MODULATE);
  d.SetSamplerState(0, plat::SamplerState::MagFilter, plat::FILTER_LINEAR);
  d.SetSamplerState(0, plat::SamplerState::MinFilter, plat::FILTER_LINEAR);
  d.SetSamplerState(0, plat::SamplerState::MipFilter, plat::FILTER_NONE);
  d.SetRenderState(RenderState::AlphaFunc, plat::CMP_GREATEREQUAL);
  d.SetRenderState(RenderState::FillMode, plat::FILL_SOLID);
  d.SetRenderState(RenderState::CullMode, plat::CULL_CCW);
  d.SetRenderState(RenderState::ZEnable, 0);
  d.SetRenderState(RenderState::StencilEnable, 0);
  d.SetTextureStageState(0, plat::StageState::TextureTransformFlags, plat::TTF_DISABLE);
  d.SetTextureStageState(1, plat::StageState::ColorOp, plat::TOP_DISABLE);
  d.SetTextureStageState(1, plat::StageState::AlphaOp, plat::TOP_DISABLE);
}

std::unique_ptr<plat::StateBlock> RecordBlock(plat::GfxDevice& d, bool depth) {
  if (!d.BeginStateBlock()) return nullptr;
  SetTextStates(d);
  if (depth) {
    // Replaces the ZEnable of 0 set by SetTextStates, so scene geometry can hide the text. With
    // depth writes off, the transparent parts of a quad do not hide what is drawn after it.
    d.SetRenderState(plat::RenderState::ZEnable, 1);
    d.SetRenderState(plat::RenderState::ZWriteEnable, 0);
  }
  return d.EndStateBlock();
}

bool IsBreak(char c) { return c == '\n'; }

}  // namespace

BitmapFont::BitmapFont(plat::GfxDevice* device) { sDevice = device; }

BitmapFont::~BitmapFont() {
  // The open batch still needs the texture for its draw call, so it ends before the texture goes.
  if (mBatchOpen) EndText();
  ReleaseTexture();
}

bool BitmapFont::ParseWidths(const uint8_t* data, size_t size, int8_t* advances, std::string* error) {
  if (!data || size != size_t(kWidthFileBytes)) {
    if (error) *error = "width file holds " + std::to_string(size) + " bytes, not " + std::to_string(kWidthFileBytes);
    return false;
  }
  // Each entry takes two bytes and the first one is used: glyph 3 reads data[6]. A byte above 127
  // turns negative, 200 becoming -56, and Load raises it to 0.
  for (int n = 0; n < kGlyphs; ++n) advances[n] = int8_t(data[2 * n]);
  return true;
}

// Texture and width file are handled independently, so a false result can still leave a font that
// draws: with the texture present and the widths unreadable, the fallback advances apply.
bool BitmapFont::Load(const std::string& textureFile, const std::string& widthFile) {
  Console::Instance().Log("Loading Bitmap Font: " + textureFile, LOG_LOADING);
  ReleaseTexture();
  mTextureWidth = mTextureHeight = mCellWidth = mCellHeight = 0;
  bool ok = true;
  std::string error;
  plat::ImageInfo info;
  if (sDevice) mTexture = plat::LoadTextureFromFile(*sDevice, plat::ResolvePath(textureFile), false, &info, &error);
  if (mTexture) {
    mTextureWidth = int(mTexture->Width());
    mTextureHeight = int(mTexture->Height());
    mCellWidth = mTextureWidth / 16;
    mCellHeight = mTextureHeight / 16;
  } else {
    Console::Instance().Log("Failed to Load Bitmap Font: " + textureFile + " (" + error + ")", LOG_ERROR);
    ok = false;
  }

  // Without a readable width file every glyph is a whole cell wide, so the text stays legible.
  const int8_t whole = int8_t(mCellWidth > 127 ? 127 : mCellWidth);
  for (int8_t& a : mAdvances) a = whole;
  // One byte more than the table tells a longer file from a whole one.
  std::string text;
  bool opened = plat::ReadDataFile(widthFile, &text, size_t(kWidthFileBytes + 1));
  std::vector<uint8_t> bytes(text.begin(), text.end());
  int8_t read[kGlyphs];
  if (!opened) {
    Console::Instance().Log("Failed to Read Width File: " + widthFile, LOG_ERROR);
    ok = false;
  } else if (!ParseWidths(bytes.data(), bytes.size(), read, &error)) {
    Console::Instance().Log("Bad Width File: " + widthFile + " (" + error + ")", LOG_ERROR);
    ok = false;
  } else {
    // An advance is kept inside its cell: a negative one would draw backwards, a wider one would
    // show the neighbouring glyph.
    for (int n = 0; n < kGlyphs; ++n) {
      int a = read[n] < 0 ? 0 : read[n];
      // Without a texture the cell width is 0 and would flatten the advances to 0, so the limit
      // needs one.
      if (mTexture && a > mCellWidth) a = mCellWidth;
      mAdvances[n] = int8_t(a);
    }
  }
  return ok;
}

void BitmapFont::ReleaseTexture() {
  if (sDevice && mTexture) {
    // A stage still bound to the texture would keep a dangling pointer once it is destroyed, so
    // the stages are cleared first.
    for (int s = 0; s < plat::kMaxTextureStages; ++s)
      if (sDevice->GetTexture(s) == mTexture.get()) sDevice->SetTexture(s, nullptr);
  }
  mTexture.reset();
}

bool BitmapFont::CreateDeviceObjects() {
  if (!sDevice) return false;
  gBuffer =
      sDevice->CreateVertexBuffer(kBufferBytes, plat::USAGE_DYNAMIC | plat::USAGE_WRITEONLY, plat::GfxPool::Default);
  gUsed = kMaxVertices;  // the first batch discards
  gScreenBlock = RecordBlock(*sDevice, false);
  gDepthBlock = RecordBlock(*sDevice, true);
  // A back buffer 1200 pixels high gives 2.0, so text covers the same share of the height as at
  // 600.
  sScreenScale = float(sDevice->Params().backBufferHeight) * (1.0f / 600.0f);
  return gBuffer && gScreenBlock && gDepthBlock;
}

// The lock and the stream binding are undone before the buffer is destroyed. A full gUsed makes
// the next batch start with a discard.
void BitmapFont::ReleaseDeviceObjects() {
  if (gBuffer) {
    if (gBuffer->IsLocked()) gBuffer->Unlock();
    if (sDevice && sDevice->GetStreamSource() == gBuffer.get()) sDevice->SetStreamSource(nullptr, 0, 0);
  }
  gBuffer.reset();
  gUsed = kMaxVertices;
  gScreenBlock.reset();
  gDepthBlock.reset();
}

void BitmapFont::ApplyTextState(bool depth) {
  const plat::StateBlock* b = depth ? gDepthBlock.get() : gScreenBlock.get();
  if (b && sDevice) b->Apply(*sDevice);
}

void BitmapFont::BeginText() {
  mBatchCount = 0;
  mVertices = nullptr;
  if (!sDevice || !gBuffer) return;
  mBatchOpen = true;
  ApplyTextState(false);
  sDevice->SetProgram(nullptr);
  sDevice->SetTexture(0, mTexture.get());
  sDevice->SetStreamSource(gBuffer.get(), 0, kVertexSize);
  sDevice->SetFVF(kScreenFvf);
  if (gBuffer->IsLocked()) gBuffer->Unlock();
  // Behind what earlier batches drew, without waiting for them; a fresh buffer once too little
  // is left for a glyph.
  if (gUsed > kMaxVertices - 6) {
    // A gUsed of 4090 still leaves the six vertices of one glyph and appends; from 4091 on the
    // buffer is discarded and filled from the start.
    mBatchFirst = 0;
    mVertices = static_cast<TextVertex*>(gBuffer->Lock(0, 0, plat::LOCK_DISCARD));
  } else {
    mBatchFirst = gUsed;
    mVertices = static_cast<TextVertex*>(gBuffer->Lock(unsigned(gUsed) * kVertexSize, 0, plat::LOCK_NOOVERWRITE));
  }
  if (!mVertices) mBatchOpen = false;
}

int BitmapFont::BatchRoom() const { return kMaxVertices - mBatchFirst; }

// Unlocks even when nothing was written, and moves gUsed past this batch's vertices. A batch begun
// at vertex 600 with 10 glyphs sets gUsed to 660 and draws 20 triangles.
void BitmapFont::EndText() {
  if (!mBatchOpen) return;
  mBatchOpen = false;
  mVertices = nullptr;
  if (!gBuffer) return;
  gBuffer->Unlock();
  gUsed = mBatchFirst + 6 * mBatchCount;
  if (mBatchCount > 0 && sDevice) {
    // Another font's batch may have moved the stream since this one began.
    sDevice->SetTexture(0, mTexture.get());
    sDevice->SetStreamSource(gBuffer.get(), 0, kVertexSize);
    sDevice->SetFVF(kScreenFvf);
    sDevice->DrawPrimitive(plat::PrimitiveType::TriangleList, unsigned(mBatchFirst), unsigned(mBatchCount) * 2);
  }
}

int BitmapFont::GlyphOf(char c) {
  // Plain char is signed on some platforms and unsigned on others; the cast makes codes from 128
  // up negative on both, so they give glyph 0. 'A' is 65 and gives glyph 33.
  int code = static_cast<signed char>(c);
  return code < 32 ? 0 : code - 32;
}

// Glyph 33 lies in column 1, row 2; a 256 x 256 texture has 16-pixel cells, so u0 = 16 / 256 =
// 0.0625 and v0 = 32 / 256 = 0.125. The right edge follows the advance, not the cell, to match the
// width of the quad. The texture size is a divisor, so callers check for a texture first.
void BitmapFont::GlyphUV(int glyph, float* u0, float* v0, float* u1, float* v1) const {
  const int column = glyph % 16, row = glyph / 16;
  const float tw = float(mTextureWidth), th = float(mTextureHeight);
  *u0 = float(mCellWidth * column) / tw;
  *v0 = float(mCellHeight * row) / th;
  *v1 = *v0 + float(mCellHeight) / th;
  *u1 = *u0 + float(mAdvances[glyph]) / tw;
}

void BitmapFont::AppendGlyph(TextVertex* v, int glyph, float x0, float y0, float x1, float y1, uint32_t colour) const {
  float u0, v0, u1, v1;
  GlyphUV(glyph, &u0, &v0, &u1, &v1);
  const TextVertex tl{x0, y0, 0.9f, 1.0f, colour, u0, v0};
  const TextVertex tr{x1, y0, 0.9f, 1.0f, colour, u1, v0};
  const TextVertex bl{x0, y1, 0.9f, 1.0f, colour, u0, v1};
  const TextVertex br{x1, y1, 0.9f, 1.0f, colour, u1, v1};
  // Clockwise on screen, so counter-clockwise culling keeps them.
  v[0] = tl;
  v[1] = tr;
  v[2] = bl;
  v[3] = bl;
  v[4] = tr;
  v[5] = br;
}

// A text of more than 682 characters is dropped whole, since 683 * 6 = 4098 vertices exceed the
// buffer. Line breaks count towards this limit although they write no quad.
void BitmapFont::DrawText(const std::string& text, float x, float y, uint32_t colour, float scale, int centre,
                          bool absolute, float wrapWidth) {
  if (!absolute) scale *= sScreenScale;
  const int length = int(text.size());
  if (!mTexture || length == 0 || 6 * length > kMaxVertices) return;
  // Take a batch begun at vertex 3000 that holds 150 glyphs: 50 more would make 1200 vertices, but
  // only 1096 fit. EndText draws the 150 and moves gUsed to 3900; the 196 vertices left cannot
  // take 300, so BeginText is made to discard.
  if (mBatchOpen && 6 * (mBatchCount + length) > BatchRoom()) {
    EndText();
    // The text fits a whole buffer (checked above), if not behind this batch.
    if (6 * length > kMaxVertices - gUsed) gUsed = kMaxVertices;
    BeginText();
  }
  bool ownBatch = false;
  if (!mBatchOpen) {
    if (6 * length > kMaxVertices - gUsed) gUsed = kMaxVertices;
    BeginText();
    ownBatch = true;
  }
  if (!mBatchOpen || !mVertices) return;

  const float givenX = x;
  if (centre == 0) {
    x -= LineWidth(text, 0, scale) / 2;
    y -= TextHeight(text, scale) / 2;
  }
  const float lineStep = kLineSpacing * float(mCellHeight) * scale;
  float px = x, py = y, lineWidth = 0;
  int glyphs = 0;
  for (int i = 0; i < length; ++i) {
    const char c = text[size_t(i)];
    if (IsBreak(c)) {
      px = givenX;
      py += lineStep;
      lineWidth = 0;
      continue;
    }
    // Measures the rest of the word at each character. Within a word, that rest plus the width
    // already on the line stays the same, so a word that fitted at its first glyph is not split
    // later.
    if (wrapWidth != 0 && WordWidth(text, size_t(i), scale) + lineWidth > wrapWidth) {
      px = givenX;
      py += lineStep;
      lineWidth = 0;
    }
    const int g = GlyphOf(c);
    // The effect moves and scales the quad alone. The pen continues from px by the plain advance,
    // so the layout does not shift with it.
    const Offset o = EffectOffset(mEffectKind, px, py, i, mEffectParameter, length);
    const float advance = float(mAdvances[g]) * scale;
    AppendGlyph(mVertices + 6 * (mBatchCount + glyphs), g, o.x, o.y, o.x + advance * o.scale,
                o.y + float(mCellHeight) * scale * o.scale, colour);
    ++glyphs;
    px += advance;
    lineWidth += advance;
  }
  mBatchCount += glyphs;
  if (ownBatch) EndText();
}

void BitmapFont::DrawTextAt(const std::string& text, uint32_t colour, int x, int y) {
  DrawText(text, float(x), float(y), colour, 1.0f, 1, false, 0.0f);
}

void BitmapFont::DrawTextInRect(int alignment, const std::string& text, const plat::GfxRect& r, uint32_t colour,
                                float scale) {
  switch (alignment) {
    case 1: DrawText(text, float(r.left), float(r.top), colour, scale, 1, false, float(r.right - r.left)); break;
    case 0:
      DrawText(text, float(r.left + r.right) / 2, float(r.top + r.bottom) / 2, colour, scale, 0, false, 0.0f);
      break;
    case 3: {
      // DrawText applies the screen scale itself, so the text is measured with it but passed on
      // with the plain scale. The first line ends 10 pixels inside the right edge.
      const float s = sScreenScale * scale;
      const float x = float(r.right) - (LineWidth(text, 0, s) + 10);
      const float y = float(r.top + r.bottom) / 2 - TextHeight(text, s) / 2;
      DrawText(text, x, y, colour, scale, 1, false, 0.0f);
      break;
    }
    default: break;
  }
}

// World y grows upwards here: centring adds half the height, a new line subtracts, and the lower
// edge of a quad has the smaller y. The quads are drawn at once, outside any batch.
void BitmapFont::DrawText3D(const std::string& text, float x, float y, uint32_t colour, float size, int centre) {
  if (!sDevice || !mTexture || text.empty() || mCellHeight == 0) return;
  ApplyTextState(true);
  // A size of 2 with 16-pixel cells gives 0.125: an advance of 8 becomes 1 unit, and lines lie 0.8
  // * 2 = 1.6 units apart.
  const float k = size / float(mCellHeight);
  int first = 0;
  // More than the ring holds is refused by the ring with its report; nothing is drawn then.
  auto* v = static_cast<SceneVertex*>(Sprite::LockVertices(6 * int(text.size()), &first));
  if (!v) return;
  const float givenX = x;
  if (centre == 0) {
    x -= LineWidth(text, 0, k) / 2;
    y += TextHeight(text, k) / 2;
  }
  const int length = int(text.size());
  const float lineStep = kLineSpacing * float(mCellHeight) * k;
  int glyphs = 0;
  for (int i = 0; i < length; ++i) {
    const char c = text[size_t(i)];
    if (IsBreak(c)) {
      // Each line is centred by its own width, measured from the character after the break.
      x = centre == 0 ? givenX - LineWidth(text, size_t(i) + 1, k) / 2 : givenX;
      y -= lineStep;
      continue;
    }
    // LineWidth leaves tabs out as well, so centring agrees with what is drawn.
    if (c == '\t') continue;
    const int g = GlyphOf(c);
    const Offset o = EffectOffset(mEffectKind, x, y, i, mEffectParameter, length);
    const float advance = float(mAdvances[g]) * k;
    float u0, v0, u1, v1;
    GlyphUV(g, &u0, &v0, &u1, &v1);
    const float x1 = o.x + advance * o.scale, y1 = o.y - float(mCellHeight) * k * o.scale;
    const SceneVertex tl{o.x, o.y, 0, colour, u0, v0}, tr{x1, o.y, 0, colour, u1, v0};
    const SceneVertex bl{o.x, y1, 0, colour, u0, v1}, br{x1, y1, 0, colour, u1, v1};
    SceneVertex* q = v + 6 * glyphs;
    q[0] = tl;
    q[1] = tr;
    q[2] = bl;
    q[3] = bl;
    q[4] = tr;
    q[5] = br;
    ++glyphs;
    x += advance;
  }
  Sprite::Unlock();
  sDevice->SetProgram(nullptr);
  sDevice->SetTexture(0, mTexture.get());
  Sprite::SetStream();
  sDevice->SetFVF(kSceneFvf);
  if (glyphs > 0) Sprite::DrawList(unsigned(glyphs) * 2, unsigned(first));
}

float BitmapFont::WordWidth(const std::string& text, size_t pos, float scale) const {
  float w = 0;
  for (size_t i = pos; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || IsBreak(c)) break;
    w += float(mAdvances[GlyphOf(c)]) * scale;
  }
  return w;
}

float BitmapFont::LineWidth(const std::string& text, size_t start, float scale) const {
  float w = 0;
  for (size_t i = start; i < text.size(); ++i) {
    const char c = text[i];
    if (IsBreak(c)) break;
    if (c == '\t') continue;
    w += float(mAdvances[GlyphOf(c)]) * scale;
  }
  return w;
}

// Counts line breaks in the text only, not lines made by wrapping. Two breaks with 16-pixel cells
// at scale 1 give 0.8 * 16 * 3 = 38.4; an empty text counts as one line.
float BitmapFont::TextHeight(const std::string& text, float scale) const {
  int breaks = 0;
  for (char c : text) breaks += IsBreak(c) ? 1 : 0;
  return kLineSpacing * float(mCellHeight) * scale * float(1 + breaks);
}

plat::GfxRect BitmapFont::GetTextExtent(const std::string& text, int x, int y, float scale) const {
  int w = 0;
  // Each advance is cut to whole pixels before it is added: three advances of 7 at scale 1.5 give
  // 30, not 31.5. The scale is used as given, without the screen scale.
  for (char c : text) w += int(float(mAdvances[GlyphOf(c)]) * scale);
  plat::GfxRect r;
  r.left = x;
  r.top = y;
  r.right = x + w;
  r.bottom = y + int(float(mCellHeight) * scale);
  return r;
}

void BitmapFont::SetEffect(int kind, float parameter, int a, int b, int c) {
  mEffectKind = kind;
  mEffectParameter = parameter;
  mEffectValues[0] = a;
  mEffectValues[1] = b;
  mEffectValues[2] = c;
}

void BitmapFont::ClearEffect() { SetEffect(0, 0.0f, 0, 0, 0); }

// Kinds 1 and 2 are waves that move as t changes: kind 1 spans 20 radians over the text, about
// three waves, and kind 2 one radian. Kind 3 takes a new random shift of up to 2 either way on
// each call. Kind 5 reveals the text: t = 0.5 gives 20 * t = 10, so characters 0 to 9 keep scale 1
// and the rest shrink to empty quads that still take their place.
BitmapFont::Offset BitmapFont::EffectOffset(int kind, float x, float y, int index, float t, int length) {
  const float f = length > 0 ? float(index) / float(length) : 0.0f;
  switch (kind) {
    case 1: return {x, y + 4 * std::cos(20 * f + t), 1};
    case 2: return {x, y + 4 * std::cos(f + t), 1};
    case 3: return {x, y + 4 * RandFloat(-0.5f, 0.5f), 1};
    case 5: return {x, y, 20 * t > float(index) ? 1.0f : 0.0f};
    default: return {x, y, 1};
  }
}

}  // namespace DREV
