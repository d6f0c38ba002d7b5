/*
 * Writes a component's identifying attributes and ties it to its owner cog.
 */
#include "DREV/cog/Component.h"

#include "DREV/cog/Cog.h"
#include "DREV/cog/CompID.h"
#include "DREV/cog/Positional.h"
#include "DREV/stream/Stream.h"

namespace DREV {

void Component::Serialize(Stream& stream) {
  std::string name = GetTypeName();
  stream.AttributeString("name", name);
  stream.AttributeConstUInt("CompID", static_cast<uint32_t>(GetCompID()));
}

MappedValue Component::GetMappedData(const std::string& name) {
  (void)name;
  return {};
}

void Component::Attach(Cog* owner) {
  mOwner = owner;
  // Set before OnAttach so that hook can use it. A Positional added to the cog later is not
  // noticed.
  mPositional = owner ? static_cast<Positional*>(owner->GetComponent(COMP_POSITIONAL)) : nullptr;
  OnAttach();
}

}  // namespace DREV
