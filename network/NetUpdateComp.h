#pragma once
// Marks a cog whose state is replicated over the network: its ID and an update handler that makes
// and applies the cog's state as a stream. Registered with the network drev once a handler is set.
#include <cstdint>
#include <string>

#include "DREV/cog/CompID.h"
#include "DREV/cog/Component.h"
#include "DREV/cog/ComponentFactory.h"
#include "network/message/DataStream.h"

namespace DREV {

class NetworkDrev;

class NetUpdateHandler {
 public:
  virtual ~NetUpdateHandler() = default;
  virtual DataStream MakeUpdate() = 0;
  virtual void ApplyUpdate(DataStream& stream) = 0;
};

class NetUpdateComp : public Component {
 public:
  NetUpdateComp() = default;
  // Leaves the drev's registry.
  ~NetUpdateComp() override;
  void Serialize(Stream& stream) override;
  void OnAttach() override;
  std::string GetTypeName() const override { return "NetUpdateComp"; }
  int GetCompID() const override { return COMP_NETUPDATECOMP; }

  // The drev this component registers with; the current one when none was given before attach.
  void UseDrev(NetworkDrev* drev) { mDrev = drev; }
  void SetHandler(NetUpdateHandler* handler);
  NetUpdateHandler* GetHandler() const { return mHandler; }
  uint32_t GetObjectID() const { return mObjectID; }
  // Asks the server for this object's state.
  void RequestUpdate();
  // Sends this object's state to every connection (on the server).
  void SendUpdate();

 private:
  uint32_t mObjectID = 0;
  NetUpdateHandler* mHandler = nullptr;
  NetworkDrev* mDrev = nullptr;
};

class NetUpdateCompFactory : public TypedComponentFactory<NetUpdateComp> {
 public:
  static NetUpdateCompFactory& Instance();
};

}  // namespace DREV
