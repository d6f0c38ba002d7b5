#pragma once
// The base of every element of the 2-D interface: a name, a place and size in GUI units, an
// optional path animation, the screen rectangle it recomputes when drawn, the mouse state
// machine, edit-mode manipulation and the named operations through which the GUI system, the
// widget component and containers reach it.
#include <cstdint>
#include <string>

#include "DREV/math/Color.h"
#include "DREV/math/Matrix4.h"
#include "DREV/math/Rect.h"
#include "DREV/math/Vector3.h"
#include "DREV/stream/Serializable.h"

namespace DREV {

class Animation;
class AnimationSet;
class ArgumentCursor;
class Cog;
class GuiSystem;
class Stream;

// A point on the screen in pixels, or in fractions of the screen once converted.
struct GuiPoint {
  bool pixels = true;
  float x = 0, y = 0;
  void AddPixels(float dx, float dy, float screenW, float screenH);
  void ToFractions(float screenW, float screenH);
  void AddFractions(float dx, float dy, float screenW, float screenH);
};

// Moves every edge of a rectangle by n.
Rect GrowRect(const Rect& r, int n);
// Where a pixel point lies inside a rectangle, as fractions of its width and height.
Vector3 PointInRect(const Rect& r, float x, float y);
// A pixel rectangle from a position and a size (fractions scaled to the screen) by the align rule.
Rect RectFromPoints(const GuiPoint& position, const GuiPoint& size, int align, float screenW, float screenH);
// Lower-cases A-Z only.
std::string LowerCase(std::string text);
// A whole decimal integer (optional sign); false for anything else, value untouched.
bool ParseDecimal(const std::string& text, int32_t& value);

class Widget : public Serializable {
 public:
  Widget();
  ~Widget() override;
  Widget(const Widget&) = delete;
  Widget& operator=(const Widget&) = delete;

  // The kind's name as widget files write it.
  virtual const char* GetTypeName() const = 0;

  void Serialize(Stream& stream) override;
  virtual bool FindWidget(const std::string& name, Widget*& found);
  virtual void SetActive(bool active) { mActive = active; }
  virtual void OnClick(Cog* cog, int x, int y, bool buttonDown);
  virtual void OnEnter(Cog* cog, int x, int y, bool buttonDown);
  virtual void OnLeave(Cog* cog, int x, int y, bool buttonDown);
  virtual void OnHover(Cog* cog, int x, int y, bool buttonDown);
  virtual void OnPress(Cog* cog, int x, int y, bool buttonDown);
  virtual void OnPressOutside(Cog* cog, int x, int y, bool buttonDown);
  virtual void MouseMove(Cog* cog, int x, int y, bool buttonDown);
  virtual void MouseUp(Cog* cog, int x, int y, bool buttonDown);
  virtual bool MouseDown(Cog* cog, int x, int y, bool buttonDown);
  virtual bool EditGrab(Cog* cog, int x, int y, bool buttonDown);
  virtual void EditManipulate(int mode, int dx, int dy, bool flag);
  virtual void QueryMouseOver(bool& over, int x, int y, std::string& name);
  virtual void Update(float dt);
  virtual void Init(GuiSystem* gui);
  virtual void SaveChildren() {}
  virtual void Draw(GuiSystem* gui, Matrix4 parent) = 0;
  virtual void Message(const std::string& target, const std::string& message, const std::string& argument);
  virtual void HandleMessage(const std::string& message, const std::string& argument);
  virtual void SetGuiFloat(const std::string& name, float value);
  virtual void SetColor(const std::string& name, const Color& color);
  virtual std::string GetDescription(const std::string& name);
  virtual void SetGuiText(const std::string& name, const std::string& text, int number);
  virtual void SetGuiPosition(const std::string& name, const Vector3& position);
  virtual void SetGuiSize(const std::string& name, const Vector3& size);
  virtual void SetFrameAnimation(const std::string& name, const std::string& animation, float seconds);
  virtual void SetWidgetAnimation(const std::string& target, const std::string& animation);
  virtual void SetGuiRotation(const std::string& name, float rotation);
  virtual std::string QueryText(const std::string& name, const std::string& key);

  // Parent's world matrix in, this widget's out; recomputes the screen rectangle.
  void UpdateTransform(Matrix4& matrix, GuiSystem* gui);
  // A pixel distance on the screen in GUI units.
  static Vector3 PixelsToUnits(int dx, int dy);
  // Calls the cog's named function of that name (signature checked), else the script function.
  static void PostCommand(const std::string& command, Cog* cog, ArgumentCursor& args);
  // The same with an empty buffer.
  static void PostCommandNoArgs(const std::string& command, Cog* cog);

  // Whether a point lies in the screen rectangle; never for a widget not drawn yet.
  bool Contains(int x, int y) const;

  bool IsActive() const { return mActive; }
  bool IsHovered() const { return mHovered; }
  bool IsPressed() const { return mPressed; }
  bool IsGrabbed() const { return mGrabbed; }
  bool HasBeenDrawn() const { return mDrawn; }
  const Rect& GetScreenRect() const { return mScreenRect; }
  void SetScreenRect(const Rect& r) { mScreenRect = r; }
  const std::string& GetSourceFile() const { return mSourceFile; }
  void SetSourceFile(const std::string& file) { mSourceFile = file; }
  // The owner cog is held by ID and looked up at each use.
  void SetOwner(Cog* cog);
  Cog* GetOwner() const;
  uint32_t GetOwnerID() const { return mOwnerID; }
  Animation* GetCurrentAnimation() const { return mCurrentAnimation; }
  float GetAnimationTime() const { return mAnimationTime; }
  AnimationSet* GetAnimationSet() const { return mAnimationSet; }

  std::string Name = "Default";
  std::string ToolTipDescription;
  int32_t Align = 0;
  Vector3 scrSize{0, 0, 0};
  Vector3 scrPosition{0, 0, 0};
  float Rotation = 0;
  std::string AnimationFile;
  int32_t PathIndex = -1;
  int32_t DrawOrder = 0;
  Rect TextureRect;

 protected:
  // Writes the "type" attribute as an XML-only text (the tool widgets keep theirs in a field).
  virtual void SerializeType(Stream& stream);
  // The base path-animation step on the game clock.
  void AdvanceAnimation();
  // Makes every animation of the set named so current (the last one wins).
  void SwitchAnimation(const std::string& animation);

  bool mActive = true;
  Rect mScreenRect;
  bool mDrawn = false;
  bool mHovered = false;
  bool mPressed = false;
  bool mGrabbed = false;
  AnimationSet* mAnimationSet = nullptr;
  Animation* mCurrentAnimation = nullptr;
  float mAnimationTime = 0;
  uint32_t mKeyCursor = 0;
  std::string mSourceFile;
  uint32_t mOwnerID = 0;
};

}  // namespace DREV
