#pragma once
// What the network drev and the net-update components need of a session that sits above them:
// its turn, and the object-update requests. The LAN session implements it.
#include <cstdint>

namespace DREV {

class NetSession {
 public:
  virtual ~NetSession() = default;
  // Once a turn, from the drev's update, after the messages of the turn were handed out.
  virtual void Update() = 0;
  // Asks the server for an object's state.
  virtual void RequestUpdate(uint32_t objectID) = 0;
  // Sends an object's state to every connection (on the server).
  virtual void SendUpdate(uint32_t objectID) = 0;
};

}  // namespace DREV
