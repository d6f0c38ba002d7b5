/*
 * Finds a component's type name by its number; two entries sharing a number would not compile.
 */
#include "DREV/cog/CompID.h"

namespace DREV {

const char* CompTypeName(uint32_t id) {
  switch (id) {
#define DREV_COMPONENT(name, number, typeName) \
  case number:                                 \
    return typeName;
#include "DREV/cog/CompIDList.h"
#undef DREV_COMPONENT
  }
  return "";
}

}  // namespace DREV
