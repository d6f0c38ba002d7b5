/*
 * Draw does more than paint: it stores the row height and the screen rectangle that OnHover uses
 * to turn a mouse position into a highlighted row. OnPress then opens the list, or takes the
 * highlighted row as the selection and closes it. Item indexes can go stale when messages change
 * the list, so they are checked against its size before use.
 */
#include "gui/widgets/ComboBox.h"

#include <cmath>

#include "DREV/call/ArgumentBuffer.h"
#include "DREV/stream/Serialization.h"
#include "gui/GuiSystem.h"

namespace DREV {

namespace {
// Moves along the matrix's own x and y axes, so the offsets stay right when the widget is turned
// or scaled.
void Move(Matrix4& m, float alongX, float alongY) {
  for (int k = 0; k < 3; ++k) m.m[3][k] += alongX * m.m[0][k] + alongY * m.m[1][k];
}
}  // namespace

void ComboBox::Serialize(Stream& s) {
  Widget::Serialize(s);
  SerializeLeaf(s, "Font", Font);
  texture.Serialize(s, "texture");
  SerializeField(s, "SelectRegion", SelectRegion);
  SerializeField(s, "Highlight", Highlight);
  SerializeField(s, "MainBar", MainBar);
  if (s.StartElement("list", "Items", false, 1, &Items)) {
    SerializeList(s, Items);
    s.EndElement("list", false);
  }
  // The selection names one of the items read just before it.
  SerializeLeaf(s, "SelectedItem", SelectedItem, ValueRange{0, Items.empty() ? 0.0 : double(Items.size() - 1), true});
  SerializeField(s, "FontColor", FontColor);
  SerializeLeaf(s, "ToggleCommand", ToggleCommand);
}

void ComboBox::OnHover(Cog*, int, int y, bool) {
  // Before the first draw there is no row height to divide by.
  if (mRowHeight <= 0) return;
  // Row 0 is the bar and row 1 the first item. With the top at 100 and rows of 20, a y of 145
  // gives 2.25, so row 2 and item 1. On the bar the last highlight stands.
  const int row = int(std::trunc(float(y - mScreenRect.top) / float(mRowHeight)));
  if (row > 0) mHighlighted = row - 1;
}

void ComboBox::OnPress(Cog* cog, int, int, bool) {
  if (!mOpen) {
    mOpen = true;
    return;
  }
  // OnHover sets no upper limit, so a row past the end is caught here. Choosing the item already
  // selected posts nothing but still closes the list.
  if (mHighlighted >= 0 && mHighlighted < int(Items.size()) && mHighlighted != SelectedItem) {
    SelectedItem = mHighlighted;
    if (!ToggleCommand.empty()) {
      ArgumentCursor args = ArgumentBuffer::Acquire();
      args.PushString(Items[size_t(SelectedItem)]);
      args.Push(int32_t(SelectedItem));
      PostCommand(ToggleCommand, cog, args);
    }
  }
  mOpen = false;
}

void ComboBox::OnPressOutside(Cog*, int, int, bool) { mOpen = false; }

void ComboBox::Init(GuiSystem* gui) {
  Widget::Init(gui);
  texture.Load();
}

void ComboBox::Draw(GuiSystem* gui, Matrix4 m) {
  Align = 1;
  UpdateTransform(m, gui);
  if (!gui) return;
  const float sx = scrSize.x, sy = scrSize.y, sz = scrSize.z;
  // The row height in whole pixels: sy of 0.1875 on a screen 600 high gives 75.
  mRowHeight = int(sy * 2.0f / 3.0f * gui->GuiDrawing::GetScreenHeight());
  // Copied before ComputeScreenRect overwrites mScreenRect below, because the text of the bar and
  // of the rows is placed from it.
  const Rect bar = mScreenRect;
  gui->SetSpriteTransform(m, sx, sy, sz);
  gui->GuiDrawing::SetColor(Color{1, 1, 1, 1});
  gui->BindTexture(texture);
  gui->DrawSprite(MainBar, Align);
  gui->SetFont(Font);
  gui->GuiDrawing::SetColor(FontColor);
  const int count = int(Items.size());
  if (SelectedItem >= 0 && SelectedItem < count)
    gui->DrawTextInRect(GuiDrawing::ToGfxRect(bar), Items[size_t(SelectedItem)], 0);
  gui->GuiDrawing::SetColor(Color{1, 1, 1, 1});
  Matrix4 arrow = m;
  Move(arrow, sx, 0);
  gui->SetSpriteTransform(arrow, sy, sy, 1);
  gui->DrawCell(kArrowCell, kArrowCellSize, Align);
  if (!mOpen) {
    // Closed, the rectangle takes in the arrow, a square of side sy at the bar's right end.
    gui->ComputeScreenRect(mScreenRect, m, 1, Vector3{sx + sy, sy, 0});
    return;
  }
  // Open, it covers the bar and the items, so three items make it four rows high.
  gui->ComputeScreenRect(mScreenRect, m, 1, Vector3{sx, sy * float(count + 1), 0});
  Matrix4 list = m;
  Move(list, 0, -sy);
  gui->SetSpriteTransform(list, sx, float(count) * sy, sz);
  gui->DrawSprite(SelectRegion, Align);
  gui->GuiDrawing::SetColor(FontColor);
  for (int i = 0; i < count; ++i) {
    if (i == mHighlighted) {
      // Text drawn for the row before may have bound another texture, so the sheet is bound again.
      gui->BindTexture(texture);
      gui->GuiDrawing::SetColor(Color{1, 1, 1, 1});
      Matrix4 h = list;
      Move(h, 0, -float(i) * sy);
      gui->SetSpriteTransform(h, sx, sy, sz);
      gui->DrawSprite(Highlight, Align);
      gui->GuiDrawing::SetColor(FontColor);
    }
    Rect row = bar;
    // The highlight moves in matrix units but the text in pixels, so a change to the row height
    // must be made to both.
    row.top += (i + 1) * mRowHeight;
    row.bottom += (i + 1) * mRowHeight;
    gui->DrawTextInRect(GuiDrawing::ToGfxRect(row), Items[size_t(i)], 0);
  }
}

// An index is stored without a range check: Draw shows no text for one outside the list.
void ComboBox::HandleMessage(const std::string& message, const std::string& argument) {
  const std::string m = LowerCase(message);
  if (m == "adddata")
    Items.push_back(argument);
  else if (m == "cleardata")
    Items.clear();
  else if (m == "setindex")
    ParseDecimal(argument, SelectedItem);
}

}  // namespace DREV
