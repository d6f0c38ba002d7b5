/*
 * Ties one TCP port of the drev to a table of remote endpoints keyed by caller-chosen IDs.
 * OnAttach claims the port, and most other calls do nothing without it. A peer given to OnAccepted
 * waits in the single pending slot until AcceptPending enters it under an ID or closes it. Sends
 * look the endpoint up by ID and go to the drev, while arrivals come in through Deliver and losses
 * through ConnectionLost, both ending in a call on the owner cog.
 */
#include "network/TcpSocket.h"

#include <vector>

#include "DREV/base/Log.h"
#include "DREV/call/ArgumentBuffer.h"
#include "DREV/cog/Cog.h"
#include "DREV/stream/Serialization.h"
#include "network/NetworkDrev.h"

namespace DREV {

TcpSocketFactory& TcpSocketFactory::Instance() {
  static TcpSocketFactory f;
  return f;
}

// The port goes last because closing the listener and the connections still names it. The drev
// must outlive this component.
TcpSocket::~TcpSocket() {
  messages.clear();
  StopListening();
  CloseAll();
  if (mDrev && mHasPort) mDrev->RemoveTCPPort(PortNumber);
}

void TcpSocket::Serialize(Stream& s) {
  Component::Serialize(s);
  SerializeLeaf(s, "PortNumber", PortNumber, kPortRange);
  SerializeLeaf(s, "ReceiveCallback", ReceiveCallback);
  SerializeLeaf(s, "AcceptingCallback", AcceptingCallback);
  SerializeLeaf(s, "ConnectingCallback", ConnectingCallback);
}

void TcpSocket::OnAttach() {
  if (!mDrev) mDrev = NetworkDrev::Instance();
  mHasPort = mDrev && mDrev->AddTCPPort(PortNumber, this);
  if (!mHasPort) Log("Attempted to Create Multiple TCP Connections on same Port", LOG_GENERAL);
}

// Removing the port drops its sockets, so the table, the pending slot and the listening flag are
// reset without closing each entry or calling the owner. Listen must be called again on the new
// port.
void TcpSocket::SetPort(int port) {
  if (port == PortNumber || !mDrev) return;
  if (mHasPort) mDrev->RemoveTCPPort(PortNumber);
  connections.clear();
  mNoPending = true;
  mListening = false;
  PortNumber = port;
  mHasPort = mDrev->AddTCPPort(port, this);
  Log("TCP Port Change - All sockets removed", LOG_GENERAL);
}

void TcpSocket::Listen() {
  if (mListening || !mDrev || !mHasPort) return;
  mListening = mDrev->Listen(PortNumber);
}

void TcpSocket::StopListening() {
  if (!mListening) return;
  if (mDrev) mDrev->StopListening(PortNumber);
  mListening = false;
}

// Closing the port first ends listening. No ID is entered here: Send finds the peer only after
// MapConnection or AcceptPending.
bool TcpSocket::Connect(plat::NetAddress address) {
  if (!mDrev || !mHasPort) return false;
  mDrev->ClosePort(PortNumber);
  mListening = false;
  return mDrev->Connect(PortNumber, address);
}

void TcpSocket::OnAccepted(const plat::NetAddress& address) {
  // One pending connection at a time: a newer one replaces it.
  if (!mNoPending && mDrev && !plat::SameEndpoint(mPending, address)) mDrev->CloseConnection(PortNumber, mPending);
  // The drev keeps one connection an endpoint: a peer that connected again replaced its older
  // connection there, so the IDs of that one are lost now, before the new one gets its own.
  std::vector<uint32_t> stale;
  for (auto& [id, a] : connections)
    if (plat::SameEndpoint(a, address)) stale.push_back(id);
  // IDs are collected first because erasing inside the loop above would invalidate its iterator.
  // The drev isn't asked to close anything, since that endpoint now names the new connection.
  for (uint32_t id : stale) {
    connections.erase(id);
    ArgumentCursor args = ArgumentBuffer::AcquireWith(id);
    CallOwner("TCPConnectionLost", args);
  }
  // The slot is filled before the callback, so the owner may call AcceptPending from within it.
  mNoPending = false;
  mPending = address;
  CallOwnerNoArgs(AcceptingCallback);
}

void TcpSocket::AcceptPending(bool accept, uint32_t id) {
  if (mNoPending || !mDrev) return;
  if (!accept) {
    mDrev->CloseConnection(PortNumber, mPending);
  } else {
    if (connections.count(id)) Log("Mapping New TCP Connection over existing Connection!", LOG_GENERAL);
    connections[id] = mPending;
    mDrev->StartConnection(PortNumber, mPending);
  }
  mNoPending = true;
}

// Overwrites the port with this component's own: with PortNumber 5552, a host given with port 80
// is stored with 5552.
void TcpSocket::MapConnection(uint32_t id, plat::NetAddress address) {
  plat::SetHostPort(address, uint16_t(PortNumber));
  connections[id] = address;
}

void TcpSocket::CloseConnection(uint32_t id) {
  auto it = connections.find(id);
  if (it == connections.end()) return;
  if (mDrev) mDrev->CloseConnection(PortNumber, it->second);
  // Erased last, as the drev call reads the endpoint from this entry. The owner isn't told.
  connections.erase(it);
}

void TcpSocket::CloseAll() {
  if (!mNoPending && mDrev) mDrev->CloseConnection(PortNumber, mPending);
  mNoPending = true;
  while (!connections.empty()) CloseConnection(connections.begin()->first);
}

bool TcpSocket::Send(const DataStream& payload, uint32_t id, int type) {
  auto it = connections.find(id);
  if (it == connections.end() || !mDrev) return false;
  NetMessage m;
  m.to = it->second;
  m.payload.CopyFrom(payload);
  m.length = payload.Size();
  m.reliable = true;
  m.type = type;
  return mDrev->SendTCP(m);
}

void TcpSocket::SendToAll(const DataStream& payload, int type) {
  // Looping over a copy keeps the iteration valid if the table changes, and Send skips an ID that
  // has gone meanwhile.
  std::map<uint32_t, plat::NetAddress> all = connections;
  for (auto& [id, a] : all) Send(payload, id, type);
}

int TcpSocket::GetPing(const plat::NetAddress& address) { return mDrev ? mDrev->GetPing(address) : kUnknownPing; }

void TcpSocket::ConnectionLost(const plat::NetAddress& address) {
  // Stays 4294967295 when no entry matches, and the owner receives that value, so it must not be
  // used as a real ID.
  uint32_t id = uint32_t(-1);
  for (auto& [i, a] : connections) {
    if (plat::SameEndpoint(a, address)) {
      id = i;
      break;
    }
  }
  if (!mNoPending && plat::SameEndpoint(mPending, address)) {
    // The peer waiting for acceptance went away.
    mDrev->CloseConnection(PortNumber, mPending);
    mNoPending = true;
  }
  if (connections.count(id)) {
    CloseConnection(id);
  } else if (mDrev) {
    // A connection of no ID (one that failed while connecting) is closed all the same.
    mDrev->CloseConnection(PortNumber, address);
  }
  ArgumentCursor args = ArgumentBuffer::AcquireWith(id);
  CallOwner("TCPConnectionLost", args);
}

void TcpSocket::Deliver(std::list<NetMessage>& arrived) {
  // Splicing moves the messages and leaves the drev's list empty. They stay here until the owner
  // takes them out.
  messages.splice(messages.end(), arrived);
  CallOwnerNoArgs(ReceiveCallback);
}

void TcpSocket::CallOwner(const std::string& function, ArgumentCursor& args) {
  if (mOwner && !function.empty()) mOwner->CallFunction(function, args);
}

void TcpSocket::CallOwnerNoArgs(const std::string& function) {
  ArgumentCursor args = ArgumentBuffer::Acquire();
  CallOwner(function, args);
}

}  // namespace DREV
