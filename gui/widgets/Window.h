#pragma once
// The container widget: a nine-slice framed panel whose children come from a list of widget
// files and from every widget file of a folder, and which passes drawing, input, updates and
// every named operation down its tree.
#include <memory>
#include <string>
#include <vector>

#include "graphics/render/TextureHandle.h"
#include "gui/Widget.h"

namespace DREV {

class Window : public Widget {
 public:
  const char* GetTypeName() const override { return "Window"; }
  void Serialize(Stream& stream) override;
  bool FindWidget(const std::string& name, Widget*& found) override;
  void SetActive(bool active) override { mActive = active; }
  void MouseMove(Cog* cog, int x, int y, bool buttonDown) override;
  void MouseUp(Cog* cog, int x, int y, bool buttonDown) override;
  bool MouseDown(Cog* cog, int x, int y, bool buttonDown) override;
  bool EditGrab(Cog* cog, int x, int y, bool buttonDown) override;
  void EditManipulate(int mode, int dx, int dy, bool flag) override;
  void QueryMouseOver(bool& over, int x, int y, std::string& name) override;
  void Update(float dt) override;
  void Init(GuiSystem* gui) override;
  void SaveChildren() override;
  void Draw(GuiSystem* gui, Matrix4 parent) override;
  void Message(const std::string& target, const std::string& message, const std::string& argument) override;
  void HandleMessage(const std::string& message, const std::string& argument) override;
  void SetGuiFloat(const std::string& name, float value) override;
  void SetColor(const std::string& name, const Color& color) override;
  std::string GetDescription(const std::string& name) override;
  void SetGuiText(const std::string& name, const std::string& text, int number) override;
  void SetGuiPosition(const std::string& name, const Vector3& position) override;
  void SetGuiSize(const std::string& name, const Vector3& size) override;
  void SetFrameAnimation(const std::string& name, const std::string& animation, float seconds) override;
  void SetWidgetAnimation(const std::string& target, const std::string& animation) override;
  void SetGuiRotation(const std::string& name, float rotation) override;
  virtual void Show() { mActive = true; }
  virtual void Hide() { mActive = false; }

  // Takes a child (tests and code that builds trees by hand).
  void AddChild(Widget* child) { mChildren.emplace_back(child); }
  size_t ChildCount() const { return mChildren.size(); }
  Widget* Child(size_t i) const { return mChildren[i].get(); }

  bool RenderWin = true;
  Color TexColor{1, 1, 1, 1};
  TextureHandle texture;
  bool FullImage = false;
  std::string FileFolder;
  std::vector<std::string> Files;

 private:
  void LoadChild(const std::string& file);

  std::vector<std::unique_ptr<Widget>> mChildren;
};

}  // namespace DREV
