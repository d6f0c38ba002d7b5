/*
 * Opens one UDP port in the drev and, when ConnectedSocket is set, keeps a table of peers by ID.
 * Connect and Disconnect keep that table in step with the drev's peer records, which hold the
 * reliable protocol's state. Sends by ID resolve to an endpoint and pass through SendTo, which
 * also serves addresses without an ID. Arrivals are lent to the owner's callback by Deliver.
 */
#include "network/UdpSocket.h"

#include "DREV/base/Log.h"
#include "DREV/cog/Cog.h"
#include "DREV/stream/Serialization.h"
#include "network/NetworkDrev.h"

namespace DREV {

UdpSocketFactory& UdpSocketFactory::Instance() {
  static UdpSocketFactory f;
  return f;
}

// Peer records are dropped before the port they were used with.
UdpSocket::~UdpSocket() {
  DisconnectAll();
  if (mDrev && mHasPort) mDrev->RemoveUDPPort(PortNumber);
}

void UdpSocket::Serialize(Stream& s) {
  Component::Serialize(s);
  SerializeLeaf(s, "PortNumber", PortNumber, kPortRange);
  SerializeLeaf(s, "SendAtStart", SendAtStart);
  SerializeLeaf(s, "RecvAtStart", RecvAtStart);
  SerializeLeaf(s, "ConnectedSocket", ConnectedSocket);
  SerializeLeaf(s, "ReceiveCallback", ReceiveCallback);
}

void UdpSocket::OnAttach() {
  if (!mDrev) mDrev = NetworkDrev::Instance();
  mHasPort = mDrev && mDrev->OpenUDPPort(PortNumber, this, RecvAtStart);
  if (!mHasPort) Log("Attemped to create Socket on used Port", LOG_GENERAL);
}

void UdpSocket::SetPort(int port) {
  if (port == PortNumber || !mDrev) return;
  if (mHasPort) mDrev->RemoveUDPPort(PortNumber);
  // PortNumber keeps the new value even if opening fails; mHasPort is then false and SendTo
  // refuses.
  PortNumber = port;
  mHasPort = mDrev->OpenUDPPort(port, this, RecvAtStart);
  if (!mHasPort) Log("Attemped to create Socket on used Port", LOG_GENERAL);
}

void UdpSocket::SetReceiving(bool receive) {
  if (receive == RecvAtStart) return;
  // Stored even without a port, because OnAttach and SetPort pass it on when they open one.
  RecvAtStart = receive;
  if (mDrev && mHasPort) mDrev->SetReceiving(PortNumber, receive);
}

// Remote peers are addressed on the same port number as this socket, whatever port the caller's
// address carries.
plat::NetAddress UdpSocket::AddressOnPort(plat::NetAddress address) const {
  plat::SetHostPort(address, uint16_t(PortNumber));
  return address;
}

void UdpSocket::Connect(uint32_t id, const plat::NetAddress& address) {
  if (!ConnectedSocket || !mDrev) return;
  plat::NetAddress a = AddressOnPort(address);
  auto it = connections.find(id);
  plat::NetAddress old;
  const bool moved = it != connections.end() && !plat::SameEndpoint(it->second, a);
  if (moved) old = it->second;
  // The entry must change before the old peer is forgotten, or this ID would still count as a user
  // of it. If IDs 1 and 2 both name A and 1 moves to B, A's record stays because of 2; without 2
  // it is removed.
  connections[id] = a;
  if (moved) ForgetPeerUnlessShared(old);
  mDrev->AddPeer(a);
}

void UdpSocket::ForgetPeerUnlessShared(const plat::NetAddress& address) {
  // Several IDs may name one endpoint (a client that connected again): its record is shared.
  for (auto& [i, a] : connections)
    if (plat::SameEndpoint(a, address)) return;
  if (mDrev) mDrev->RemovePeer(address);
}

void UdpSocket::Disconnect(uint32_t id) {
  if (!ConnectedSocket) return;
  auto it = connections.find(id);
  if (it == connections.end()) return;
  // Copied because erasing destroys the entry, which has to be gone before the check for other IDs
  // sharing the endpoint.
  const plat::NetAddress address = it->second;
  connections.erase(it);
  ForgetPeerUnlessShared(address);
}

void UdpSocket::DisconnectAll() {
  while (!connections.empty()) {
    uint32_t id = connections.begin()->first;
    // Disconnect returns without erasing when ConnectedSocket is off, so the loop would never end;
    // the table is cleared directly instead.
    if (!ConnectedSocket) {
      connections.clear();
      break;
    }
    Disconnect(id);
  }
}

bool UdpSocket::SendTo(const DataStream& payload, plat::NetAddress address, bool reliable, int type) {
  if (!mDrev || !mHasPort) return false;
  NetMessage m;
  m.to = AddressOnPort(address);
  m.payload.CopyFrom(payload);
  m.length = payload.Size();
  m.reliable = reliable;
  m.type = type;
  return mDrev->Send(m);
}

bool UdpSocket::SendToID(const DataStream& payload, uint32_t id, bool reliable, int type) {
  plat::NetAddress a;
  if (!ConnectedSocket || !FindConnection(id, &a)) return false;
  return SendTo(payload, a, reliable, type);
}

// Sends nothing unless ConnectedSocket is set, as SendToID then refuses each ID.
void UdpSocket::SendToAll(const DataStream& payload, bool reliable, int type) {
  std::map<uint32_t, plat::NetAddress> all = connections;
  for (auto& [id, a] : all) SendToID(payload, id, reliable, type);
}

void UdpSocket::Ping(plat::NetAddress address) {
  if (mDrev) mDrev->SendPing(AddressOnPort(address));
}

void UdpSocket::PingID(uint32_t id) {
  plat::NetAddress a;
  if (FindConnection(id, &a)) Ping(a);
}

void UdpSocket::PingAll() {
  for (auto& [id, a] : connections) Ping(a);
}

int UdpSocket::GetPing(plat::NetAddress address) {
  return mDrev ? mDrev->GetPing(AddressOnPort(address)) : kUnknownPing;
}

// Gives -1 for an unknown ID or an unconnected socket, unlike GetPing, which gives kUnknownPing
// when there is no drev.
int UdpSocket::GetPingID(uint32_t id) {
  plat::NetAddress a;
  if (!ConnectedSocket || !FindConnection(id, &a)) return -1;
  return GetPing(a);
}

void UdpSocket::Resend(uint32_t id, int budget) {
  plat::NetAddress a;
  if (mDrev && FindConnection(id, &a)) mDrev->Resend(a, budget);
}

// The budget applies to each ID, not to the total: 10 with three IDs makes three calls of 10.
void UdpSocket::ResendAll(int budget) {
  if (!mDrev) return;
  for (auto& [id, a] : connections) mDrev->Resend(a, budget);
}

bool UdpSocket::FindConnection(uint32_t id, plat::NetAddress* out) const {
  auto it = connections.find(id);
  if (it == connections.end()) return false;
  *out = it->second;
  return true;
}

// The address is compared as given, without putting PortNumber on it. If several IDs share the
// endpoint, the lowest is returned; on false, the output is left untouched.
bool UdpSocket::FindID(const plat::NetAddress& address, uint32_t* id) const {
  for (auto& [i, a] : connections) {
    if (plat::SameEndpoint(a, address)) {
      *id = i;
      return true;
    }
  }
  return false;
}

void UdpSocket::Deliver(std::list<NetMessage>& messages) {
  // Borrowed only for the duration of the callback, so the owner must not keep the pointer; it is
  // null again afterwards.
  mReceived = &messages;
  CallOwner(ReceiveCallback);
  mReceived = nullptr;
}

void UdpSocket::CallOwner(const std::string& function) {
  if (mOwner && !function.empty()) mOwner->CallFunctionNoArgs(function);
}

}  // namespace DREV
