#pragma once
// Text drawn from a texture of 16 x 16 glyph cells and a table of glyph advances. Screen text is
// batched into one shared dynamic buffer of pre-transformed vertices; text in the scene goes
// through the sprite ring. Sizes are for a 600-pixel-high screen, scaled to the back buffer.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/gfx/GfxDevice.h"

namespace DREV {

class BitmapFont {
 public:
  static constexpr int kGlyphs = 256;
  static constexpr int kWidthFileBytes = kGlyphs * 2;
  static constexpr int kMaxVertices = 4096;
  static constexpr int kVertexSize = 28;  // x, y, z, rhw, colour, u, v
  static constexpr int kBufferBytes = kMaxVertices * kVertexSize;
  static constexpr int kMaxChars = kMaxVertices / 6;
  static constexpr float kLineSpacing = 0.8f;  // of the cell height

  struct TextVertex {
    float x, y, z, rhw;
    uint32_t color;
    float u, v;
  };
  struct SceneVertex {
    float x, y, z;
    uint32_t color;
    float u, v;
  };
  // A pen position and glyph scale after a text effect.
  struct Offset {
    float x, y, scale;
  };

  // The device is shared by every font.
  explicit BitmapFont(plat::GfxDevice* device);
  ~BitmapFont();
  BitmapFont(const BitmapFont&) = delete;
  BitmapFont& operator=(const BitmapFont&) = delete;

  // The glyph texture and its width file; false when either could not be read (logged).
  bool Load(const std::string& textureFile, const std::string& widthFile);
  // 256 advances from width-file bytes; false with a reason when the size is wrong.
  static bool ParseWidths(const uint8_t* data, size_t size, int8_t* advances, std::string* error);
  void ReleaseTexture();

  // The shared buffer and state blocks, made again after every reset.
  static bool CreateDeviceObjects();
  static void ReleaseDeviceObjects();
  static float ScreenScale() { return sScreenScale; }

  void BeginText();
  void EndText();
  // centre 0 centres the text on (x, y); absolute keeps the scale unscaled by the screen height;
  // a wrap width of 0 does not wrap.
  void DrawText(const std::string& text, float x, float y, uint32_t colour, float scale, int centre, bool absolute,
                float wrapWidth);
  void DrawTextAt(const std::string& text, uint32_t colour, int x, int y);
  // Alignment 1 top-left wrapped, 0 centred, 3 right-aligned and centred vertically.
  void DrawTextInRect(int alignment, const std::string& text, const plat::GfxRect& rect, uint32_t colour, float scale);
  // World-space text, size world units per line; the caller has set the transforms.
  void DrawText3D(const std::string& text, float x, float y, uint32_t colour, float size, int centre);

  float WordWidth(const std::string& text, size_t pos, float scale) const;
  float LineWidth(const std::string& text, size_t start, float scale) const;
  float TextHeight(const std::string& text, float scale) const;
  plat::GfxRect GetTextExtent(const std::string& text, int x, int y, float scale) const;

  void ApplyTextState(bool depth);
  void SetEffect(int kind, float parameter, int a, int b, int c);
  void ClearEffect();
  static Offset EffectOffset(int kind, float x, float y, int index, float parameter, int length);

  // Glyph of a character: code - 32; control codes and codes above 127 give glyph 0.
  static int GlyphOf(char c);
  int Advance(int glyph) const { return mAdvances[glyph & 0xff]; }
  int CellWidth() const { return mCellWidth; }
  int CellHeight() const { return mCellHeight; }
  bool HasTexture() const { return mTexture != nullptr; }
  plat::Texture* GetTexture() const { return mTexture.get(); }
  int BatchCount() const { return mBatchCount; }
  // Vertex of the shared buffer where the open (or last) batch began.
  int BatchFirst() const { return mBatchFirst; }
  bool BatchOpen() const { return mBatchOpen; }

 private:
  // Vertices the open batch can hold from where it began to the end of the shared buffer.
  int BatchRoom() const;
  void AppendGlyph(TextVertex* v, int glyph, float x0, float y0, float x1, float y1, uint32_t colour) const;
  void GlyphUV(int glyph, float* u0, float* v0, float* u1, float* v1) const;

  std::unique_ptr<plat::Texture> mTexture;
  TextVertex* mVertices = nullptr;
  int mTextureWidth = 0, mTextureHeight = 0;
  int mCellWidth = 0, mCellHeight = 0;
  int8_t mAdvances[kGlyphs] = {};
  int mGlyphOffset = -32;
  int mBatchCount = 0;
  int mBatchFirst = 0;  // vertex of the shared buffer where the open batch begins
  bool mBatchOpen = false;
  int mEffectKind = 0;
  float mEffectParameter = 0;
  int mEffectValues[3] = {};

  static plat::GfxDevice* sDevice;
  static float sScreenScale;
};

}  // namespace DREV
