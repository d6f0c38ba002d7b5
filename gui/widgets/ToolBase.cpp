/*
 * Owns child widgets, passes input, updates and messages on to them, and places them in slots
 * computed from its own size. CellSize derives the slot from scrSize and the widget counts or a
 * fixed share, and Draw turns each child's index into a parent matrix. AddWidget and ClearWidgets
 * raise mGeneration, which the mouse and message walks compare to notice a changed list. Cleared
 * children wait in mDiscarded until the next Update.
 */
#include "gui/widgets/ToolBase.h"

#include <cmath>

#include "DREV/stream/Serialization.h"
#include "DREV/stream/Stream.h"
#include "gui/GuiSystem.h"

namespace DREV {

namespace {
void Move(Matrix4& m, float alongX, float alongY) {
  for (int k = 0; k < 3; ++k) m.m[3][k] += alongX * m.m[0][k] + alongY * m.m[1][k];
}
constexpr float kPi = 3.14159265358979f;
}  // namespace

ToolBase::~ToolBase() = default;

void ToolBase::SerializeType(Stream& s) {
  // Writing refreshes the type from the class itself, whatever name was read earlier.
  if (s.IsWriting()) mType = GetTypeName();
  s.AttributeString("type", mType);
}

void ToolBase::Serialize(Stream& s) {
  Widget::Serialize(s);
  SerializeField(s, "TextureRect", TextureRect);
  SerializeLeaf(s, "RenderBackground", RenderBackground);
  texture.Serialize(s, "texture");
  SerializeLeaf(s, "AutoExpand", AutoExpand);
  SerializeLeaf(s, "NumWidgetX", NumWidgetX, ValueRange{1, 64});
  SerializeLeaf(s, "NumWidgetY", NumWidgetY, ValueRange{1, 64});
  SerializeLeaf(s, "BorderScale", BorderScale);
}

// Ownership passes to this container, and null is ignored. The slot and BorderScale are read now,
// so set them first: a slot 0.05 wide at scale 0.8 makes the child 0.04 wide.
void ToolBase::AddWidget(Widget* child) {
  if (!child) return;
  const Vector3 c = CellSize();
  child->scrSize = Vector3{BorderScale * c.x, BorderScale * c.y, BorderScale * c.z};
  mChildren.emplace_back(child);
  ++mGeneration;
}

void ToolBase::ClearWidgets() {
  // Moving the pointers keeps the objects alive for a callback still running in one of them.
  for (auto& c : mChildren) mDiscarded.push_back(std::move(c));
  mChildren.clear();
  ++mGeneration;
}

void ToolBase::DeleteDiscarded() { mDiscarded.clear(); }

bool ToolBase::FindWidget(const std::string& name, Widget*& found) {
  if (Widget::FindWidget(name, found)) return true;
  for (auto& c : mChildren)
    if (c->FindWidget(name, found)) return true;
  return false;
}

// The walks stop when a child's callback changed the list under them.
void ToolBase::MouseMove(Cog* cog, int x, int y, bool down) {
  if (!mActive) return;
  // If child 1 cleared the list and added three others, the walk would otherwise go on at index 2
  // of the new list.
  const unsigned g = mGeneration;
  for (size_t i = 0; i < mChildren.size() && g == mGeneration; ++i)
    if (mChildren[i]->IsActive()) mChildren[i]->MouseMove(cog, x, y, down);
}

void ToolBase::MouseUp(Cog* cog, int x, int y, bool down) {
  if (!mActive) return;
  const unsigned g = mGeneration;
  for (size_t i = 0; i < mChildren.size() && g == mGeneration; ++i)
    if (mChildren[i]->IsActive()) mChildren[i]->MouseUp(cog, x, y, down);
  // The grab ends even when the walk stopped early.
  mGrabbed = false;
}

// The first active child in list order that accepts the press ends the search.
bool ToolBase::MouseDown(Cog* cog, int x, int y, bool down) {
  if (!mActive) return false;
  const unsigned g = mGeneration;
  for (size_t i = 0; i < mChildren.size() && g == mGeneration; ++i)
    if (mChildren[i]->IsActive() && mChildren[i]->MouseDown(cog, x, y, down)) return true;
  return false;
}

// Every active child is told, but the result speaks only for this container's own rectangle.
bool ToolBase::EditGrab(Cog* cog, int x, int y, bool down) {
  if (!mActive) return false;
  const bool inside = Contains(x, y);
  if (inside) mGrabbed = true;
  for (auto& c : mChildren)
    if (c->IsActive()) c->EditGrab(cog, x, y, down);
  return inside;
}

void ToolBase::EditManipulate(int mode, int dx, int dy, bool flag) {
  Widget::EditManipulate(mode, dx, dy, flag);
  // Slots are taken after the base call, so a size it changed reaches the children.
  const Vector3 c = CellSize();
  for (auto& child : mChildren) child->scrSize = Vector3{BorderScale * c.x, BorderScale * c.y, BorderScale * c.z};
}

void ToolBase::QueryMouseOver(bool& over, int x, int y, std::string& name) {
  if (!mActive) return;
  Widget::QueryMouseOver(over, x, y, name);
  for (auto& c : mChildren) c->QueryMouseOver(over, x, y, name);
}

void ToolBase::Update(float dt) {
  // No call into a child is running now: what was cleared can go.
  DeleteDiscarded();
  // Discarded children are already gone by here, so a hidden container frees them too.
  if (!mActive) return;
  Widget::Update(dt);
  for (auto& c : mChildren)
    if (c->IsActive()) c->Update(dt);
}

void ToolBase::Init(GuiSystem* gui) {
  Widget::Init(gui);
  texture.Load();
  const bool has = texture.GetTexture() != nullptr;
  // The whole texture is used, replacing any rectangle read from the file; without a texture it is
  // 1 x 1.
  TextureRect = Rect{0, 0, has ? int32_t(texture.GetWidth()) : 1, has ? int32_t(texture.GetHeight()) : 1};
}

void ToolBase::Message(const std::string& target, const std::string& message, const std::string& argument) {
  if (target == Name) HandleMessage(message, argument);
  // The count is taken after the container's own handler, so children that handler adds are still
  // reached. Hidden children get messages too, or "show" could not bring them back.
  const unsigned g = mGeneration;
  for (size_t i = 0; i < mChildren.size() && g == mGeneration; ++i) mChildren[i]->Message(target, message, argument);
}

// Show and Hide are virtual, so hiding a ToolBubble by message also resets its ring.
void ToolBase::HandleMessage(const std::string& message, const std::string&) {
  const std::string m = LowerCase(message);
  if (m == "activate" || m == "show")
    Show();
  else if (m == "disable" || m == "hide" || m == "deactivate")
    Hide();
}

std::string ToolBase::GetDescription(const std::string& name) {
  if (name == Name) return ToolTipDescription;
  for (auto& c : mChildren) {
    std::string d = c->GetDescription(name);
    if (!d.empty()) return d;
  }
  return {};
}

// The index counts inactive children, so a hidden one leaves its slot empty instead of pulling the
// rest forward.
template <class Place>
void ToolBase::DrawChildren(GuiSystem* gui, Place place) {
  for (size_t i = 0; i < mChildren.size(); ++i) {
    const Matrix4 p = place(i);
    if (mChildren[i]->IsActive()) mChildren[i]->Draw(gui, p);
  }
}

ToolBar::ToolBar() {
  Align = 1;
  NumWidgetY = 1;
}

Vector3 ToolBar::CellSize() {
  return mSlot = Vector3{scrSize.x / Count(NumWidgetX), scrSize.y / Count(NumWidgetY), scrSize.z};
}

void ToolBar::Draw(GuiSystem* gui, Matrix4 m) {
  Align = 1;
  if (!mActive) return;
  UpdateTransform(m, gui);
  const Vector3 c = CellSize();
  if (RenderBackground && gui) {
    gui->BindTexture(texture);
    gui->DrawFrame(Align, m, scrSize, false);
  }
  Matrix4 p = m;
  // The start is half a child's width in, and steps are whole slots: with slots of 0.05 and scale
  // 0.8, children sit at 0.02, 0.07 and so on.
  Move(p, BorderScale * c.x / 2, -scrSize.y / 2);
  DrawChildren(gui, [&](size_t i) {
    Matrix4 at = p;
    Move(at, float(i) * c.x, 0);
    return at;
  });
}

ToolBox::ToolBox() { Align = 1; }

// The slot is as tall as the whole box, so each further row lies one box height lower.
Vector3 ToolBox::CellSize() { return mSlot = Vector3{scrSize.x / Count(NumWidgetX), scrSize.y, scrSize.z}; }

void ToolBox::Draw(GuiSystem* gui, Matrix4 m) {
  Align = 1;
  if (!mActive) return;
  UpdateTransform(m, gui);
  const Vector3 c = CellSize();
  if (RenderBackground && gui) {
    gui->GuiDrawing::SetColor(Color{1, 1, 1, 1});
    gui->BindTexture(texture);
    gui->SetSpriteTransform(m, scrSize.x, scrSize.y, scrSize.z);
    gui->DrawSprite(TextureRect, Align);
  }
  Matrix4 start = m;
  Move(start, c.x / 2, -c.y / 2);
  // Count never gives less than 1, so the remainder and division below are defined.
  const size_t perRow = size_t(Count(NumWidgetX));
  DrawChildren(gui, [&](size_t i) {
    Matrix4 at = start;
    // With 10 per row, index 12 goes to column 2 of row 1.
    Move(at, float(i % perRow) * c.x, -float(i / perRow) * c.y);
    return at;
  });
}

ToolBubble::ToolBubble() {
  Align = 0;
  NumWidgetY = 1;
}

Vector3 ToolBubble::CellSize() { return mSlot = Vector3{scrSize.x / 6, scrSize.y / 6, scrSize.z}; }

void ToolBubble::Hide() {
  ToolBase::Hide();
  // The next showing starts from the centre again.
  mProgress = 0;
}

void ToolBubble::Draw(GuiSystem* gui, Matrix4 m) {
  Align = 0;
  if (!mActive) return;
  UpdateTransform(m, gui);
  const Vector3 c = CellSize();
  if (RenderBackground && gui) {
    gui->GuiDrawing::SetColor(Color{1, 1, 1, 1});
    gui->BindTexture(texture);
    gui->SetSpriteTransform(m, scrSize.x, scrSize.y, scrSize.z);
    gui->DrawSprite(TextureRect, Align);
  }
  const float n = Count(NumWidgetX);
  DrawChildren(gui, [&](size_t i) {
    // The ring is divided by NumWidgetX, not by the children present: with 4, child 1 is a quarter
    // turn round and child 4 falls on child 0.
    const float a = 2 * kPi * float(i) / n;
    Matrix4 at = m;
    Move(at, 2 * c.x * mProgress * std::cos(a), 2 * c.y * mProgress * std::sin(a));
    return at;
  });
  GuiSystem* g = gui ? gui : GuiSystem::Instance();
  // Progress grows after drawing, so the first frame stacks the children at the centre. A
  // gameDelta of 0.025 adds 0.2, which puts them fully out after five draws.
  mProgress = std::fmin(1.0f, mProgress + 8.0f * (g ? g->GetTimes().gameDelta : 0.0f));
}

}  // namespace DREV
