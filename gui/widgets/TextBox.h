#pragma once
// A line or block of text over an optional background; unless read-only, a press gives it the
// keyboard focus (one box at a time) and a blinking cursor, typed characters go in at the
// cursor, and Return posts the text.
#include <string>

#include "DREV/base/KeyListener.h"
#include "graphics/render/TextureHandle.h"
#include "gui/Widget.h"

namespace DREV {

class TextBox : public Widget, public KeyListener {
 public:
  static constexpr int kCharWidth = 8;  // pixels a character for the cursor
  TextBox() = default;
  ~TextBox() override;
  const char* GetTypeName() const override { return "TextBox"; }
  void Serialize(Stream& stream) override;
  void OnPress(Cog* cog, int x, int y, bool down) override;
  void OnPressOutside(Cog* cog, int x, int y, bool down) override;
  void Update(float dt) override;
  void Init(GuiSystem* gui) override;
  void Draw(GuiSystem* gui, Matrix4 parent) override;
  void HandleMessage(const std::string& message, const std::string& argument) override;
  void SetColor(const std::string& name, const Color& color) override;
  void SetGuiText(const std::string& name, const std::string& text, int effect) override;
  // Key codes of the main window; only the focused, writable box takes them.
  void OnKey(int code) override;
  // The focused, writable box takes the keys it edits with, the console then seeing none of
  // them but its back-quote; while the console line is open the box takes and edits nothing.
  bool TakesKey(int code) const override;
  void OnChar(const std::string&) {}

  bool HasFocus() const { return sFocused == this; }
  // The box holding the focus, or null.
  static TextBox* Focused() { return sFocused; }
  int GetCursor() const { return mCursor; }
  int GetEffectKind() const { return mEffectKind; }
  float GetEffectTime() const { return mEffectTime; }
  // The text rectangle of a screen rectangle on a screen of w x h pixels.
  static Rect TextRect(const Rect& screen, int w, int h);

  TextureHandle Background;
  Color FontColor{1, 1, 1, 1};
  int32_t FontAlign = 0;
  int32_t Font = 0;
  float FontScale = 0.5f;
  bool ReadOnly = true;
  bool SlicedBack = false;
  std::string Text;
  std::string ReturnCommand;
  std::string KeyEnterCommand;
  Vector3 startOffset{0, 0, 0};
  bool DropShadow = true;

 private:
  void TakeFocus();
  void LoseFocus();
  void ClampCursor();
  // Whether code edits the text (Return, Delete, Backspace, Right, Left, printable characters).
  static bool IsEditKey(int code);
  void PostText(const std::string& command);

  int mEffectKind = 0;
  float mEffectTime = 0;
  int mCursor = 0;
  bool mListening = false;
  static TextBox* sFocused;
};

}  // namespace DREV
