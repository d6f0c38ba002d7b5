#pragma once
// The component that puts a piece of interface on a cog: it loads the root widget of its widget
// file when attached, runs its optional script, registers with the GUI system, fades its tree
// in and out, and offers the named functions that open and close windows and address widgets
// by name. The widget-file loader lives here too.
#include <cstdint>
#include <string>

#include "DREV/cog/CompID.h"
#include "DREV/cog/Component.h"
#include "DREV/cog/ComponentFactory.h"
#include "DREV/math/Color.h"
#include "DREV/math/Vector3.h"

namespace DREV {

class GuiSystem;
class Widget;

class WidgetComp : public Component {
 public:
  WidgetComp() = default;
  // Leaves the GUI system and deletes the tree.
  ~WidgetComp() override;
  WidgetComp(const WidgetComp&) = delete;
  WidgetComp& operator=(const WidgetComp&) = delete;

  void Serialize(Stream& stream) override;
  void OnAttach() override;
  std::string GetTypeName() const override { return "WidgetComp"; }
  int GetCompID() const override { return COMP_WIDGETCOMP; }

  // A new widget of the kind the file names, read from it; null (reported by name) for a
  // missing or unreadable file or an unknown kind. Init is left to the caller.
  static Widget* LoadWidget(const std::string& file, Cog* owner);
  // Reads an existing widget from a widget file; false when the file did not read cleanly.
  static bool LoadWidgetFile(Widget* widget, const std::string& file);
  static bool SaveWidgetFile(Widget* widget, const std::string& file);
  // The widget of a kind's type name, or null for a name no kind has (compared exactly).
  static Widget* CreateWidget(const std::string& type);
  // Adds a kind defined above this module (the game's), found after the built-in ones.
  static void RegisterKind(const std::string& type, Widget* (*make)());

  // The GUI system's frame calls.
  void UpdateFade(float dt);
  void MouseMove(int x, int y, bool down);
  void MouseDown(int x, int y, bool down);
  void MouseUp(int x, int y, bool down);
  void Draw(GuiSystem* gui);
  Widget* GetRoot() const { return mRoot; }
  int GetZOrder() const { return zOrder; }
  bool IsShown() const { return mShown; }
  float GetFade() const { return mFade; }
  const std::string& GetWidgetFile() const { return WigetFile; }
  // The GUI system went away before the component.
  void ForgetGui() { mGui = nullptr; }

  // Game code and the named functions.
  bool FindWidget(const std::string& name, Widget*& found);
  void SetWidgetAnimation(std::string target, std::string animation);
  void SetImage(std::string name, std::string image);
  void SetActive(bool active) { IsActive = active; }
  void Activate() { IsActive = !IsActive; }
  void SaveWidgets();
  void OpenWindow(std::string name, bool closeCurrent);
  void CloseWindow(std::string name);
  void Message(std::string target, std::string message, std::string argument);
  void SetGuiText(std::string name, std::string text, int32_t number);
  void SetGuiPosition(std::string name, Vector3 position);
  void SetFrameAnimation(std::string name, std::string animation, float seconds);
  void SetGuiRotation(std::string name, float rotation);
  void SetGuiSize(std::string name, Vector3 size);
  void SetColor(std::string name, Color color);
  void SetGuiFloat(std::string name, float value);
  std::string GetDescription(std::string name);
  std::string GetCurrentWindow() { return mCurrentWindow; }
  const std::string& GetPreviousWindow() const { return mPreviousWindow; }

  int32_t zOrder = 0;
  std::string ScriptFile;
  std::string WigetFile;
  bool IsActive = true;
  float faderate = 0.1f;

 private:
  bool mShown = true;
  float mFade = 0;
  Widget* mRoot = nullptr;
  GuiSystem* mGui = nullptr;
  std::string mPreviousWindow;
  std::string mCurrentWindow;
};

class WidgetCompFactory : public TypedComponentFactory<WidgetComp> {
 public:
  // SetActive, Activate, SaveWidgets, OpenWindow, CloseWindow, Message, SetGuiText,
  // SetGuiPosition, SetFrameAnimation, SetGuiRotation, SetGuiSize, SetColor, SetGuiFloat,
  // GetDescription, GetCurrentWindow.
  void RegisterFunctions(Archetype& archetype) override;
  static WidgetCompFactory& Instance();
};

}  // namespace DREV
