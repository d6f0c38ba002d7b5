/*
 * Builds a tree of widgets by loading children from other widget files, then passes input,
 * drawing, saving and named changes down it. Init loads the children, initialises them and sorts
 * them by DrawOrder; that order decides drawing, and presses walk it backwards so the child drawn
 * last is asked first. Hiding a window stops its input, updates and drawing for the whole subtree,
 * but messages still pass. Nested Init calls share one list of files being loaded, which stops
 * endless inclusion.
 */
#include "gui/widgets/Window.h"

#include <algorithm>

#include "DREV/base/Files.h"
#include "DREV/console/Console.h"
#include "DREV/stream/Serialization.h"
#include "DREV/stream/Stream.h"
#include "gui/GuiSystem.h"
#include "gui/WidgetComp.h"
#include "platform/sys/PathResolver.h"

namespace DREV {

namespace {

// The widget files whose windows are loading their children now, resolved, so a file that
// would contain itself (directly or through its folders) is seen.
std::vector<std::string>& LoadingFiles() {
  // One list serves all windows, because a cycle can run through several of them.
  static std::vector<std::string> files;
  return files;
}

// Resolving and lower-casing make different spellings of one path compare equal.
std::string Key(const std::string& file) { return LowerCase(plat::ResolvePath(file)); }

}  // namespace

void Window::Serialize(Stream& s) {
  Widget::Serialize(s);
  SerializeLeaf(s, "RenderWin", RenderWin);
  SerializeField(s, "TexColor", TexColor);
  SerializeField(s, "TextureRect", TextureRect);
  texture.Serialize(s, "texture");
  SerializeLeaf(s, "FullImage", FullImage);
  SerializeLeaf(s, "FileFolder", FileFolder);
  // A window that takes its children from a folder writes no file list.
  std::vector<std::string> aside;
  // Files is emptied only while writing and swapped back below, so saving does not change the
  // window in memory.
  const bool setAside = s.IsWriting() && !FileFolder.empty() && !Files.empty();
  if (setAside) aside.swap(Files);
  if (s.StartElement("list", "Files", false, 1, &Files)) {
    SerializeList(s, Files, "file", 1);
    s.EndElement("list", false);
  }
  if (setAside) aside.swap(Files);
}

bool Window::FindWidget(const std::string& name, Widget*& found) {
  if (Widget::FindWidget(name, found)) return true;
  for (auto& c : mChildren)
    if (c->FindWidget(name, found)) return true;
  return false;
}

void Window::MouseMove(Cog* cog, int x, int y, bool down) {
  if (!mActive) return;
  for (auto& c : mChildren)
    if (c->IsActive()) c->MouseMove(cog, x, y, down);
}

void Window::MouseUp(Cog* cog, int x, int y, bool down) {
  if (!mActive) return;
  for (auto& c : mChildren)
    if (c->IsActive()) c->MouseUp(cog, x, y, down);
  mGrabbed = false;
}

bool Window::MouseDown(Cog* cog, int x, int y, bool down) {
  if (!mActive) return false;
  // Reverse drawing order gives the press to the topmost child that accepts it.
  for (auto it = mChildren.rbegin(); it != mChildren.rend(); ++it)
    if ((*it)->IsActive() && (*it)->MouseDown(cog, x, y, down)) return true;
  return false;
}

bool Window::EditGrab(Cog* cog, int x, int y, bool down) {
  if (!mActive) return false;
  // The flag gathers over all children. The window grabs itself only when it is drawn and no child
  // lies under the point, so pressing a child does not drag its window along.
  bool underChild = false;
  for (auto it = mChildren.rbegin(); it != mChildren.rend(); ++it) {
    std::string ignored;
    (*it)->QueryMouseOver(underChild, x, y, ignored);
    (*it)->EditGrab(cog, x, y, down);
  }
  if (RenderWin && !underChild) return Widget::EditGrab(cog, x, y, down);
  return false;
}

void Window::EditManipulate(int mode, int dx, int dy, bool flag) {
  Widget::EditManipulate(mode, dx, dy, flag);
  for (auto& c : mChildren) c->EditManipulate(mode, dx, dy, flag);
}

void Window::QueryMouseOver(bool& over, int x, int y, std::string& name) {
  if (!mActive) return;
  // An undrawn window does not report itself, but its children are still asked, even those outside
  // its rectangle.
  if (RenderWin && Contains(x, y)) {
    over = true;
    name = Name;
  }
  for (auto it = mChildren.rbegin(); it != mChildren.rend(); ++it) (*it)->QueryMouseOver(over, x, y, name);
}

void Window::Update(float dt) {
  if (!mActive) return;
  Widget::Update(dt);
  for (auto& c : mChildren)
    if (c->IsActive()) c->Update(dt);
}

// If A lists B and B lists A, A's key is still on the list while B initialises, so the second A is
// logged and dropped. Listing one file twice side by side is allowed. A file that fails to load
// adds no child.
void Window::LoadChild(const std::string& file) {
  const std::string key = Key(file);
  auto& loading = LoadingFiles();
  if (std::find(loading.begin(), loading.end(), key) != loading.end()) {
    Console::Instance().Log("Widget file includes itself, not loaded again: " + file, LOG_ERROR);
    return;
  }
  if (Widget* w = WidgetComp::LoadWidget(file, GetOwner())) {
    // SaveChildren writes the child back to this path.
    w->SetSourceFile(file);
    mChildren.emplace_back(w);
  }
}

void Window::Init(GuiSystem* gui) {
  Widget::Init(gui);
  texture.Load();
  auto& loading = LoadingFiles();
  const bool own = !mSourceFile.empty();
  // The key must stay until the children's Init has returned, since nested windows load their own
  // files there. Each Init removes just the key it added, so the last entry is its own.
  if (own) loading.push_back(Key(mSourceFile));
  for (const std::string& f : Files) LoadChild(f);
  if (!FileFolder.empty()) {
    std::vector<std::string> names;
    ListFiles(names, FileFolder + "\\", "xml");
    const std::string self = GetFileName(mSourceFile);
    for (const std::string& n : names) {
      const std::string file = FileFolder + "\\" + n;
      // A window may sit in the folder it loads from; skipping its own file name here avoids the
      // logged error.
      if (GetFileName(file) == self) continue;
      LoadChild(file);
    }
  }
  for (auto& c : mChildren) c->Init(gui);
  if (own) loading.pop_back();
  if (FullImage) {
    // Without a texture the rectangle is 1 x 1 rather than empty.
    const bool has = texture.GetTexture() != nullptr;
    TextureRect = Rect{0, 0, has ? int32_t(texture.GetWidth()) : 1, has ? int32_t(texture.GetHeight()) : 1};
  }
  // A stable sort keeps children of equal DrawOrder in loading order.
  std::stable_sort(
      mChildren.begin(), mChildren.end(),
      [](const std::unique_ptr<Widget>& a, const std::unique_ptr<Widget>& b) { return a->DrawOrder < b->DrawOrder; });
  // Orders become positions: loaded as 5, 5, 1, the last child comes first and the three are
  // numbered 0, 1, 2.
  for (size_t i = 0; i < mChildren.size(); ++i) mChildren[i]->DrawOrder = int32_t(i);
}

void Window::SaveChildren() {
  for (auto& c : mChildren) {
    // Nested windows save their children before their own file is written.
    c->SaveChildren();
    WidgetComp::SaveWidgetFile(c.get(), c->GetSourceFile());
  }
}

void Window::Draw(GuiSystem* gui, Matrix4 parent) {
  if (!mActive) return;
  UpdateTransform(parent, gui);
  if (RenderWin && gui) {
    gui->BindTexture(texture);
    gui->DrawFrame(Align, parent, scrSize, true);
  }
  // Children come after the frame so they lie on top, and they start from the matrix
  // UpdateTransform was given, not the caller's copy.
  for (auto& c : mChildren)
    if (c->IsActive()) c->Draw(gui, parent);
}

void Window::Message(const std::string& target, const std::string& message, const std::string& argument) {
  if (target == Name) HandleMessage(message, argument);
  // There is no active check, since a hidden child must still receive "show".
  for (auto& c : mChildren) c->Message(target, message, argument);
}

void Window::HandleMessage(const std::string& message, const std::string&) {
  const std::string m = LowerCase(message);
  if (m == "activate" || m == "show")
    Show();
  else if (m == "disable" || m == "hide" || m == "deactivate")
    Hide();
}

void Window::SetGuiFloat(const std::string& name, float value) {
  for (auto& c : mChildren) c->SetGuiFloat(name, value);
}

void Window::SetColor(const std::string& name, const Color& color) {
  // A match ends the search, so a child sharing the window's name is not reached; position, size
  // and rotation work the same way.
  if (name == Name) {
    TexColor = color;
    return;
  }
  for (auto& c : mChildren) c->SetColor(name, color);
}

std::string Window::GetDescription(const std::string& name) {
  // The window's own match is final even when its description is empty, while an empty answer from
  // a child lets the search go on.
  if (name == Name) return ToolTipDescription;
  for (auto& c : mChildren) {
    std::string d = c->GetDescription(name);
    if (!d.empty()) return d;
  }
  return {};
}

void Window::SetGuiText(const std::string& name, const std::string& text, int number) {
  // Text addressed to the window's own name stops here without being stored or passed on.
  if (name == Name) return;
  for (auto& c : mChildren) c->SetGuiText(name, text, number);
}

void Window::SetGuiPosition(const std::string& name, const Vector3& position) {
  if (name == Name) {
    scrPosition = position;
    return;
  }
  for (auto& c : mChildren) c->SetGuiPosition(name, position);
}

void Window::SetGuiSize(const std::string& name, const Vector3& size) {
  if (name == Name) {
    scrSize = size;
    return;
  }
  for (auto& c : mChildren) c->SetGuiSize(name, size);
}

void Window::SetGuiRotation(const std::string& name, float rotation) {
  if (name == Name) {
    Rotation = rotation;
    return;
  }
  for (auto& c : mChildren) c->SetGuiRotation(name, rotation);
}

void Window::SetFrameAnimation(const std::string& name, const std::string& animation, float seconds) {
  for (auto& c : mChildren) c->SetFrameAnimation(name, animation, seconds);
}

void Window::SetWidgetAnimation(const std::string& target, const std::string& animation) {
  // An empty target means everyone. A window matched by name switches its own animation, then
  // passes an empty target down, so its whole active subtree switches with it.
  if (!target.empty() && target != Name) {
    for (auto& c : mChildren)
      if (c->IsActive()) c->SetWidgetAnimation(target, animation);
    return;
  }
  SwitchAnimation(animation);
  for (auto& c : mChildren)
    if (c->IsActive()) c->SetWidgetAnimation("", animation);
}

}  // namespace DREV
