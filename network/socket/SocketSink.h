#pragma once
// What a socket's thread hands its results to: the network drev, or a test's recorder.
// Receive, AddTCPConnection and ReportLost are called holding "Adding Recv Message".
#include "network/message/NetMessage.h"
#include "platform/net/Sockets.h"

namespace DREV {

class SocketSink {
 public:
  // A whole, well-formed message; from carries the sender with the local port.
  virtual void Receive(NetMessage& message, bool tcp) = 0;
  // A connection accepted on a listening socket; the sink owns the handle from now on.
  virtual void AddTCPConnection(plat::SocketHandle handle, const plat::NetAddress& address) = 0;
  // A TCP connection that closed or failed.
  virtual void ReportLost(const plat::NetAddress& address) = 0;
  // Bytes that were not a message, dropped.
  virtual void CountMalformed(WireResult why, const plat::NetAddress& from) = 0;

 protected:
  ~SocketSink() = default;
};

// The names of the two locks of the network code. When both are needed, the receive lock is
// taken first.
constexpr const char* kRecvLockName = "Adding Recv Message";
constexpr const char* kSendLockName = "NetMessageSendMutex";

}  // namespace DREV
