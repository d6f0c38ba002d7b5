#pragma once
// The 2-D drawing the frame's overlay needs of the GUI: the font list, the current font and
// text colour, the states of 2-D drawing, a full-screen quad and lines of text. The GUI system
// takes these over when it carries them itself.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DREV/math/Color.h"
#include "graphics/overlay/BitmapFont.h"
#include "platform/gfx/GfxDevice.h"

namespace DREV {

class GuiDrawing {
 public:
  static constexpr float kTextScale = 0.5f;
  // The font files the generator makes.
  static constexpr const char* kDefaultFontTexture = "Fonts\\DejaVuSans.png";
  static constexpr const char* kDefaultFontWidths = "Fonts\\DejaVuSans.dat";

  explicit GuiDrawing(plat::GfxDevice* device) : mDevice(device) {}
  ~GuiDrawing();

  // Adds a font; it stays in the list (drawing nothing) when its files could not be read.
  BitmapFont& AddFont(const std::string& textureFile, const std::string& widthFile);
  void ReleaseFonts();
  int FontCount() const { return int(mFonts.size()); }
  // The current font, or null when the list is empty.
  BitmapFont* CurrentFont() const;
  // The font of that index, or null when there is none.
  BitmapFont* GetFont(int index) const;
  void SelectFont(int index);

  void SetTextColor(const Color& c);
  const Color& GetTextColor() const { return mTextColor; }
  uint32_t GetTextColorARGB() const { return mTextColorARGB; }
  // The colour of quads.
  void SetColor(const Color& c) { mColorARGB = c.ToARGB(); }
  void SetScreenSize(int width, int height);

  // Identity transforms, alpha blending, no depth test, the sprite ring; EndDraw restores the
  // states found at BeginDraw.
  void BeginDraw();
  void EndDraw();
  // The screen covered in the quad colour with the bound texture, moved down by y pixels.
  void DrawFullScreenQuad(int y);
  // A text batch of the current font.
  void BeginText();
  void EndText();
  // Text at scale 0.5 in the current font and text colour.
  void DrawTextAt(int x, int y, const std::string& text);

 private:
  plat::GfxDevice* mDevice;
  std::vector<std::unique_ptr<BitmapFont>> mFonts;
  int mCurrentFont = 0;
  Color mTextColor{1, 1, 1, 1};
  uint32_t mTextColorARGB = 0xffffffffu;
  uint32_t mColorARGB = 0xffffffffu;
  int mWidth = 0, mHeight = 0;
  std::unique_ptr<plat::StateBlock> mSaved;
};

}  // namespace DREV
