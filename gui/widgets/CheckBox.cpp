/*
 * A press or a message changes Checked, and the next Draw shows it by adding the tick over the
 * box. Draw also works out the caption's pixel rectangle afresh from the box's matrix, so the
 * caption follows the widget when it moves or turns.
 */
#include "gui/widgets/CheckBox.h"

#include "DREV/call/ArgumentBuffer.h"
#include "DREV/stream/Serialization.h"
#include "gui/GuiSystem.h"

namespace DREV {

void CheckBox::Serialize(Stream& s) {
  Widget::Serialize(s);
  SerializeLeaf(s, "ToggleCommand", ToggleCommand);
  SerializeLeaf(s, "Text", Text);
  SerializeLeaf(s, "Font", Font);
  SerializeLeaf(s, "Checked", Checked);
  SerializeLeaf(s, "BackIcon", BackIcon);
  SerializeLeaf(s, "CheckIcon", CheckIcon);
  SerializeLeaf(s, "Cell", Cell);
  texture.Serialize(s, "texture");
}

// The state flips before the command is looked at, so a box without a command still works, and the
// argument is the new state.
void CheckBox::OnPress(Cog* cog, int, int, bool) {
  Checked = !Checked;
  if (ToggleCommand.empty()) return;
  ArgumentCursor args = ArgumentBuffer::Acquire();
  args.Push(Checked);
  PostCommand(ToggleCommand, cog, args);
}

void CheckBox::Init(GuiSystem*) { texture.Load(); }

void CheckBox::Draw(GuiSystem* gui, Matrix4 m) {
  Align = 1;
  UpdateTransform(m, gui);
  if (!gui) return;
  gui->BindTexture(texture);
  // The width is passed for the height too, which keeps the box square.
  gui->SetSpriteTransform(m, scrSize.x, scrSize.x, scrSize.z);
  gui->GuiDrawing::SetColor(Color{1, 1, 1, 1});
  gui->DrawCell(BackIcon, Cell, Align);
  if (Checked) gui->DrawCell(CheckIcon, Cell, Align);
  Matrix4 caption = m;
  // Row 3 of the matrix is the position and row 0 the widget's x axis. A width of 2 moves the
  // caption 2.1 along that axis, leaving a gap of a twentieth of the width.
  for (int k = 0; k < 3; ++k) caption.m[3][k] += 1.05f * scrSize.x * m.m[0][k];
  gui->ComputeScreenRect(mCaption, caption, 1, Vector3{scrSize.x, scrSize.x, 0});
  mCaption.right += kCaptionExtra;
  gui->SetFont(Font);
  gui->GuiDrawing::SetColor(Color{0, 0, 0, 1});
  // The black text goes down first, in the grown rectangle, so the white text covers it and leaves
  // a dark edge.
  gui->DrawTextInRect(GuiDrawing::ToGfxRect(GrowRect(mCaption, 2)), Text, Align);
  gui->GuiDrawing::SetColor(Color{1, 1, 1, 1});
  gui->DrawTextInRect(GuiDrawing::ToGfxRect(mCaption), Text, Align);
}

// These set the state without posting ToggleCommand, so a handler of that command can send them
// back without a loop.
void CheckBox::HandleMessage(const std::string& message, const std::string& argument) {
  const std::string m = LowerCase(message);
  if (m == "check")
    Checked = true;
  else if (m == "uncheck")
    Checked = false;
  else if (m == "settext")
    Text = argument;
}

}  // namespace DREV
