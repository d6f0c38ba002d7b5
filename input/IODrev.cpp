#include "input/IODrev.h"

namespace DREV {

namespace {
IODrev* gInstance = nullptr;
}

IODrev* IODrev::Create() { return new IODrev(); }

IODrev::IODrev() { gInstance = this; }

IODrev::~IODrev() {
  if (gInstance == this) gInstance = nullptr;
}

IODrev* IODrev::Instance() { return gInstance; }

void IODrev::Init() {}
void IODrev::Shutdown() {}
void IODrev::RegisterTypes() {}
void IODrev::Update() {}
void IODrev::Reset() {}
std::string IODrev::GetDescription() { return "Contorls Peripheral Input and Output"; }
std::string IODrev::GetName() { return "IO Drev"; }

}  // namespace DREV
