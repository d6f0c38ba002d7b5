#pragma once
// The push buttons: a Button is a background and a highlight cut from one sheet with a caption
// that turns green and ripples under the mouse; an IconButton is one cell of an icon sheet,
// dimmed until hovered. A press on either posts its command.
#include <string>

#include "graphics/render/TextureHandle.h"
#include "gui/Widget.h"
#include "gui/widgets/ColorFade.h"

namespace DREV {

class Button : public Widget {
 public:
  static constexpr int kFadeSteps = 10;
  const char* GetTypeName() const override { return "Button"; }
  void Serialize(Stream& stream) override;
  void OnClick(Cog*, int, int, bool) override {}
  void OnEnter(Cog* cog, int x, int y, bool down) override;
  void OnLeave(Cog* cog, int x, int y, bool down) override;
  void OnPress(Cog* cog, int x, int y, bool down) override;
  void Update(float dt) override;
  void Init(GuiSystem* gui) override;
  void Draw(GuiSystem* gui, Matrix4 parent) override;
  void HandleMessage(const std::string& message, const std::string& argument) override;
  void SetGuiText(const std::string& name, const std::string& text, int number) override;
  // "Command" and "CommandNumber" (decimal; other text leaves it as it is).
  virtual void SetProperty(const std::string& field, const std::string& value);

  const Color& GetForeColor() const { return mFore.current; }
  const Color& GetTextColor() const { return mText.current; }
  bool IsFading() const { return mFading; }

  int32_t Font = 0;
  TextureHandle texture;
  std::string Text;
  std::string Command;
  Rect BackRect;
  Rect ForeRect;
  int32_t CommandNumber = -1;

 private:
  void StartFade(const Color& fore, const Color& text);

  ColorFade mFore, mText;
  bool mFading = false;
  int mSteps = 0;
};

class IconButton : public Widget {
 public:
  static constexpr int kFadeSteps = 9;
  const char* GetTypeName() const override { return "IconButton"; }
  void Serialize(Stream& stream) override;
  void OnClick(Cog*, int, int, bool) override {}
  void OnEnter(Cog* cog, int x, int y, bool down) override;
  void OnLeave(Cog* cog, int x, int y, bool down) override;
  void OnPress(Cog* cog, int x, int y, bool down) override;
  void Update(float dt) override;
  void Init(GuiSystem* gui) override;
  void Draw(GuiSystem* gui, Matrix4 parent) override;
  void HandleMessage(const std::string& message, const std::string& argument) override;

  const Color& GetIconColor() const { return mColor.current; }

  TextureHandle texture;
  std::string Command;
  int32_t CommandNumber = -1;
  int32_t Icon = 0;
  int32_t Cell = 32;
  float RotationRate = 0;
  float CurRotation = 0;
  bool Animate = true;

 private:
  ColorFade mColor;
  bool mFading = false;
  int mSteps = 0;
};

// Posts a command with one int, or with none for -1.
void PostNumberedCommand(const std::string& command, Cog* cog, int32_t number);

}  // namespace DREV
