/*
 * Keeps one table of record layouts keyed by size code, and admits a layout only when its code
 * equals its packed width: three fields need code 12.
 */
#include "DREV/call/RecordLayouts.h"

#include <map>

#include "DREV/base/Log.h"
#include "DREV/base/TypeCode.h"
#include "DREV/call/ArgumentBuffer.h"

namespace DREV {

namespace {
std::map<uint8_t, RecordLayout>& Layouts() {
  static std::map<uint8_t, RecordLayout> layouts;
  return layouts;
}
}  // namespace

bool RegisterRecordLayout(uint8_t code, RecordLayout layout) {
  // Size codes lie below the TypeCodes; code 4 is taken by enumerations.
  if (code == 0 || code >= TYPE_UINT || code == 4 || layout.fields.empty() || layout.Width() != int(code) ||
      layout.Width() > kArgumentDataSize) {
    Log("Record Layout Refused: " + layout.name + " is " + std::to_string(layout.Width()) + " bytes under code " +
            std::to_string(code),
        LOG_ERROR);
    return false;
  }
  // Map entries do not move, so a pointer from FindRecordLayout survives other registrations;
  // registering its own code again changes the layout it points to.
  Layouts()[code] = std::move(layout);
  return true;
}

const RecordLayout* FindRecordLayout(uint8_t code) {
  auto it = Layouts().find(code);
  return it == Layouts().end() ? nullptr : &it->second;
}

void ClearRecordLayouts() { Layouts().clear(); }

}  // namespace DREV
