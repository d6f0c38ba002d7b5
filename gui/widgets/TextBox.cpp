/*
 * Draws a text and edits it from the key codes of the main window, which Init subscribes to. A
 * single static pointer, sFocused, decides which box reacts, so taking the focus silently takes it
 * from another box. mCursor is an index into Text from 0 to its length, and the methods here that
 * replace Text clamp it afterwards. Draw narrows mScreenRect to the text area, and later presses
 * are measured from that edge.
 */
#include "gui/widgets/TextBox.h"

#include <algorithm>

#include "DREV/call/ArgumentBuffer.h"
#include "DREV/console/Console.h"
#include "DREV/engine/MainWindow.h"
#include "DREV/stream/Serialization.h"
#include "gui/GuiSystem.h"

namespace DREV {

TextBox* TextBox::sFocused = nullptr;

// Neither the static pointer nor the window's listener list may outlive the box, and the window
// itself may already be gone.
TextBox::~TextBox() {
  if (sFocused == this) sFocused = nullptr;
  if (mListening)
    if (MainWindow* w = MainWindow::Instance()) w->RemoveKeyListener(this);
}

void TextBox::Serialize(Stream& s) {
  Widget::Serialize(s);
  SerializeField(s, "TextureRect", TextureRect);
  Background.Serialize(s, "Background");
  SerializeField(s, "FontColor", FontColor);
  SerializeLeaf(s, "FontAlign", FontAlign);
  SerializeLeaf(s, "Font", Font);
  SerializeLeaf(s, "FontScale", FontScale);
  SerializeLeaf(s, "ReadOnly", ReadOnly);
  SerializeLeaf(s, "SlicedBack", SlicedBack);
  SerializeLeaf(s, "Text", Text);
  SerializeLeaf(s, "ReturnCommand", ReturnCommand);
  SerializeLeaf(s, "KeyEnterCommand", KeyEnterCommand);
  SerializeField(s, "startOffset", startOffset);
  SerializeLeaf(s, "DropShadow", DropShadow);
  if (!s.IsWriting()) ClampCursor();
}

void TextBox::TakeFocus() { sFocused = this; }

void TextBox::LoseFocus() {
  if (sFocused == this) sFocused = nullptr;
}

void TextBox::ClampCursor() { mCursor = std::clamp(mCursor, 0, int(Text.size())); }

// The press that takes the focus puts the cursor at the end; only later ones place it. With the
// left edge at 100, x = 131 gives 31 / 8 = 3.
void TextBox::OnPress(Cog*, int x, int, bool) {
  if (HasFocus()) {
    mCursor = std::clamp((x - mScreenRect.left) / kCharWidth, 0, int(Text.size()));
  } else {
    mCursor = int(Text.size());
    TakeFocus();
  }
}

void TextBox::OnPressOutside(Cog*, int, int, bool) { LoseFocus(); }

void TextBox::Update(float dt) {
  GuiSystem* gui = GuiSystem::Instance();
  // Effect 5 runs on the game's delta, the others on the dt passed in.
  mEffectTime += mEffectKind == 5 ? (gui ? gui->GetTimes().gameDelta : 0.0f) : dt;
}

void TextBox::Init(GuiSystem* gui) {
  Widget::Init(gui);
  // This registers once however often Init runs; with no window yet, the flag stays false and a
  // later Init tries again.
  if (!mListening) {
    if (MainWindow* w = MainWindow::Instance()) {
      w->AddKeyListener(this);
      mListening = true;
    }
  }
  Background.Load();
}

// The divisions are whole-number: 800 x 600 gives margins of 10 left, 7 right and 8 above and
// below.
Rect TextBox::TextRect(const Rect& r, int w, int h) {
  return Rect{r.left + w / 80, r.top + h / 75, r.right - w / 110, r.bottom - h / 75};
}

void TextBox::Draw(GuiSystem* gui, Matrix4 m) {
  UpdateTransform(m, gui);
  if (!gui) return;
  gui->SetSpriteTransform(m, scrSize.x, scrSize.y, scrSize.z);
  if (SlicedBack) {
    gui->BindTexture(Background);
    gui->DrawFrame(Align, m, scrSize, false);
  } else if (TextureRect.left != TextureRect.right) {
    gui->GuiDrawing::SetColor(Color{1, 1, 1, 1});
    gui->BindTexture(Background);
    gui->DrawSprite(TextureRect, Align);
  }
  gui->SetFont(Font);
  // This must follow UpdateTransform, and the text, its shadow and the cursor below all use the
  // narrowed rectangle.
  mScreenRect = TextRect(mScreenRect, gui->GetScreenWidth(), gui->GetScreenHeight());
  BitmapFont* font = gui->CurrentFont();
  if (DropShadow) {
    // The shadow goes first so the text covers it, and it takes the text's alpha so both fade
    // together.
    gui->GuiDrawing::SetColor(Color{0, 0, 0, FontColor.a});
    if (font) font->SetEffect(mEffectKind, mEffectTime, 0, 2, 0);
    gui->DrawTextInRect(GuiDrawing::ToGfxRect(GrowRect(mScreenRect, 2)), Text, FontAlign, FontScale);
    if (font) font->ClearEffect();
  }
  gui->GuiDrawing::SetColor(FontColor);
  if (font) font->SetEffect(mEffectKind, mEffectTime, 0, 2, 0);
  gui->DrawTextInRect(GuiDrawing::ToGfxRect(mScreenRect), Text, FontAlign, FontScale);
  if (font) font->ClearEffect();
  // The cursor shows in odd half seconds: hidden from 0 to 499 ms, visible from 500 to 999.
  if (HasFocus() && !ReadOnly && (gui->GetTimes().runMillis / 500) % 2 == 1) {
    Rect cursor = mScreenRect;
    // Cursor index 3 lands 3 * 8 - 4 = 20 pixels from the left edge.
    cursor.left += kCharWidth * mCursor - 4;
    gui->DrawTextInRect(GuiDrawing::ToGfxRect(cursor), "|", FontAlign);
  }
  gui->RestoreSpriteStream();
}

void TextBox::HandleMessage(const std::string& message, const std::string& argument) {
  if (LowerCase(message) != "settext") return;
  Text = argument;
  ClampCursor();
}

void TextBox::SetColor(const std::string& name, const Color& color) {
  if (name == Name) FontColor = color;
}

// An effect of -1 appends and leaves the running effect alone; other values replace the text and
// start their effect from time 0.
void TextBox::SetGuiText(const std::string& name, const std::string& text, int effect) {
  if (name != Name) return;
  if (effect == -1) {
    Text += text;
  } else {
    Text = text;
    mEffectKind = effect;
    mEffectTime = 0;
  }
  ClampCursor();
}

void TextBox::PostText(const std::string& command) {
  if (command.empty()) return;
  ArgumentCursor args = ArgumentBuffer::Acquire();
  args.PushString(Text);
  PostCommand(command, GetOwner(), args);
}

// The editing codes are compared whole, but a printable character is judged by its low byte alone,
// as OnKey does when inserting it.
bool TextBox::IsEditKey(int code) {
  if (code == 13 || code == 5 || code == 8 || code == 3 || code == 4) return true;
  const int c = code & 0xFF;
  return c >= 0x20 && c <= 0x7E;
}

// The open console line has the keyboard before any box.
bool TextBox::TakesKey(int code) const {
  return HasFocus() && !ReadOnly && IsEditKey(code) && !Console::Instance().InputActive();
}

void TextBox::OnKey(int code) {
  if (!HasFocus() || ReadOnly || Console::Instance().InputActive()) return;
  // Text is public and may have been shortened since the last key, so the index is checked before
  // it is used to erase or insert.
  ClampCursor();
  const int length = int(Text.size());
  switch (code) {
    case 13:
      // The focus goes before the command is posted, so Return also ends the editing.
      LoseFocus();
      PostText(ReturnCommand);
      return;
    case 5:
      if (mCursor < length) Text.erase(size_t(mCursor), 1);
      PostText(KeyEnterCommand);
      return;
    case 8:
      // At the start there is nothing to remove, so no command is posted either.
      if (mCursor == 0) return;
      Text.erase(size_t(mCursor - 1), 1);
      --mCursor;
      PostText(KeyEnterCommand);
      return;
    case 3:
      if (mCursor < length) ++mCursor;
      return;
    case 4:
      if (mCursor > 0) --mCursor;
      return;
    default: break;
  }
  const int c = code & 0xFF;
  if (c < 0x20 || c > 0x7E) return;
  Text.insert(size_t(mCursor), 1, char(c));
  ++mCursor;
  PostText(KeyEnterCommand);
}

}  // namespace DREV
