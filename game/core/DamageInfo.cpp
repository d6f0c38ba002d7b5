/*
 * Describes the damage record's three fields, in packed order, to the script binding under the
 * record's signature code.
 */
#include "game/core/DamageInfo.h"

#include "DREV/call/RecordLayouts.h"

namespace DREV {

void RegisterDamageInfoArgument() {
  RecordLayout layout;
  layout.name = "DamageInfo";
  layout.fields = {
      {"SourceID", RecordFieldKind::Int}, {"Amount", RecordFieldKind::Float}, {"Cause", RecordFieldKind::Int}};
  RegisterRecordLayout(kDamageInfoCode, std::move(layout));
}

}  // namespace DREV
