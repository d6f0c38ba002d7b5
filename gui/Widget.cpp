/*
 * Gives interface elements their shared behaviour: reading and writing fields, tracking the mouse,
 * playing a path animation and answering calls addressed by name. UpdateTransform turns the
 * position and rotation, or the current animation's path, into a matrix and has the GUI system
 * compute the screen rectangle from it. Contains tests the mouse against that rectangle, so a
 * widget takes no hits before its first transform with a GUI system. The grabbed widget is state
 * shared through the GUI system: EditGrab claims it, MouseUp and the destructor give it up.
 */
#include "gui/Widget.h"

#include <charconv>
#include <cmath>

#include "DREV/base/Files.h"
#include "DREV/call/ArgumentBuffer.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogManager.h"
#include "DREV/math/Quat.h"
#include "DREV/script/ScriptSystem.h"
#include "DREV/stream/Serialization.h"
#include "DREV/stream/Stream.h"
#include "graphics/GraphicsDrev.h"
#include "graphics/model/Animation.h"
#include "graphics/model/AnimationSet.h"
#include "gui/GuiSystem.h"

namespace DREV {

// Adds in the point's own unit. For a point in fractions the distance is divided by the screen
// size, so 512 pixels on a 1024-wide screen add 0.5; an empty screen leaves such a point
// unchanged.
void GuiPoint::AddPixels(float dx, float dy, float w, float h) {
  if (pixels) {
    x += dx;
    y += dy;
  } else if (w > 0 && h > 0) {
    x += dx / w;
    y += dy / h;
  }
}

void GuiPoint::ToFractions(float w, float h) {
  if (!pixels || w <= 0 || h <= 0) return;
  x /= w;
  y /= h;
  pixels = false;
}

void GuiPoint::AddFractions(float dx, float dy, float w, float h) {
  ToFractions(w, h);
  x += dx;
  y += dy;
}

Rect GrowRect(const Rect& r, int n) { return Rect{r.left + n, r.top + n, r.right + n, r.bottom + n}; }

Vector3 PointInRect(const Rect& r, float x, float y) {
  const float w = float(r.right - r.left), h = float(r.bottom - r.top);
  return Vector3{w != 0 ? (x - float(r.left)) / w : 0.0f, h != 0 ? (y - float(r.top)) / h : 0.0f, 0};
}

// Position and size are converted separately, each by its own flag. Align 0 takes the position as
// the centre, any other value as the top left corner. Halves are cut to whole pixels: a width of 5
// centred at 10 runs from 8 to 12.
Rect RectFromPoints(const GuiPoint& p, const GuiPoint& s, int align, float w, float h) {
  const int px = int(p.pixels ? p.x : p.x * w), py = int(p.pixels ? p.y : p.y * h);
  const int sw = int(s.pixels ? s.x : s.x * w), sh = int(s.pixels ? s.y : s.y * h);
  if (align == 0) return Rect{px - sw / 2, py - sh / 2, px + sw / 2, py + sh / 2};
  return Rect{px, py, px + sw, py + sh};
}

std::string LowerCase(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return text;
}

bool ParseDecimal(const std::string& text, int32_t& value) {
  int32_t v = 0;
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  if (begin != end && *begin == '+') ++begin;
  auto [p, ec] = std::from_chars(begin, end, v);
  // Parsing goes into v, so a failure leaves the caller's value alone: "12a" stops p at the a, and
  // a number too large for 32 bits sets ec.
  if (ec != std::errc() || p != end || begin == end) return false;
  value = v;
  return true;
}

Widget::Widget() = default;

// The GUI system holds the grabbed widget as a plain pointer, so it is cleared here before it can
// dangle. The animation set gives back the one reference Init took.
Widget::~Widget() {
  if (GuiSystem* gui = GuiSystem::Instance())
    if (gui->GetGrabbedWidget() == this) gui->SetGrabbedWidget(nullptr);
  if (mAnimationSet) mAnimationSet->Release();
}

void Widget::SerializeType(Stream& s) { s.AttributeText("type", GetTypeName()); }

void Widget::Serialize(Stream& s) {
  SerializeType(s);
  SerializeLeaf(s, "Name", Name);
  SerializeLeaf(s, "ToolTipDescription", ToolTipDescription);
  SerializeEnumInt(s, "Align", "Alignment", Align);
  SerializeField(s, "scrSize", scrSize);
  SerializeField(s, "scrPosition", scrPosition);
  SerializeLeaf(s, "Rotation", Rotation);
  SerializeTextLeaf(s, "file", 1, "AnimationFile", AnimationFile);
  SerializeLeaf(s, "PathIndex", PathIndex);
  SerializeLeaf(s, "DrawOrder", DrawOrder);
}

bool Widget::FindWidget(const std::string& name, Widget*& found) {
  if (name != Name) return false;
  found = this;
  return true;
}

void Widget::OnClick(Cog*, int, int, bool) {}
void Widget::OnEnter(Cog*, int, int, bool) {}
void Widget::OnLeave(Cog*, int, int, bool) {}
void Widget::OnHover(Cog*, int, int, bool) {}
void Widget::OnPress(Cog*, int, int, bool) {}
void Widget::OnPressOutside(Cog*, int, int, bool) {}

// The right and bottom edges are outside: left 10 and right 20 take 10 to 19, so two widgets side
// by side never share a pixel.
bool Widget::Contains(int x, int y) const {
  return mDrawn && mScreenRect.left <= x && x < mScreenRect.right && mScreenRect.top <= y && y < mScreenRect.bottom;
}

void Widget::MouseMove(Cog* cog, int x, int y, bool down) {
  const bool inside = Contains(x, y);
  if (inside && mHovered) {
    OnHover(cog, x, y, down);
  } else if (inside) {
    mHovered = true;
    OnEnter(cog, x, y, down);
  } else if (mHovered) {
    mHovered = false;
    OnLeave(cog, x, y, down);
  }
}

// The point is not tested here, so a press that began inside gives its click even when the button
// is let go elsewhere. mPressed is cleared first, so OnClick already sees the widget as released.
void Widget::MouseUp(Cog* cog, int x, int y, bool down) {
  if (mPressed) {
    mPressed = false;
    OnClick(cog, x, y, down);
  }
  mGrabbed = false;
  if (GuiSystem* gui = GuiSystem::Instance()) gui->SetGrabbedWidget(nullptr);
}

bool Widget::MouseDown(Cog* cog, int x, int y, bool down) {
  if (Contains(x, y)) {
    mPressed = true;
    OnPress(cog, x, y, down);
    return true;
  }
  OnPressOutside(cog, x, y, down);
  return false;
}

// The result says whether the point was inside, not whether the grab was won: an inactive widget,
// or one under another's grab, still returns true.
bool Widget::EditGrab(Cog*, int x, int y, bool) {
  const bool inside = Contains(x, y);
  GuiSystem* gui = GuiSystem::Instance();
  if (inside && mActive && gui && !gui->GetGrabbedWidget()) {
    mGrabbed = true;
    gui->SetGrabbedWidget(this);
  }
  return inside;
}

void Widget::EditManipulate(int mode, int dx, int dy, bool) {
  if (!mGrabbed) return;
  switch (mode) {
    case 1: scrPosition = scrPosition + PixelsToUnits(dx, dy); break;
    case 2: scrSize = scrSize + PixelsToUnits(dx, dy); break;
    case 3:
      TextureRect.left += dx;
      TextureRect.top += dy;
      break;
    case 4:
      TextureRect.right += dx;
      TextureRect.bottom += dy;
      break;
    case 5: Align = Align + 1 > 1 ? 0 : Align + 1; break;
    default: break;
  }
}

// Writes only on a hit, so the caller must clear over beforehand, and a later hit replaces an
// earlier name.
void Widget::QueryMouseOver(bool& over, int x, int y, std::string& name) {
  if (!Contains(x, y)) return;
  over = true;
  name = Name;
}

// Time comes from the GUI system's game clock, not from the dt given to Update, and stands still
// without a GUI system. An animation plays once: when the time passes Length it is dropped, and
// UpdateTransform goes back to scrPosition and Rotation.
void Widget::AdvanceAnimation() {
  if (!mCurrentAnimation) return;
  GuiSystem* gui = GuiSystem::Instance();
  mAnimationTime += gui ? gui->GetTimes().gameDelta : 0.0f;
  if (mAnimationTime > mCurrentAnimation->Length) {
    mCurrentAnimation = nullptr;
    mAnimationTime = 0;
    mKeyCursor = 0;
  }
}

void Widget::Update(float) { AdvanceAnimation(); }

void Widget::Init(GuiSystem*) {
  if (AnimationFile.empty() || !Exists(AnimationFile)) return;
  GraphicsDrev* g = GraphicsDrev::Instance();
  if (!g) return;
  // A set kept from an earlier start is let go, so a restarted widget holds one reference.
  if (mAnimationSet) mAnimationSet->Release();
  // SwitchAnimation takes this pointer from the set just released, so it must not be kept past
  // that set.
  mCurrentAnimation = nullptr;
  mAnimationSet = g->GetAnimations().Get(AnimationFile);
}

void Widget::Message(const std::string& target, const std::string& message, const std::string& argument) {
  if (target == Name) HandleMessage(message, argument);
}

// Case is ignored, so the "Show" and "Hide" that WidgetComp sends for windows match the lower-case
// words here. Other messages do nothing.
void Widget::HandleMessage(const std::string& message, const std::string&) {
  const std::string m = LowerCase(message);
  if (m == "activate" || m == "show")
    SetActive(true);
  else if (m == "disable" || m == "hide" || m == "deactivate")
    SetActive(false);
}

void Widget::SetGuiFloat(const std::string&, float) {}
void Widget::SetColor(const std::string&, const Color&) {}

std::string Widget::GetDescription(const std::string& name) {
  return name == Name ? ToolTipDescription : std::string();
}

void Widget::SetGuiText(const std::string&, const std::string&, int) {}

void Widget::SetGuiPosition(const std::string& name, const Vector3& position) {
  if (name == Name) scrPosition = position;
}

void Widget::SetGuiSize(const std::string& name, const Vector3& size) {
  if (name == Name) scrSize = size;
}

void Widget::SetFrameAnimation(const std::string&, const std::string&, float) {}

void Widget::SwitchAnimation(const std::string& animation) {
  if (!mAnimationSet) return;
  // A name the set does not hold leaves the running animation and its time as they were.
  for (Animation* a : mAnimationSet->Animations) {
    if (a && a->Name == animation) {
      mCurrentAnimation = a;
      mAnimationTime = 0;
      mKeyCursor = 0;
    }
  }
}

void Widget::SetWidgetAnimation(const std::string& target, const std::string& animation) {
  if (PathIndex == -1) return;
  if (!target.empty() && target != Name) return;
  SwitchAnimation(animation);
}

void Widget::SetGuiRotation(const std::string& name, float rotation) {
  if (name == Name) Rotation = rotation;
}

std::string Widget::QueryText(const std::string&, const std::string&) { return {}; }

void Widget::UpdateTransform(Matrix4& matrix, GuiSystem* gui) {
  Matrix4 local;
  // The path replaces scrPosition and Rotation rather than adding to them; a PathIndex of -1 means
  // the widget follows no path.
  if (mCurrentAnimation && PathIndex != -1) {
    local = mCurrentAnimation->GetPathTransform(uint32_t(PathIndex), mAnimationTime, mKeyCursor);
  } else {
    Quat q;
    // A turn about z as a unit quaternion, which takes half the angle: a Rotation of pi radians
    // gives w 0 and z 1.
    q.w = std::cos(Rotation / 2);
    q.x = q.y = 0;
    q.z = std::sin(Rotation / 2);
    local = Matrix4::FromRotationTranslation(scrPosition, q);
  }
  matrix = local * matrix;
  if (gui) {
    gui->ComputeScreenRect(mScreenRect, matrix, Align, scrSize);
    mDrawn = true;
  }
}

// The whole screen is 2 units wide and 1.5 high, with y running the other way from pixels. On 800
// by 600, dx 400 gives 1.0 and dy 300 gives -0.75. Without a GUI system or a screen size the
// distance is zero.
Vector3 Widget::PixelsToUnits(int dx, int dy) {
  GuiSystem* gui = GuiSystem::Instance();
  const float w = gui ? gui->GuiDrawing::GetScreenWidth() : 0, h = gui ? gui->GuiDrawing::GetScreenHeight() : 0;
  if (w <= 0 || h <= 0) return Vector3{0, 0, 0};
  return Vector3{float(dx) / w * 2.0f, float(dy) / h * -1.5f, 0};
}

// A function on the cog hides a script function of the same name, so only one of the two is
// called.
void Widget::PostCommand(const std::string& command, Cog* cog, ArgumentCursor& args) {
  if (cog && cog->FindFunction(command)) {
    // The cog's own call compares the packed values with the function's signature.
    cog->CallFunction(command, args);
    return;
  }
  ScriptSystem::Instance().CallFunction(command, args);
}

void Widget::PostCommandNoArgs(const std::string& command, Cog* cog) {
  ArgumentCursor args = ArgumentBuffer::Acquire();
  PostCommand(command, cog, args);
}

void Widget::SetOwner(Cog* cog) { mOwnerID = cog ? cog->GetID() : 0; }

Cog* Widget::GetOwner() const { return mOwnerID ? CogManager::Instance().AccessCog(mOwnerID) : nullptr; }

}  // namespace DREV
