#pragma once
// The component type numbers, from the one list in CompIDList.h.
#include <cstdint>

namespace DREV {

enum CompID : uint32_t {
#define DREV_COMPONENT(name, number, typeName) COMP_##name = number,
#include "DREV/cog/CompIDList.h"
#undef DREV_COMPONENT
};

// The type name a component of the given number reports ("name" attribute of its element);
// empty for a number no component class has.
const char* CompTypeName(uint32_t id);

// The same at compile time, for a component's own GetTypeName.
constexpr const char* CompTypeNameOf(CompID id) {
  switch (id) {
#define DREV_COMPONENT(name, number, typeName) \
  case COMP_##name:                            \
    return typeName;
#include "DREV/cog/CompIDList.h"
#undef DREV_COMPONENT
  }
  return "";
}

}  // namespace DREV
