#include "network/NetworkDrev.h"

namespace DREV {

namespace {
NetworkDrev* gInstance = nullptr;
}

NetworkDrev::NetworkDrev() { gInstance = this; }

NetworkDrev::~NetworkDrev() {
  if (gInstance == this) gInstance = nullptr;
}

NetworkDrev* NetworkDrev::Instance() { return gInstance; }

void NetworkDrev::Init() {}
void NetworkDrev::Shutdown() {}
void NetworkDrev::RegisterTypes() {}
void NetworkDrev::Update() {}
void NetworkDrev::Reset() {}
std::string NetworkDrev::GetDescription() { return "NetworkDrev"; }
std::string NetworkDrev::GetName() { return "NetworkDrev"; }

}  // namespace DREV
