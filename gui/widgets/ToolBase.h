#pragma once
// Containers whose children game code hands over at run time: a ToolBar lines them up in one
// row, a ToolBox in a grid of rows, a ToolBubble pops them out on a ring around its centre.
#include <memory>
#include <string>
#include <vector>

#include "graphics/render/TextureHandle.h"
#include "gui/Widget.h"

namespace DREV {

class ToolBase : public Widget {
 public:
  ~ToolBase() override;
  void Serialize(Stream& stream) override;
  bool FindWidget(const std::string& name, Widget*& found) override;
  void MouseMove(Cog* cog, int x, int y, bool down) override;
  void MouseUp(Cog* cog, int x, int y, bool down) override;
  bool MouseDown(Cog* cog, int x, int y, bool down) override;
  bool EditGrab(Cog* cog, int x, int y, bool down) override;
  void EditManipulate(int mode, int dx, int dy, bool flag) override;
  void QueryMouseOver(bool& over, int x, int y, std::string& name) override;
  void Update(float dt) override;
  void Init(GuiSystem* gui) override;
  void Message(const std::string& target, const std::string& message, const std::string& argument) override;
  void HandleMessage(const std::string& message, const std::string& argument) override;
  std::string GetDescription(const std::string& name) override;
  // The size of one child slot; stored as well.
  virtual Vector3 CellSize() = 0;
  virtual void Show() { SetActive(true); }
  virtual void Hide() { SetActive(false); }

  // Takes the child and sizes it to its slot.
  void AddWidget(Widget* child);
  // Drops every child. Safe from a child's own callback: the children are deleted only once no
  // call into them can still be running.
  void ClearWidgets();
  size_t ChildCount() const { return mChildren.size(); }
  Widget* Child(size_t i) const { return mChildren[i].get(); }
  const Vector3& GetSlot() const { return mSlot; }

  bool RenderBackground = true;
  TextureHandle texture;
  bool AutoExpand = true;
  int32_t NumWidgetX = 10;
  int32_t NumWidgetY = 10;
  float BorderScale = 0;

 protected:
  void SerializeType(Stream& stream) override;
  // A count of 0 lays the children out as if it were 1.
  static float Count(int32_t n) { return n > 0 ? float(n) : 1.0f; }
  // Draws the active children, each at the parent matrix place(i) gives.
  template <class Place>
  void DrawChildren(GuiSystem* gui, Place place);
  void DeleteDiscarded();

  std::string mType;
  std::vector<std::unique_ptr<Widget>> mChildren;
  std::vector<std::unique_ptr<Widget>> mDiscarded;
  Vector3 mSlot{0.1f, 0.1f, 1};
  unsigned mGeneration = 0;
};

class ToolBar : public ToolBase {
 public:
  ToolBar();
  const char* GetTypeName() const override { return "ToolBar"; }
  Vector3 CellSize() override;
  void Draw(GuiSystem* gui, Matrix4 parent) override;
};

class ToolBox : public ToolBase {
 public:
  ToolBox();
  const char* GetTypeName() const override { return "ToolBox"; }
  Vector3 CellSize() override;
  void Draw(GuiSystem* gui, Matrix4 parent) override;
};

class ToolBubble : public ToolBase {
 public:
  ToolBubble();
  const char* GetTypeName() const override { return "ToolBubble"; }
  Vector3 CellSize() override;
  void Draw(GuiSystem* gui, Matrix4 parent) override;
  void Hide() override;
  float GetProgress() const { return mProgress; }

 private:
  float mProgress = 0;
};

}  // namespace DREV
