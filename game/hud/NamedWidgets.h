#pragma once
// The widgets a screen component addresses by name in its owner's widget tree, looked up at
// each use. A name the widget file lacks is skipped and logged once per screen.
#include <set>
#include <string>

namespace DREV {

class Widget;
class WidgetComp;

class NamedWidgets {
 public:
  explicit NamedWidgets(const char* screen) : mScreen(screen) {}
  // The widget of that name, or null (logged the first time).
  Widget* Find(WidgetComp* comp, const std::string& name);
  // Sends the message when the widget exists.
  void Message(WidgetComp* comp, const std::string& name, const std::string& message, const std::string& argument);

 private:
  const char* mScreen;
  std::set<std::string> mReported;
};

}  // namespace DREV
