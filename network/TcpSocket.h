#pragma once
// The "TCP Socket" component: a TCP port in the network drev, remote connections by ID, one
// pending (not yet accepted) connection at a time, and the cog functions it calls: its
// ReceiveCallback when messages arrived (kept in its message list), its AcceptingCallback when a
// peer connected, and "TCPConnectionLost" with the connection's ID.
#include <cstdint>
#include <list>
#include <map>
#include <string>

#include "DREV/cog/CompID.h"
#include "DREV/cog/Component.h"
#include "DREV/cog/ComponentFactory.h"
#include "network/message/NetMessage.h"

namespace DREV {

class ArgumentCursor;
class NetworkDrev;

class TcpSocket : public Component {
 public:
  TcpSocket() = default;
  ~TcpSocket() override;
  TcpSocket(const TcpSocket&) = delete;
  TcpSocket& operator=(const TcpSocket&) = delete;

  void Serialize(Stream& stream) override;
  void OnAttach() override;
  std::string GetTypeName() const override { return "TCP Socket"; }
  int GetCompID() const override { return COMP_TCPSOCKET; }

  void UseDrev(NetworkDrev* drev) { mDrev = drev; }
  bool HasPort() const { return mHasPort; }

  void SetPort(int port);
  void Listen();
  void StopListening();
  bool Connect(plat::NetAddress address);
  void OnAccepted(const plat::NetAddress& address);
  void AcceptPending(bool accept, uint32_t id);
  void MapConnection(uint32_t id, plat::NetAddress address);
  void CloseConnection(uint32_t id);
  void CloseAll();
  bool Send(const DataStream& payload, uint32_t id, int type);
  void SendToAll(const DataStream& payload, int type);
  int GetPing(const plat::NetAddress& address);
  void ConnectionLost(const plat::NetAddress& address);

  bool HasPending() const { return !mNoPending; }
  const plat::NetAddress& PendingAddress() const { return mPending; }
  bool IsListening() const { return mListening; }
  const std::map<uint32_t, plat::NetAddress>& Connections() const { return connections; }

  // The received messages, oldest first.
  std::list<NetMessage>& Messages() { return messages; }
  // From the drev's update: new messages at the end of the list, then the receive callback.
  void Deliver(std::list<NetMessage>& arrived);

  std::string ReceiveCallback;
  std::string AcceptingCallback;
  std::string ConnectingCallback;
  int PortNumber = 5552;

 protected:
  // Calls a function on the owner cog; a socket held by other code overrides it.
  virtual void CallOwner(const std::string& function, ArgumentCursor& args);
  void CallOwnerNoArgs(const std::string& function);

  bool mNoPending = true;
  plat::NetAddress mPending;
  std::map<uint32_t, plat::NetAddress> connections;
  std::list<NetMessage> messages;
  bool mListening = false;
  NetworkDrev* mDrev = nullptr;
  bool mHasPort = false;
};

class TcpSocketFactory : public TypedComponentFactory<TcpSocket> {
 public:
  static TcpSocketFactory& Instance();
};

}  // namespace DREV
