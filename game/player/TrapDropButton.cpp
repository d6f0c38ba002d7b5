/*
 * Gives the HUD a button for one trap: it loads the trap's record into icon, key label, tool tip
 * and cost, then draws them and reports a selection. SetTrapName has to come first, since Setup
 * looks the record up by that name and Draw and GetDescription only use what Setup stored. Credits
 * are read anew on each Draw, so the tint follows the player's purse without another Setup.
 */
#include "game/player/TrapDropButton.h"

#include "DREV/call/ArgumentBuffer.h"
#include "DREV/cog/Cog.h"
#include "DREV/stream/Serialization.h"
#include "game/core/DataController.h"
#include "game/player/PlayerContext.h"
#include "gui/GuiSystem.h"
#include "gui/WidgetComp.h"
#include "input/IODrev.h"

namespace DREV {

void RegisterTrapDropButton() {
  WidgetComp::RegisterKind("TrapDropButton", [] { return static_cast<Widget*>(new TrapDropButton); });
}

void TrapDropButton::Serialize(Stream& s) {
  Widget::Serialize(s);
  SerializeField(s, "TextureRect", TextureRect);
  SerializeLeaf(s, "Font", Font);
}

void TrapDropButton::SetTrapName(const std::string& name) {
  mTrapName = name;
  Name = name;
  Setup();
}

void TrapDropButton::Setup() {
  DataController* data = player::Data();
  if (!data) return;
  const TrapInfo r = data->GetTrapInfo(mTrapName);
  Widget::Init(nullptr);
  mIcon.SetTexture(r.trapImageFile);
  const unsigned w = mIcon.GetWidth(), h = mIcon.GetHeight();
  // An icon without a size still gets a 1 by 1 rectangle, so the sprite is never empty.
  TextureRect = Rect{0, 0, w ? int(w) : 1, h ? int(h) : 1};
  mKeyLabel = std::string(1, r.trapKey);
  mDescription = mTrapName + "\nCost: " + std::to_string(r.creditCost) + "\nDescription: " + r.trapDescription;
  mNormal.SetTexture(kNormalFrame);
  mHighlight.SetTexture(kHighlightFrame);
  mCost = r.creditCost;
}

void TrapDropButton::Update(float) {
  IODrev* io = player::Io();
  if (!io || !ShouldSelect(io->IsMouseReleased(0), io->IsMouseReleased(2))) return;
  ArgumentCursor args = ArgumentBuffer::Acquire();
  args.PushString(mTrapName);
  if (Cog* owner = GetOwner()) owner->CallFunction("TrapSelect", args);
}

Color TrapDropButton::DrawColor(int credits) const { return mCost <= credits ? Color{1, 1, 1, 1} : Color{1, 0, 1, 1}; }

void TrapDropButton::Draw(GuiSystem* gui, Matrix4 m) {
  UpdateTransform(m, gui);
  if (!gui) return;
  DataController* data = player::Data();
  // Without a data controller the credits count as 0, so any trap with a positive cost is tinted.
  gui->GuiDrawing::SetColor(DrawColor(data ? data->GetCredits() : 0));
  gui->SetSpriteTransform(m, scrSize.x, scrSize.y, scrSize.z);
  // The order is the layering: frame, then icon, then key. The frame is cut with the icon's
  // TextureRect too.
  gui->BindTexture(mHovered ? mHighlight : mNormal);
  gui->DrawSprite(TextureRect, Align);
  gui->BindTexture(mIcon);
  gui->DrawSprite(TextureRect, Align);
  gui->SetFont(Font);
  gui->DrawCenteredText(GuiDrawing::ToGfxRect(KeyLabelRect()), mKeyLabel, true);
}

Rect TrapDropButton::KeyLabelRect() const {
  // A fixed pixel offset puts the key beside the next button on a small screen and over the
  // icon's middle on a large one: a share of the button keeps it in its lower right corner.
  Rect r = mScreenRect;
  // The rectangle is moved, not shrunk: a button 40 pixels wide shifts by 12 and stays 40 wide.
  const int dx = (r.right - r.left) * 3 / 10, dy = (r.bottom - r.top) * 3 / 10;
  r.left += dx;
  r.right += dx;
  r.top += dy;
  r.bottom += dy;
  return r;
}

std::string TrapDropButton::GetDescription(const std::string& name) { return name == Name ? mDescription : ""; }

}  // namespace DREV
