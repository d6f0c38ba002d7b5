#pragma once
// Every attached HudDisplay, in attach order except where a removal moved the last entry into
// the gap. It does not own its entries.
#include <vector>

namespace DREV {

class HudDisplay;

class HudDisplayList {
 public:
  static void Add(HudDisplay* display);
  // The first entry of display is overwritten by the last one; nothing when it is not listed.
  static void Remove(HudDisplay* display);
  static const std::vector<HudDisplay*>& Entries();

 private:
  static std::vector<HudDisplay*>& Storage();
};

}  // namespace DREV
