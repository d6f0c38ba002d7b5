#pragma once
// The network module: sockets, peers and the LAN session.
#include "DREV/engine/Drev.h"

namespace DREV {

class NetworkDrev : public Drev {
 public:
  NetworkDrev();
  ~NetworkDrev() override;
  // The one instance, or null before the engine creates it and after it deletes it.
  static NetworkDrev* Instance();

  void Init() override;
  void Shutdown() override;
  void RegisterTypes() override;
  void Update() override;
  void Reset() override;
  std::string GetDescription() override;
  std::string GetName() override;
};

}  // namespace DREV
