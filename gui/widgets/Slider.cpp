/*
 * Turns mouse positions and loaded percentages into a fraction of a bar's width and draws the bar
 * from it. Slider stores the fraction at once and posts it, while ProgressBar keeps a target that
 * Update lets the shown value follow. Both measure the mouse against mScreenRect.
 */
#include "gui/widgets/Slider.h"

#include <algorithm>
#include <cmath>

#include "DREV/call/ArgumentBuffer.h"
#include "DREV/stream/Serialization.h"
#include "gui/GuiSystem.h"

namespace DREV {

namespace {
// Offsets follow the matrix's own first two rows, so they turn and scale with the widget.
void Move(Matrix4& m, float alongX, float alongY) {
  for (int k = 0; k < 3; ++k) m.m[3][k] += alongX * m.m[0][k] + alongY * m.m[1][k];
}
}  // namespace

void Slider::Serialize(Stream& s) {
  Widget::Serialize(s);
  SerializeLeaf(s, "ToggleCommand", ToggleCommand);
  SerializeLeaf(s, "CurPercent", CurPercent);
  SerializeLeaf(s, "PointerWidthScalePercent", PointerWidthScalePercent);
  SerializeLeaf(s, "pointerIcon", pointerIcon);
  SerializeLeaf(s, "barIcon", barIcon);
  SerializeLeaf(s, "IconCellSize", IconCellSize);
  texture.Serialize(s, "texture");
  SerializeField(s, "TextureRect", TextureRect);
}

// With a rectangle from 100 to 300, x = 150 gives 0.25 and x = 400 clamps to 1. An empty rectangle
// returns before the division, and without a command the pointer still moves.
void Slider::SetFromMouse(Cog* cog, int x) {
  const int width = mScreenRect.right - mScreenRect.left;
  if (width <= 0) return;
  CurPercent = std::clamp(float(x - mScreenRect.left) / float(width), 0.0f, 1.0f);
  if (ToggleCommand.empty()) return;
  ArgumentCursor args = ArgumentBuffer::Acquire();
  args.Push(CurPercent);
  PostCommand(ToggleCommand, cog, args);
}

void Slider::OnPress(Cog* cog, int x, int, bool) { SetFromMouse(cog, x); }

void Slider::OnHover(Cog* cog, int x, int, bool down) {
  if (down) SetFromMouse(cog, x);
}

void Slider::Init(GuiSystem* gui) {
  Widget::Init(gui);
  texture.Load();
}

void Slider::Draw(GuiSystem* gui, Matrix4 m) {
  Align = 1;
  UpdateTransform(m, gui);
  if (!gui) return;
  gui->GuiDrawing::SetColor(Color{1, 1, 1, 1});
  gui->BindTexture(texture);
  gui->SetSpriteTransform(m, scrSize.x, scrSize.y, scrSize.z);
  gui->DrawSprite(TextureRect, Align);
  Matrix4 p = m;
  // The pointer's origin sits CurPercent of the width along the bar: 0.25 of a 0.4 wide bar is
  // 0.1.
  Move(p, scrSize.x * CurPercent, -0.5f * scrSize.y);
  gui->SetSpriteTransform(p, scrSize.x * PointerWidthScalePercent, scrSize.y * 1.5f, scrSize.z);
  gui->GuiDrawing::SetColor(Color{1, 1, 1, 1});
  gui->DrawCell(pointerIcon, IconCellSize, 0);
}

void ProgressBar::Serialize(Stream& s) {
  Widget::Serialize(s);
  SerializeField(s, "TexColor", TexColor);
  texture.Serialize(s, "texture");
  SerializeLeaf(s, "MouseSet", MouseSet);
  // Files hold 0 to 100, so a fraction of 0.4 is written as 40; a value read stays a percentage
  // until Init.
  float percent = mFraction ? mTarget * 100.0f : mTarget;
  SerializeLeaf(s, "Percent", percent, ValueRange{0, 100});
  if (!s.IsWriting()) {
    mTarget = percent;
    mFraction = false;
  }
  SerializeLeaf(s, "Side", Side);
}

void ProgressBar::OnPress(Cog*, int x, int, bool) {
  const int width = mScreenRect.right - mScreenRect.left;
  if (MouseSet && width > 0) mTarget = float(x - mScreenRect.left) / float(width);
}

// Each call moves 0.05. The snap distance of 0.1 exceeds that step, so the value cannot swing
// around its target: 0 toward 0.32 climbs to 0.25, then snaps.
void ProgressBar::Update(float) {
  const float d = mTarget - mShown;
  if (std::fabs(d) > 0.1f)
    mShown += d > 0 ? 0.05f : -0.05f;
  else
    mShown = mTarget;
}

void ProgressBar::Init(GuiSystem* gui) {
  Widget::Init(gui);
  texture.Load();
  // The flag keeps a second Init from dividing again.
  if (!mFraction) {
    mTarget *= 0.01f;
    mFraction = true;
  }
}

void ProgressBar::Draw(GuiSystem* gui, Matrix4 m) {
  Align = 1;
  UpdateTransform(m, gui);
  if (!gui) return;
  const float screenW = gui->GuiDrawing::GetScreenWidth();
  // End pieces wider than half the sheet would leave the middle a negative width.
  const float side = std::clamp(Side, 0.0f, float(kSheetWidth) / 2);
  // Texture pixels become a share of the screen: 16 on a 1600 wide screen is 0.01.
  const float s = screenW > 0 ? side / screenW : 0;
  const float mid = std::max(0.0f, scrSize.x - 2 * s);
  const int S = int(side);
  const float f = mShown;
  const float sy = scrSize.y;
  gui->GuiDrawing::SetColor(TexColor);
  gui->BindTexture(texture);
  auto piece = [&](const Matrix4& at, float w, const Rect& r) {
    gui->SetSpriteTransform(at, w, sy, 1);
    gui->DrawSprite(r, Align);
  };
  piece(m, s, Rect{0, 0, S, 32});
  if (f > 0) piece(m, s, Rect{0, 32, S, 63});
  Matrix4 middle = m;
  Move(middle, s, 0);
  piece(middle, mid, Rect{S, 0, kSheetWidth - S, 32});
  Matrix4 right = middle;
  Move(right, mid, 0);
  piece(right, s, Rect{kSheetWidth - S, 0, kSheetWidth, 32});
  // The filled middle is stretched to f of its width and the end piece follows it, landing on the
  // right end at f = 1.
  if (f > 0) {
    piece(middle, mid * f, Rect{S, 32, kSheetWidth - S, 63});
    Matrix4 fillEnd = middle;
    Move(fillEnd, mid * f, 0);
    piece(fillEnd, s, Rect{kSheetWidth - S, 32, kSheetWidth, 63});
  }
}

}  // namespace DREV
