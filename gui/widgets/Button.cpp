/*
 * Mouse entry and exit set target colours, Update moves the current colours one step toward them,
 * and Draw paints with whatever they are at that moment. Presses on either class go through
 * PostNumberedCommand to Widget::PostCommand. Init comes before the first Draw, since it loads the
 * sheet and sets the resting colours.
 */
#include "gui/widgets/Button.h"

#include "DREV/call/ArgumentBuffer.h"
#include "DREV/stream/Serialization.h"
#include "gui/GuiSystem.h"

namespace DREV {

namespace {
const Color kWhite{1, 1, 1, 1};
// White with no alpha, so a fade between this and kWhite changes alpha alone and the highlight
// does not darken on the way.
const Color kClear{1, 1, 1, 0};
const Color kGreen{0, 0.8f, 0, 1};
const Color kDim{1, 1, 1, 0.3f};
}  // namespace

// Because -1 means no argument, it cannot itself be sent as a number; 0 and other negatives can.
void PostNumberedCommand(const std::string& command, Cog* cog, int32_t number) {
  ArgumentCursor args = ArgumentBuffer::Acquire();
  if (number != -1) args.Push(number);
  Widget::PostCommand(command, cog, args);
}

void Button::Serialize(Stream& s) {
  Widget::Serialize(s);
  SerializeLeaf(s, "Font", Font);
  texture.Serialize(s, "texture");
  SerializeLeaf(s, "Text", Text);
  SerializeLeaf(s, "Command", Command);
  SerializeField(s, "BackRect", BackRect);
  SerializeField(s, "ForeRect", ForeRect);
}

// The step is taken from the colours as they stand, so a fade cut short turns round without a
// jump. If the mouse leaves after 4 updates, the highlight's alpha is 0.4, the new step is -0.04,
// and ten more updates bring it to 0.
void Button::StartFade(const Color& fore, const Color& text) {
  mFading = true;
  mSteps = 0;
  mFore.Start(fore);
  mText.Start(text);
}

void Button::OnEnter(Cog*, int, int, bool) { StartFade(kWhite, kGreen); }
void Button::OnLeave(Cog*, int, int, bool) { StartFade(kClear, kWhite); }
void Button::OnPress(Cog* cog, int, int, bool) { PostNumberedCommand(Command, cog, CommandNumber); }

// Fades count updates, not time, so their length follows the update rate. Ten steps of a tenth end
// on the target, give or take rounding.
void Button::Update(float) {
  if (!mFading) return;
  mFore.Step();
  mText.Step();
  if (++mSteps >= kFadeSteps) mFading = false;
}

void Button::Init(GuiSystem* gui) {
  Widget::Init(gui);
  texture.Load();
  mFore.current = kClear;
  mText.current = kWhite;
  mFading = false;
}

void Button::Draw(GuiSystem* gui, Matrix4 m) {
  UpdateTransform(m, gui);
  if (!gui) return;
  // One bind serves both sprites, as BackRect and ForeRect are cut from the same texture. The
  // highlight is drawn second to lie over the background.
  gui->BindTexture(texture);
  gui->SetSpriteTransform(m, scrSize.x, scrSize.y, scrSize.z);
  gui->GuiDrawing::SetColor(kWhite);
  gui->DrawSprite(BackRect, Align);
  gui->GuiDrawing::SetColor(mFore.current);
  gui->DrawSprite(ForeRect, Align);
  gui->GuiDrawing::SetColor(mText.current);
  gui->SetFont(Font);
  BitmapFont* font = gui->CurrentFont();
  const bool wave = mHovered && font;
  // The effect is set on the font object and not on this one text, so it has to be cleared after
  // the draw or later text in that font could ripple too.
  if (wave) font->SetEffect(1, gui->GetGuiClock(), 0, 2, 0);
  gui->DrawCenteredText(GuiDrawing::ToGfxRect(mScreenRect), Text, true);
  if (wave) font->ClearEffect();
}

// Widget gets the message as well, after the caption has changed.
void Button::HandleMessage(const std::string& message, const std::string& argument) {
  if (LowerCase(message) == "settext") Text = argument;
  Widget::HandleMessage(message, argument);
}

void Button::SetGuiText(const std::string& name, const std::string& text, int) {
  if (name == Name) Text = text;
}

void Button::SetProperty(const std::string& field, const std::string& value) {
  if (field == "Command")
    Command = value;
  else if (field == "CommandNumber")
    ParseDecimal(value, CommandNumber);
}

void IconButton::Serialize(Stream& s) {
  Widget::Serialize(s);
  texture.Serialize(s, "texture");
  SerializeLeaf(s, "Command", Command);
  SerializeLeaf(s, "CommandNumber", CommandNumber);
  SerializeLeaf(s, "Icon", Icon);
  SerializeLeaf(s, "Cell", Cell);
  SerializeLeaf(s, "RotationRate", RotationRate);
  SerializeLeaf(s, "CurRotation", CurRotation);
  SerializeLeaf(s, "Animate", Animate);
}

void IconButton::OnEnter(Cog*, int, int, bool) {
  mFading = true;
  mSteps = 0;
  mColor.Start(kWhite);
}

void IconButton::OnLeave(Cog*, int, int, bool) {
  mFading = true;
  mSteps = 0;
  mColor.Start(kDim);
}

void IconButton::OnPress(Cog* cog, int, int, bool) { PostNumberedCommand(Command, cog, CommandNumber); }

void IconButton::Update(float) {
  // With Animate off the colour stays at the white that Init gave it, whatever the mouse does.
  if (!mFading || !Animate) return;
  mColor.Step();
  // Nine steps of a tenth stop just short of the target: alpha going from 0.3 to 1 rises by 0.07
  // an update and rests near 0.93.
  if (++mSteps >= kFadeSteps) mFading = false;
}

void IconButton::Init(GuiSystem* gui) {
  Widget::Init(gui);
  texture.Load();
  mColor.current = Animate ? kDim : kWhite;
}

void IconButton::Draw(GuiSystem* gui, Matrix4 m) {
  UpdateTransform(m, gui);
  if (!gui) return;
  gui->BindTexture(texture);
  gui->SetSpriteTransform(m, scrSize.x, scrSize.y, scrSize.z);
  gui->GuiDrawing::SetColor(mColor.current);
  gui->DrawCell(Icon, Cell, Align);
}

void IconButton::HandleMessage(const std::string& message, const std::string& argument) {
  if (LowerCase(message) == "setindex") ParseDecimal(argument, Icon);
}

}  // namespace DREV
