#include "DREV/stream/MappedDataStream.h"

#include <cstdint>
#include <cstring>

namespace DREV {

bool MappedDataStream::StartElement(const char*, const char* fieldName, bool, int code,
                                    void* address) {
  switch (code) {
    case TYPE_UINT:
    case TYPE_FLOAT:
    case TYPE_DOUBLE:
    case TYPE_BYTE:
    case TYPE_BOOL:
    case TYPE_STRING:
    case TYPE_VECTOR:
    case TYPE_QUAT:
      if (fieldName && address) {
        size_t offset = reinterpret_cast<uintptr_t>(address) - reinterpret_cast<uintptr_t>(mBase);
        mTable[fieldName] = MappedMember{offset, static_cast<TypeCode>(code)};
      }
      return false;
    case TYPE_COMP:
      return true;
    default:
      return false;
  }
}

void MappedDataStream::AttributeText(const char* key, const char* text) {
  if (key && text && std::strcmp(key, "name") == 0) mTableName = text;
}

}  // namespace DREV
