#pragma once
// The "UDP Socket" component: opens its port in the network drev when attached, keeps remote
// connections by a numeric ID, sends, pings and resends, and calls its ReceiveCallback on the
// cog in the drev's update when messages arrived; the messages are readable during that call.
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

class UdpSocket : public Component {
 public:
  UdpSocket() = default;
  // Drops every connection and closes the port.
  ~UdpSocket() override;
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;

  void Serialize(Stream& stream) override;
  void OnAttach() override;
  std::string GetTypeName() const override { return "UDP Socket"; }
  int GetCompID() const override { return COMP_UDPSOCKET; }

  // The drev this component uses; the current one when none was given before attach.
  void UseDrev(NetworkDrev* drev) { mDrev = drev; }
  NetworkDrev* GetDrev() const { return mDrev; }
  bool HasPort() const { return mHasPort; }

  void SetPort(int port);
  void SetReceiving(bool receive);
  void StartReceiving() { SetReceiving(true); }
  void StopReceiving() { SetReceiving(false); }
  void Connect(uint32_t id, const plat::NetAddress& address);
  void Disconnect(uint32_t id);
  void DisconnectAll();
  bool SendTo(const DataStream& payload, plat::NetAddress address, bool reliable, int type);
  bool SendToID(const DataStream& payload, uint32_t id, bool reliable, int type);
  void SendToAll(const DataStream& payload, bool reliable, int type);
  void Ping(plat::NetAddress address);
  void PingID(uint32_t id);
  void PingAll();
  int GetPing(plat::NetAddress address);
  int GetPingID(uint32_t id);
  void Resend(uint32_t id, int budget);
  void ResendAll(int budget);

  // The address of a connection ID; false when unknown.
  bool FindConnection(uint32_t id, plat::NetAddress* out) const;
  // The first ID whose address and port are these; false when none.
  bool FindID(const plat::NetAddress& address, uint32_t* id) const;
  const std::map<uint32_t, plat::NetAddress>& Connections() const { return connections; }

  // From the drev's update: the messages of one turn, readable through Received while the
  // receive callback runs.
  void Deliver(std::list<NetMessage>& messages);
  const std::list<NetMessage>* Received() const { return mReceived; }
  // A socket whose receiver serves broadcasts binds to any address.
  virtual bool ReceivesBroadcasts() const { return false; }

  std::string ReceiveCallback;
  int PortNumber = 5551;
  bool ConnectedSocket = true;
  bool SendAtStart = false;
  bool RecvAtStart = false;

 protected:
  // Calls a function on the owner cog; a socket held by other code overrides it.
  virtual void CallOwner(const std::string& function);
  plat::NetAddress AddressOnPort(plat::NetAddress address) const;
  // Drops the peer record of address unless another ID still names it.
  void ForgetPeerUnlessShared(const plat::NetAddress& address);

  std::map<uint32_t, plat::NetAddress> connections;
  NetworkDrev* mDrev = nullptr;
  bool mHasPort = false;
  const std::list<NetMessage>* mReceived = nullptr;
};

class UdpSocketFactory : public TypedComponentFactory<UdpSocket> {
 public:
  static UdpSocketFactory& Instance();
};

}  // namespace DREV
