/*
 * Turns down every element except TYPE_COMP, so serializers skip their values and bodies, and
 * notes mapped members by distance from mBase; a field name met again replaces the earlier entry.
 */
#include "DREV/stream/MappedDataStream.h"

#include <cstdint>
#include <cstring>

namespace DREV {

bool MappedDataStream::StartElement(const char*, const char* fieldName, bool, int code, void* address) {
  if (code == TYPE_COMP) return true;
  if (TypeCodeIsMapped(code) && fieldName && address) {
    size_t offset = reinterpret_cast<uintptr_t>(address) - reinterpret_cast<uintptr_t>(mBase);
    mTable[fieldName] = MappedMember{offset, static_cast<TypeCode>(code)};
  }
  return false;
}

void MappedDataStream::AttributeText(const char* key, const char* text) {
  if (key && text && std::strcmp(key, "name") == 0) mTableName = text;
}

}  // namespace DREV
