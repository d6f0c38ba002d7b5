/*
 * Resolves widget names for Message and for direct callers, keeping no widget pointers, just the
 * set of names found missing.
 */
#include "game/hud/NamedWidgets.h"

#include "DREV/base/Log.h"
#include "gui/Widget.h"
#include "gui/WidgetComp.h"

namespace DREV {

Widget* NamedWidgets::Find(WidgetComp* comp, const std::string& name) {
  Widget* found = nullptr;
  if (comp && comp->FindWidget(name, found) && found) return found;
  // insert reports true for a new name alone. A null component is neither logged nor remembered.
  if (comp && mReported.insert(name).second)
    Log(std::string(mScreen) + ": the widget file " + comp->GetWidgetFile() + " has no widget \"" + name + "\"",
        LOG_ERROR);
  return nullptr;
}

void NamedWidgets::Message(WidgetComp* comp, const std::string& name, const std::string& message,
                           const std::string& argument) {
  if (Find(comp, name)) comp->Message(name, message, argument);
}

}  // namespace DREV
