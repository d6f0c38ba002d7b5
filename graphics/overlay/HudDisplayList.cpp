/*
 * Keeps one list of displays, shared by adding, removing and reading, in a function-local static
 * that is built on first use and so does not depend on static initialisation order.
 */
#include "graphics/overlay/HudDisplayList.h"

#include <algorithm>

#include "DREV/base/UnorderedErase.h"

namespace DREV {

std::vector<HudDisplay*>& HudDisplayList::Storage() {
  static std::vector<HudDisplay*> displays;
  return displays;
}

void HudDisplayList::Add(HudDisplay* display) { Storage().push_back(display); }

void HudDisplayList::Remove(HudDisplay* display) {
  std::vector<HudDisplay*>& l = Storage();
  UnorderedErase(l, std::find(l.begin(), l.end(), display));
}

const std::vector<HudDisplay*>& HudDisplayList::Entries() { return Storage(); }

}  // namespace DREV
