#include "physics/PhysicsDrev.h"

namespace DREV {

namespace {
PhysicsDrev* gInstance = nullptr;
}

PhysicsDrev::PhysicsDrev() { gInstance = this; }

PhysicsDrev::~PhysicsDrev() {
  if (gInstance == this) gInstance = nullptr;
}

PhysicsDrev* PhysicsDrev::Instance() { return gInstance; }

void PhysicsDrev::Init() {}
void PhysicsDrev::Shutdown() {}
void PhysicsDrev::RegisterTypes() {}
void PhysicsDrev::Update() {}
void PhysicsDrev::Reset() {}
std::string PhysicsDrev::GetDescription() { return "Physics Drev"; }
std::string PhysicsDrev::GetName() { return "Physics"; }

}  // namespace DREV
