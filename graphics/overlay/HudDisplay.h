#pragma once
// A small display hung over its cog in the scene: a horizontal bar showing a fraction and a
// short text or number, both facing the camera at a fixed offset from the cog's position.
// Both parts are hidden until a named function switches them on.
#include <cstdint>
#include <string>

#include "DREV/cog/CompID.h"
#include "DREV/cog/Component.h"
#include "DREV/cog/ComponentFactory.h"
#include "DREV/math/Color.h"
#include "DREV/math/Matrix4.h"
#include "DREV/math/Vector3.h"
#include "graphics/overlay/Sprite.h"
#include "platform/gfx/GfxDevice.h"

namespace DREV {

class BitmapFont;
class RenderContext;

class HudDisplay : public Component {
 public:
  static constexpr int kBarVertices = 12;
  static constexpr float kInnerWidth = 0.9f;    // of Size.x
  static constexpr float kInnerHeight = 0.65f;  // of Size.y
  static constexpr float kTextSize = 4.0f;      // world units a line
  static constexpr float kShadowOffset = 0.1f;
  static constexpr int kFontIndex = 1;
  // What one scene-text call can draw: six ring vertices a character.
  static constexpr int kMaxTextChars = Sprite::SpriteBufferSize / 6;
  static constexpr const char* kBarTexture = "Textures/NewBar.png";
  static constexpr const char* kEdgeTexture = "Textures/BarEdge.png";

  HudDisplay();
  // Leaves the display list.
  ~HudDisplay() override;
  HudDisplay(const HudDisplay&) = delete;
  HudDisplay& operator=(const HudDisplay&) = delete;

  void Serialize(Stream& stream) override;
  // Joins the display list.
  void OnAttach() override;
  std::string GetTypeName() const override { return CompTypeNameOf(COMP_HUDDISPLAY); }
  int GetCompID() const override { return COMP_HUDDISPLAY; }

  // Text, then bar, facing the active camera; nothing without a Positional or a camera.
  void Draw(plat::GfxDevice& device);

  // The named functions.
  void SetPercent(float fraction) { mFraction = fraction; }
  void ShowBar(bool shown) { mBarShown = shown; }
  void SetNumber(int32_t number);
  void ShowNumber(bool shown) { mNumberShown = shown; }
  void SetHUDColor(Color color) { mColor = color; }
  void SetText(const std::string& text);

  float GetFraction() const { return mFraction; }
  const std::string& GetText() const { return mText; }
  const Color& GetColor() const { return mColor; }
  bool IsBarShown() const { return mBarShown; }
  bool IsNumberShown() const { return mNumberShown; }
  // The font the text is drawn with: the second of the overlay's fonts, or its last when it
  // holds fewer; null when it holds none.
  static BitmapFont* TextFont(RenderContext& graphics);

  Vector3 Size{8, 2, 1};
  Vector3 Offset{0, 10, 0};
  int32_t Style = 0;

 private:
  void DrawNumber(plat::GfxDevice& device, RenderContext& graphics, const Matrix4& world);
  void DrawBar(RenderContext& graphics, const Matrix4& world);

  float mFraction = 1.0f;
  std::string mText;
  Color mColor{0, 1, 0, 1};
  bool mBarShown = false;
  bool mNumberShown = false;
};

class HudDisplayFactory : public TypedComponentFactory<HudDisplay> {
 public:
  // SetPercent, ShowBar, SetNumber, ShowNumber, SetHUDColor, SetText.
  void RegisterFunctions(Archetype& archetype) override;
  static HudDisplayFactory& Instance();
};

}  // namespace DREV
