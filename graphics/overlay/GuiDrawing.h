#pragma once
// The 2-D drawing toolkit of the GUI stage and the frame's overlay: the font list and current
// font, the current colour, the bound texture's size, the sprite matrix, unit quads through it,
// icon-sheet cells, nine-slice frames, full-screen quads and text. Positions reach the device in
// clip space: world, view and projection are identity while drawing. GUI units are a 4:3
// virtual screen, x -1..1 from left to right and y 0.75..-0.75 from top to bottom.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DREV/math/Color.h"
#include "DREV/math/Matrix4.h"
#include "DREV/math/Rect.h"
#include "DREV/math/Vector3.h"
#include "graphics/overlay/BitmapFont.h"
#include "platform/gfx/GfxDevice.h"

namespace DREV {

class Texture;
class TextureHandle;

class GuiDrawing {
 public:
  static constexpr float kTextScale = 0.5f;
  // The font files the generator makes.
  static constexpr const char* kDefaultFontTexture = "Fonts\\DejaVuSans.png";
  static constexpr const char* kDefaultFontWidths = "Fonts\\DejaVuSans.dat";
  static constexpr int kFrameVertices = 54;  // nine cells of two triangles

  // One GUI vertex: clip-space position, packed colour, texture coordinates (24 bytes).
  struct Vertex {
    float x, y, z;
    uint32_t color;
    float u, v;
  };

  explicit GuiDrawing(plat::GfxDevice* device = nullptr) : mDevice(device) {}
  virtual ~GuiDrawing();
  GuiDrawing(const GuiDrawing&) = delete;
  GuiDrawing& operator=(const GuiDrawing&) = delete;

  void SetDevice(plat::GfxDevice* device) { mDevice = device; }
  plat::GfxDevice* GetDevice() const { return mDevice; }

  // Adds a font; it stays in the list (drawing nothing) when its files could not be read.
  BitmapFont& AddFont(const std::string& textureFile, const std::string& widthFile);
  void ReleaseFonts();
  int FontCount() const { return int(mFonts.size()); }
  // The current font, or null when the index names none.
  BitmapFont* CurrentFont() const;
  // The font of that index, or null when there is none.
  BitmapFont* GetFont(int index) const;
  void SetFont(int index) { mCurrentFont = index; }
  int GetFontIndex() const { return mCurrentFont; }

  // The colour of the next quad or text.
  void SetColor(const Color& c);
  const Color& GetColor() const { return mColor; }
  uint32_t GetColorARGB() const { return mColorARGB; }

  // Screen size in pixels and the aspect values taken from it as they are.
  void SetScreenSize(int width, int height);
  float GetScreenWidth() const { return mScreenWidth; }
  float GetScreenHeight() const { return mScreenHeight; }
  float GetWidthToHeight() const { return mWidthToHeight; }
  float GetHeightToWidth() const { return mHeightToWidth; }
  void SetAspect(float widthToHeight, float heightToWidth) {
    mWidthToHeight = widthToHeight;
    mHeightToWidth = heightToWidth;
  }

  // Identity transforms, alpha blending, no depth test, the sprite stream; EndDraw puts back
  // the states found at BeginDraw.
  void BeginDraw();
  void EndDraw();
  bool IsDrawing() const { return mSaved != nullptr; }

  // Stage 0 texture and its size in texels (1 x 1 without one).
  void BindTexture(const TextureHandle& handle);
  void BindTexture(Texture* texture);
  void BindNoTexture();
  float GetBoundWidth() const { return mBoundWidth; }
  float GetBoundHeight() const { return mBoundHeight; }

  // Sprite matrix = Scale(sx, sy, sz) x widget x the aspect correction.
  void SetSpriteTransform(const Matrix4& widget, float sx, float sy, float sz);
  // Sprite matrix = Scale(scale) x Translation(position), in clip space.
  void PlaceSprite(const Vector3& position, const Vector3& scale);
  const Matrix4& GetSpriteMatrix() const { return mSprite; }

  // One unit quad (align 0 centred, 1 from its top-left corner) of a texel rectangle.
  void DrawSprite(const Rect& texels, int align);
  void DrawSpriteUV(int align, float uLeft, float uRight, float vTop, float vBottom);
  // One square cell of the bound sheet, cells numbered row by row.
  void DrawCell(int cell, int edge, int align);
  // A nine-slice frame of the bound texture over a widget of that size.
  void DrawFrame(int align, Matrix4 widget, const Vector3& size, bool largeBorder);
  // The same corners as two separate triangles into six vertices; false (nothing written) for
  // an align that places no quad.
  bool BuildQuad(const Rect& texels, int align, Vertex* out) const;
  bool BuildCellQuad(int cell, int edge, Vertex* out, int align) const;
  // The texel rectangle of a cell of the bound texture.
  Rect CellRect(int cell, int edge) const;
  // The screen, moved down by offsetY pixels.
  void DrawFullScreenQuad(int offsetY);
  // Draws count vertices written by the Build operations as one triangle list.
  void DrawTriangles(const Vertex* vertices, int count);

  // Text at scale 0.5 with the current font and colour.
  void DrawCenteredText(const plat::GfxRect& rect, const std::string& text, bool shadow);
  void DrawTextInRect(const plat::GfxRect& rect, const std::string& text, int align, float scale = kTextScale);
  void DrawTextAt(int x, int y, const std::string& text);
  void BeginText();
  void EndText();
  // Back to the GUI vertex layout, sprite stream and bound texture after the font's own drawing.
  void RestoreSpriteStream();

  Vector3 PixelToClip(float x, float y) const;
  Vector3 PixelSizeToClip(float w, float h) const;

  // Pixel rectangle of a widget from its world matrix's translation, its size and its align
  // (0 centred, 1 top-left; anything else leaves the rectangle as it was).
  void ComputeScreenRect(Rect& rect, const Matrix4& world, int align, const Vector3& size) const;

  // The pixel rectangle as the font takes it.
  static plat::GfxRect ToGfxRect(const Rect& r) { return plat::GfxRect{r.left, r.top, r.right, r.bottom}; }

  // Draw calls and quads issued since the counters were cleared (the benchmark reads them).
  int DrawCalls() const { return mDrawCalls; }
  void ClearDrawCalls() { mDrawCalls = 0; }

 protected:
  plat::GfxDevice* mDevice = nullptr;

 private:
  // The four strip corners of a unit quad through the sprite matrix; false for an unknown align.
  bool Corners(int align, float uLeft, float uRight, float vTop, float vBottom, Vertex* out) const;
  void DrawStrip(const Vertex* corners);

  std::vector<std::unique_ptr<BitmapFont>> mFonts;
  int mCurrentFont = 0;
  Color mColor{1, 1, 1, 1};
  uint32_t mColorARGB = 0xffffffffu;
  float mScreenWidth = 0, mScreenHeight = 0;
  float mWidthToHeight = 0, mHeightToWidth = 0;
  float mBoundWidth = 512, mBoundHeight = 512;
  Matrix4 mSprite;
  plat::BaseTexture* mBound = nullptr;  // set again after text, which binds the font's
  std::unique_ptr<plat::StateBlock> mSaved;
  int mDrawCalls = 0;
};

}  // namespace DREV
