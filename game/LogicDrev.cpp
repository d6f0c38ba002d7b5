#include "game/LogicDrev.h"

namespace DREV {

namespace {
LogicDrev* gInstance = nullptr;
}

LogicDrev::LogicDrev() { gInstance = this; }

LogicDrev::~LogicDrev() {
  Shutdown();
  if (gInstance == this) gInstance = nullptr;
}

LogicDrev* LogicDrev::Instance() { return gInstance; }

void LogicDrev::Init() {}
void LogicDrev::Shutdown() {}
void LogicDrev::RegisterTypes() {}
void LogicDrev::Update() {}
void LogicDrev::Reset() {}
std::string LogicDrev::GetDescription() { return "Logic Drev"; }
std::string LogicDrev::GetName() { return "LogicDrev"; }

}  // namespace DREV
