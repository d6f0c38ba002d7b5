/*
 * Turns a widget file into a live tree on a cog and passes outside calls on to it. LoadWidget
 * reads the type, makes a widget of that kind and fills it; OnAttach keeps it as the root, runs
 * the script, registers with the GUI system and then starts the root. From then on mouse, update
 * and name-addressed calls enter the tree through the root, which may be null and is tested each
 * time. IsActive is the wanted state and gates drawing, while mShown follows the fade and gates
 * the mouse.
 */
#include "gui/WidgetComp.h"

#include <functional>
#include <map>

#include "DREV/base/Assert.h"
#include "DREV/base/Files.h"
#include "DREV/cog/Archetype.h"
#include "DREV/cog/BoundComponentMethod.h"
#include "DREV/cog/Cog.h"
#include "DREV/console/Console.h"
#include "DREV/script/ScriptSystem.h"
#include "DREV/stream/Serialization.h"
#include "DREV/stream/XMLLoader.h"
#include "DREV/stream/XMLReader.h"
#include "DREV/stream/XMLWriter.h"
#include "gui/GuiSystem.h"
#include "gui/Widget.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/ComboBox.h"
#include "gui/widgets/GuiModel.h"
#include "gui/widgets/ImageBox.h"
#include "gui/widgets/MapImageBox.h"
#include "gui/widgets/Slider.h"
#include "gui/widgets/TextBox.h"
#include "gui/widgets/ToolBase.h"
#include "gui/widgets/Window.h"

namespace DREV {

namespace {

constexpr int kWidgetCode = 1;

// Gives each kind's constructor the same function pointer type, so that one table can hold them.
template <class T>
Widget* Make() {
  return new T();
}

// The kinds by type name, in the order they are compared.
const std::pair<const char*, Widget* (*)()> kKinds[] = {
    {"Button", &Make<Button>},     {"IconButton", &Make<IconButton>},   {"ImageBox", &Make<ImageBox>},
    {"TextBox", &Make<TextBox>},   {"CheckBox", &Make<CheckBox>},       {"ProgressBar", &Make<ProgressBar>},
    {"Slider", &Make<Slider>},     {"ComboBox", &Make<ComboBox>},       {"Window", &Make<Window>},
    {"ToolBar", &Make<ToolBar>},   {"ToolBox", &Make<ToolBox>},         {"ToolBubble", &Make<ToolBubble>},
    {"GuiModel", &Make<GuiModel>}, {"MapImageBox", &Make<MapImageBox>}, {"HealthBar", &Make<HealthBar>},
};

// Execution goes on after the report, with a debugger break only when ReportAssert returns true,
// so callers must still return by themselves.
void Report(const char* expression, int line, const std::string& message) {
  if (ReportAssert(expression, "WidgetComp", line, message)) DebugBreak();
}

}  // namespace

// The map is built at the first call, so a kind may be registered even while other files' static
// objects are being constructed.
std::map<std::string, Widget* (*)()>& ExtraWidgetKinds() {
  static std::map<std::string, Widget* (*)()> kinds;
  return kinds;
}

// The built-in table is searched first, so a registered kind that reuses a built-in name is never
// reached. The caller owns the new widget.
Widget* WidgetComp::CreateWidget(const std::string& type) {
  for (const auto& [name, make] : kKinds)
    if (type == name) return make();
  auto extra = ExtraWidgetKinds().find(type);
  return extra != ExtraWidgetKinds().end() ? extra->second() : nullptr;
}

void WidgetComp::RegisterKind(const std::string& type, Widget* (*make)()) { ExtraWidgetKinds()[type] = make; }

Widget* WidgetComp::LoadWidget(const std::string& file, Cog* owner) {
  if (!Exists(file)) {
    Report("DREV::Exists( file )", 57, "Widget File Not Found: " + file);
    return nullptr;
  }
  XMLReader reader;
  std::string type;
  if (reader.Open(file)) {
    // The declaration, the stream root, then the widget element.
    for (int i = 0; i < 3 && reader.ReadNext(); ++i) {
      // Text between elements, such as line breaks, is stepped over so that it does not use up one
      // of the three tries.
      while (reader.Kind() == XMLReader::TOKEN_TEXT && reader.ReadNext()) {}
      if (reader.ElementName() == "widget") {
        type = reader.GetAttribute("type");
        break;
      }
    }
  }
  reader.Close();
  Widget* w = CreateWidget(type);
  if (!w) {
    Report("W != 0", 101, "Wacky Widget Failure: " + file);
    return nullptr;
  }
  // Set before the fields are read, so the owner is already known while Serialize runs.
  w->SetOwner(owner);
  if (!LoadWidgetFile(w, file)) {
    // A file that broke off or holds the wrong fields gives no half-read widget.
    Console::Instance().Log("Widget File Not Loaded: " + file, LOG_ERROR);
    delete w;
    return nullptr;
  }
  w->SetSourceFile(file);
  return w;
}

// Validity is tested twice: first for a file that did not open, then for trouble met while
// reading. In the second case the widget may already be partly filled, which is why LoadWidget
// deletes it on false. The widget must not be null.
bool WidgetComp::LoadWidgetFile(Widget* widget, const std::string& file) {
  XMLLoader loader(file);
  if (!loader.IsValid()) return false;
  if (loader.StartElement("widget", nullptr, false, kWidgetCode, widget)) {
    widget->Serialize(loader);
    loader.EndElement("widget", false);
  } else {
    return false;
  }
  const bool ok = loader.IsValid();
  loader.Close();
  return ok;
}

bool WidgetComp::SaveWidgetFile(Widget* widget, const std::string& file) {
  if (!widget || file.empty()) return false;
  XMLWriter writer(file);
  if (!writer.IsValid()) {
    Console::Instance().Log("Widget File Not Written: " + file, LOG_ERROR);
    return false;
  }
  // The Serialize that LoadWidgetFile calls runs here with a writer, so one list of fields serves
  // both directions.
  if (writer.StartElement("widget", nullptr, false, kWidgetCode, widget)) {
    widget->Serialize(writer);
    writer.EndElement("widget", false);
  }
  writer.Close();
  return true;
}

// Unregistering comes first, so the GUI system has let go of the component before its tree is
// deleted. After ForgetGui there is nothing to leave.
WidgetComp::~WidgetComp() {
  if (mGui) mGui->UnregisterWidgetComp(this);
  delete mRoot;
}

void WidgetComp::Serialize(Stream& s) {
  Component::Serialize(s);
  SerializeLeaf(s, "zOrder", zOrder);
  SerializeTextLeaf(s, "file", 1, "ScriptFile", ScriptFile);
  // The spelling "WigetFile" is the name used in the stream, so correcting it here would leave the
  // field unread in files already saved.
  SerializeTextLeaf(s, "file", 1, "WigetFile", WigetFile);
  RequireText(s, "WigetFile", WigetFile);
  SerializeLeaf(s, "IsActive", IsActive);
  SerializeLeaf(s, "faderate", faderate);
}

// May run again: the tree is loaded and the component registered only if that has not happened
// yet, but the script and the root's Init run each time. Init comes last so that it receives the
// GUI system found just above.
void WidgetComp::OnAttach() {
  if (!mRoot && Exists(WigetFile)) mRoot = LoadWidget(WigetFile, mOwner);
  if (Exists(ScriptFile)) ScriptSystem::Instance().RunFile(ScriptFile);
  if (!mGui) {
    mGui = GuiSystem::Instance();
    if (mGui) mGui->RegisterWidgetComp(this);
  }
  if (mRoot) mRoot->Init(mGui);
}

// faderate is the change per unit of dt, so the default 0.1 takes about ten units from 0 to 1.
// Fading out keeps mShown true until the fade drops below 0. Coming back from hidden, it turns
// true only once the fade passes 1, so the mouse is ignored until then. The root is updated in
// either state, hidden or not.
void WidgetComp::UpdateFade(float dt) {
  const float f = dt * faderate;
  if (IsActive) {
    mFade += f;
    if (mFade > 1) {
      mFade = 1;
      mShown = true;
    }
  } else {
    mShown = true;
    mFade -= f;
    if (mFade < 0) {
      mFade = 0;
      mShown = false;
    }
  }
  if (mRoot) mRoot->Update(dt);
}

void WidgetComp::MouseMove(int x, int y, bool down) {
  if (mRoot && mShown) mRoot->MouseMove(mOwner, x, y, down);
}

void WidgetComp::MouseDown(int x, int y, bool down) {
  if (mRoot && mShown) mRoot->MouseDown(mOwner, x, y, down);
}

void WidgetComp::MouseUp(int x, int y, bool down) {
  if (mRoot && mShown) mRoot->MouseUp(mOwner, x, y, down);
}

void WidgetComp::Draw(GuiSystem* gui) {
  if (mRoot && IsActive) mRoot->Draw(gui, Matrix4{});
}

bool WidgetComp::FindWidget(const std::string& name, Widget*& found) {
  return mRoot ? mRoot->FindWidget(name, found) : false;
}

void WidgetComp::SetWidgetAnimation(std::string target, std::string animation) {
  if (mRoot) mRoot->SetWidgetAnimation(target, animation);
}

// Travels as an ordinary message, which the base HandleMessage ignores, so only a kind with its
// own handling changes its image.
void WidgetComp::SetImage(std::string name, std::string image) {
  if (mRoot) mRoot->Message(name, "setimage", image);
}

void WidgetComp::SaveWidgets() {
  if (!mRoot) return;
  mRoot->SaveChildren();
  SaveWidgetFile(mRoot, WigetFile);
}

// The previous name is stored first because CloseWindow clears mCurrentWindow. With "A" current,
// opening "B" with closeCurrent hides A and shows B, leaving A as previous; without it A stays
// shown but is still recorded as previous.
void WidgetComp::OpenWindow(std::string name, bool closeCurrent) {
  mPreviousWindow = mCurrentWindow;
  if (closeCurrent) CloseWindow(mCurrentWindow);
  mCurrentWindow = name;
  if (mRoot) mRoot->Message(name, "Show", "");
}

// The name must stay a copy: OpenWindow passes mCurrentWindow itself, and through a reference the
// clear below would empty the name before the Hide message is sent.
void WidgetComp::CloseWindow(std::string name) {
  if (name == mCurrentWindow) mCurrentWindow.clear();
  if (mRoot) mRoot->Message(name, "Hide", "");
}

void WidgetComp::Message(std::string target, std::string message, std::string argument) {
  if (mRoot) mRoot->Message(target, message, argument);
}

void WidgetComp::SetGuiText(std::string name, std::string text, int32_t number) {
  if (mRoot) mRoot->SetGuiText(name, text, number);
}

void WidgetComp::SetGuiPosition(std::string name, Vector3 position) {
  if (mRoot) mRoot->SetGuiPosition(name, position);
}

void WidgetComp::SetFrameAnimation(std::string name, std::string animation, float seconds) {
  if (mRoot) mRoot->SetFrameAnimation(name, animation, seconds);
}

void WidgetComp::SetGuiRotation(std::string name, float rotation) {
  if (mRoot) mRoot->SetGuiRotation(name, rotation);
}

void WidgetComp::SetGuiSize(std::string name, Vector3 size) {
  if (mRoot) mRoot->SetGuiSize(name, size);
}

void WidgetComp::SetColor(std::string name, Color color) {
  if (mRoot) mRoot->SetColor(name, color);
}

void WidgetComp::SetGuiFloat(std::string name, float value) {
  if (mRoot) mRoot->SetGuiFloat(name, value);
}

std::string WidgetComp::GetDescription(std::string name) { return mRoot ? mRoot->GetDescription(name) : std::string(); }

WidgetCompFactory& WidgetCompFactory::Instance() {
  static WidgetCompFactory f;
  return f;
}

// Callers find these functions by the strings given here, and the arguments follow the bound
// method's signature, so changing either affects them. SetWidgetAnimation and SetImage are not
// bound here.
void WidgetCompFactory::RegisterFunctions(Archetype& a) {
  const uint32_t id = COMP_WIDGETCOMP;
  a.AddFunction("SetActive", BindComponentMethod(id, &WidgetComp::SetActive));
  a.AddFunction("Activate", BindComponentMethod(id, &WidgetComp::Activate));
  a.AddFunction("SaveWidgets", BindComponentMethod(id, &WidgetComp::SaveWidgets));
  a.AddFunction("OpenWindow", BindComponentMethod(id, &WidgetComp::OpenWindow));
  a.AddFunction("CloseWindow", BindComponentMethod(id, &WidgetComp::CloseWindow));
  a.AddFunction("Message", BindComponentMethod(id, &WidgetComp::Message));
  a.AddFunction("SetGuiText", BindComponentMethod(id, &WidgetComp::SetGuiText));
  a.AddFunction("SetGuiPosition", BindComponentMethod(id, &WidgetComp::SetGuiPosition));
  a.AddFunction("SetFrameAnimation", BindComponentMethod(id, &WidgetComp::SetFrameAnimation));
  a.AddFunction("SetGuiRotation", BindComponentMethod(id, &WidgetComp::SetGuiRotation));
  a.AddFunction("SetGuiSize", BindComponentMethod(id, &WidgetComp::SetGuiSize));
  a.AddFunction("SetColor", BindComponentMethod(id, &WidgetComp::SetColor));
  a.AddFunction("SetGuiFloat", BindComponentMethod(id, &WidgetComp::SetGuiFloat));
  a.AddFunction("GetDescription", BindComponentMethod(id, &WidgetComp::GetDescription));
  a.AddFunction("GetCurrentWindow", BindComponentMethod(id, &WidgetComp::GetCurrentWindow));
}

}  // namespace DREV
