#include "DREV/asset/Asset.h"

namespace DREV {

Asset* Asset::AddRef() {
  ++mRefCount;
  return this;
}

int Asset::Release() {
  int count = --mRefCount;
  if (count == 0) delete this;
  return count;
}

void Asset::SetIDs(uint16_t id, uint16_t typeTag) {
  mID = id;
  mTypeTag = typeTag;
}

}  // namespace DREV
