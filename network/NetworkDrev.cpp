#include "network/NetworkDrev.h"

#include <algorithm>

#include "DREV/base/Log.h"
#include "DREV/base/NamedMutex.h"
#include "DREV/cog/CogManager.h"
#include "network/NetSession.h"
#include "network/NetUpdateComp.h"
#include "network/TcpSocket.h"
#include "network/UdpSocket.h"

namespace DREV {

namespace {

NetworkDrev* gInstance = nullptr;

// Sequence numbers compared without overflow.
int64_t Next(int32_t seq) { return int64_t(seq) + 1; }

plat::NetAddress AnyOn(uint32_t local, int port) {
  plat::NetAddress a;
  a.address = local;
  plat::SetHostPort(a, uint16_t(port));
  return a;
}

}  // namespace

NetworkDrev::NetworkDrev() { gInstance = this; }

NetworkDrev::~NetworkDrev() {
  Shutdown();
  if (gInstance == this) gInstance = nullptr;
}

NetworkDrev* NetworkDrev::Instance() { return gInstance; }
void NetworkDrev::MakeCurrent() { gInstance = this; }

void NetworkDrev::Init() {
  // POSIX sockets need no start-up; the clock counts from here.
  mClock.Reset();
}

void NetworkDrev::Shutdown() {
  for (auto& [port, entry] : mTcpPorts) {
    entry.listener.reset();
    entry.connections.clear();
  }
  for (auto& [port, entry] : mUdpPorts) {
    entry.receiver.reset();
    entry.sender.reset();
  }
  DeleteRetired();
  NetStats s = GetStats();
  if (!mStatsLogged && (s.malformed || s.duplicates || s.stale || s.outOfWindow || s.badAcks || s.badPort)) {
    Log("Network statistics: malformed " + std::to_string(s.malformed) + ", duplicates " +
            std::to_string(s.duplicates) + ", stale " + std::to_string(s.stale) + ", beyond window " +
            std::to_string(s.outOfWindow) + ", bad acknowledgements " + std::to_string(s.badAcks) + ", unknown port " +
            std::to_string(s.badPort),
        LOG_GENERAL);
    mStatsLogged = true;
  }
}

void NetworkDrev::RegisterTypes() {
  CogManager& cogs = CogManager::Instance();
  cogs.RegisterFactory(COMP_UDPSOCKET, &UdpSocketFactory::Instance());
  cogs.RegisterFactory(COMP_TCPSOCKET, &TcpSocketFactory::Instance());
  cogs.RegisterFactory(COMP_NETUPDATECOMP, &NetUpdateCompFactory::Instance());
}

bool NetworkDrev::SetLocalAddress(const std::string& dotted) {
  if (dotted.empty()) {
    mLocalAddress = 0;
    return true;
  }
  plat::NetAddress a;
  if (!plat::ParseAddress(dotted, 0, &a)) return false;
  mLocalAddress = a.address;
  return true;
}

std::unique_ptr<NetworkSocket> NetworkDrev::NewSocket(bool tcp) {
  auto s = std::make_unique<NetworkSocket>(tcp, this);
  s->SetLocalAddress(mLocalAddress);
  return s;
}

void NetworkDrev::Retire(std::unique_ptr<NetworkSocket> socket) {
  if (!socket) return;
  socket->RequestStop();
  // Inside the update the receive lock is held and the socket's thread may be waiting for it:
  // the socket is deleted once the lock is given back.
  if (mInUpdate) {
    mRetired.push_back(std::move(socket));
  } else {
    socket.reset();
  }
}

void NetworkDrev::DeleteRetired() {
  std::vector<std::unique_ptr<NetworkSocket>> retired;
  {
    // Accepting threads retire replaced connections too.
    NamedMutex hold(kRecvLockName);
    retired.swap(mRetired);
  }
  retired.clear();
}

NetworkDrev::UdpPort* NetworkDrev::FindUdp(int port) {
  auto it = mUdpPorts.find(port);
  return it == mUdpPorts.end() ? nullptr : &it->second;
}

// ---- UDP ports ----

bool NetworkDrev::OpenUDPPort(int port, UdpSocket* component, bool receive) {
  if (port <= 0 || port > 65535) return false;
  {
    NamedMutex hold(kRecvLockName);
    if (mUdpPorts.count(port) || mTcpPorts.count(port)) return false;
    UdpPort& entry = mUdpPorts[port];
    entry.component = component;
    entry.sender = NewSocket(false);
    entry.receiver = NewSocket(false);
  }
  SetReceiving(port, receive);
  return true;
}

bool NetworkDrev::CloseUDPPort(int port) {
  std::unique_ptr<NetworkSocket> receiver, sender;
  {
    // A receiving thread answers pings through the sender: it is taken away under the lock.
    NamedMutex hold(kRecvLockName);
    UdpPort* entry = FindUdp(port);
    if (!entry) return false;
    receiver = std::move(entry->receiver);
    sender = std::move(entry->sender);
  }
  Retire(std::move(receiver));
  Retire(std::move(sender));
  return true;
}

void NetworkDrev::RemoveUDPPort(int port) {
  CloseUDPPort(port);
  NamedMutex hold(kRecvLockName);
  mUdpPorts.erase(port);
}

void NetworkDrev::SetReceiving(int port, bool receive) {
  std::unique_ptr<NetworkSocket> old;
  UdpPort* entry;
  {
    NamedMutex hold(kRecvLockName);
    entry = FindUdp(port);
    if (!entry) return;
    // A receiver that runs is stopped either way: stopping to receive really stops.
    if (entry->receiver && entry->receiver->GetState() != THREAD_IDLE) old = std::move(entry->receiver);
    if (!entry->receiver) entry->receiver = NewSocket(false);
    if (!entry->sender) entry->sender = NewSocket(false);
  }
  Retire(std::move(old));
  entry->sender->SetAddress(AnyOn(0, port));
  if (receive) {
    uint32_t bindTo = entry->component && entry->component->ReceivesBroadcasts() ? 0 : mLocalAddress;
    if (entry->receiver->Bind(AnyOn(bindTo, port))) entry->receiver->StartReceiving();
  }
}

// ---- TCP ports ----

bool NetworkDrev::AddTCPPort(int port, TcpSocket* component) {
  if (port <= 0 || port > 65535) return false;
  NamedMutex hold(kRecvLockName);
  if (mTcpPorts.count(port)) return false;
  mTcpPorts[port].component = component;
  return true;
}

void NetworkDrev::RemoveTCPPort(int port) {
  ClosePort(port);
  NamedMutex hold(kRecvLockName);
  mTcpPorts.erase(port);
}

void NetworkDrev::ClosePort(int port) {
  auto it = mTcpPorts.find(port);
  if (it == mTcpPorts.end()) return;
  Retire(std::move(it->second.listener));
  std::map<uint64_t, std::unique_ptr<NetworkSocket>> connections;
  {
    NamedMutex hold(kRecvLockName);
    connections.swap(it->second.connections);
  }
  for (auto& [key, socket] : connections) Retire(std::move(socket));
}

bool NetworkDrev::Listen(int port) {
  auto it = mTcpPorts.find(port);
  if (it == mTcpPorts.end()) return false;
  TcpPort& entry = it->second;
  if (!entry.listener) entry.listener = NewSocket(true);
  if (!entry.listener->Bind(AnyOn(mLocalAddress, port))) return false;
  return entry.listener->Listen();
}

void NetworkDrev::StopListening(int port) {
  auto it = mTcpPorts.find(port);
  if (it != mTcpPorts.end()) Retire(std::move(it->second.listener));
}

bool NetworkDrev::Connect(int port, plat::NetAddress address) {
  auto it = mTcpPorts.find(port);
  if (it == mTcpPorts.end()) return false;
  plat::SetHostPort(address, uint16_t(port));
  std::unique_ptr<NetworkSocket> socket = NewSocket(true);
  if (!socket->Connect(address)) return false;
  socket->StartConnected();
  std::unique_ptr<NetworkSocket> old;
  {
    NamedMutex hold(kRecvLockName);
    old = std::move(it->second.connections[Key(address)]);
    it->second.connections[Key(address)] = std::move(socket);
  }
  Retire(std::move(old));
  return true;
}

void NetworkDrev::AddTCPConnection(plat::SocketHandle handle, const plat::NetAddress& address) {
  int port = plat::HostPort(address);
  auto it = mTcpPorts.find(port);
  if (it == mTcpPorts.end()) {
    plat::CloseSocket(handle);
    return;
  }
  std::unique_ptr<NetworkSocket> socket = NewSocket(true);
  socket->Adopt(handle, address);
  std::unique_ptr<NetworkSocket>& slot = it->second.connections[Key(address)];
  // A peer that connects again replaces its older connection; the old one ends on its own.
  if (slot) {
    slot->RequestStop();
    mRetired.push_back(std::move(slot));
  }
  slot = std::move(socket);
  mAccepted.push_back({port, address});
}

void NetworkDrev::StartConnection(int port, const plat::NetAddress& address) {
  auto it = mTcpPorts.find(port);
  if (it == mTcpPorts.end()) return;
  auto c = it->second.connections.find(Key(address));
  if (c != it->second.connections.end() && c->second) c->second->StartConnected();
}

void NetworkDrev::CloseConnection(int port, const plat::NetAddress& address) {
  auto it = mTcpPorts.find(port);
  if (it == mTcpPorts.end()) return;
  std::unique_ptr<NetworkSocket> socket;
  {
    NamedMutex hold(kRecvLockName);
    auto c = it->second.connections.find(Key(address));
    if (c == it->second.connections.end()) return;
    socket = std::move(c->second);
    it->second.connections.erase(c);
  }
  Retire(std::move(socket));
}

bool NetworkDrev::HasConnection(int port, const plat::NetAddress& address) {
  NamedMutex hold(kRecvLockName);
  auto it = mTcpPorts.find(port);
  return it != mTcpPorts.end() && it->second.connections.count(Key(address)) != 0;
}

void NetworkDrev::ReportLost(const plat::NetAddress& address) { mLostConnections.push_back(address); }

// ---- Peers ----

void NetworkDrev::AddPeer(const plat::NetAddress& address) {
  NamedMutex hold(kRecvLockName);
  mPeers.try_emplace(Key(address));
}

void NetworkDrev::RemovePeer(const plat::NetAddress& address) {
  NamedMutex hold(kRecvLockName);
  mPeers.erase(Key(address));
}

bool NetworkDrev::HasPeer(const plat::NetAddress& address) {
  NamedMutex hold(kRecvLockName);
  return mPeers.count(Key(address)) != 0;
}

bool NetworkDrev::GetPeer(const plat::NetAddress& address, PeerRecord* out) {
  NamedMutex hold(kRecvLockName);
  auto it = mPeers.find(Key(address));
  if (it == mPeers.end()) return false;
  *out = it->second;
  return true;
}

void NetworkDrev::TakeAck(PeerRecord& peer, int32_t ack) {
  // An acknowledgement of what was never sent (INT_MAX, a forged number) would confirm
  // messages the peer does not hold.
  if (ack > peer.lastSent) {
    ++mStats.badAcks;
    return;
  }
  peer.highestAck = std::max(peer.highestAck, ack);
}

// ---- Sending ----

bool NetworkDrev::Send(NetMessage m) {
  if (m.payload.Size() > kNetMaxPayload || m.length > kNetMaxPayload) return false;
  m.length = m.payload.Size();
  UdpPort* entry = FindUdp(plat::HostPort(m.to));
  if (!entry || !entry->sender) return false;
  NetworkSocket* sender = entry->sender.get();
  {
    NamedMutex hold(kRecvLockName);
    PeerRecord* peer = nullptr;
    if (m.reliable) {
      auto it = mPeers.find(Key(m.to));
      if (it == mPeers.end()) return false;
      peer = &it->second;
      if (int(peer->unconfirmed.size()) >= kMaxUnconfirmed) return false;
      // Numbered only once nothing can refuse it, so no number is ever skipped.
      m.ack = peer->lastInOrder;
      m.seq = ++peer->lastSent;
    }
    m.time = mClock.Milliseconds();
    m.system = false;
    // The kept copy is the message as sent, so a resend is the same ordinary reliable message.
    if (peer) peer->unconfirmed.push_back(m);
  }
  sender->QueueBack(m);
  sender->Flush();
  return true;
}

bool NetworkDrev::SendTCP(NetMessage m) {
  int port = plat::HostPort(m.to);
  auto it = mTcpPorts.find(port);
  if (it == mTcpPorts.end()) {
    Log("Invalid Port to Send On", LOG_GENERAL);
    return false;
  }
  NamedMutex hold(kRecvLockName);
  auto c = it->second.connections.find(Key(m.to));
  if (c == it->second.connections.end() || !c->second) {
    Log("Invalid Port to Send To", LOG_GENERAL);
    return false;
  }
  if (m.payload.Size() > kNetMaxPayload || m.length > kNetMaxPayload) return false;
  m.length = m.payload.Size();
  if (m.reliable) {
    // The stream is ordered and reliable itself; a peer record, where one exists, numbers it.
    auto p = mPeers.find(Key(m.to));
    if (p != mPeers.end()) {
      if (int(p->second.unconfirmed.size()) >= kMaxUnconfirmed) return false;
      m.ack = p->second.lastInOrder;
      m.seq = ++p->second.lastSent;
    }
  }
  m.time = mClock.Milliseconds();
  m.system = false;
  if (m.reliable && m.seq >= 0) mPeers[Key(m.to)].unconfirmed.push_back(m);
  c->second->QueueBack(m);
  return true;
}

void NetworkDrev::Resend(const plat::NetAddress& address, int budget) {
  UdpPort* entry = FindUdp(plat::HostPort(address));
  if (!entry || !entry->sender) return;
  bool queued = false;
  {
    NamedMutex hold(kRecvLockName);
    auto it = mPeers.find(Key(address));
    if (it == mPeers.end()) return;
    PeerRecord& peer = it->second;
    int32_t now = mClock.Milliseconds();
    // In sequence order, so the peer can close its gaps from the front.
    for (NetMessage& m : peer.unconfirmed) {
      if (budget <= 0) break;
      if (m.seq <= peer.highestAck) continue;
      if (uint32_t(now) - uint32_t(m.time) <= uint32_t(kResendAfterMs)) continue;
      m.ack = peer.lastInOrder;
      m.time = now;
      entry->sender->QueueBack(m);
      queued = true;
      --budget;
    }
  }
  if (queued) entry->sender->Flush();
}

void NetworkDrev::SendPing(const plat::NetAddress& address) {
  UdpPort* entry = FindUdp(plat::HostPort(address));
  if (!entry || !entry->sender) return;
  NetMessage ping;
  ping.type = kNetPing;
  ping.system = true;
  ping.to = address;
  ping.time = mClock.Milliseconds();
  {
    NamedMutex hold(kRecvLockName);
    auto it = mPeers.find(Key(address));
    if (it != mPeers.end()) ping.ack = it->second.lastInOrder;
  }
  entry->sender->QueueFront(ping);
  entry->sender->Flush();
}

int NetworkDrev::GetPing(const plat::NetAddress& address) {
  NamedMutex hold(kRecvLockName);
  auto it = mPings.find(Key(address));
  if (it == mPings.end() || mClock.Milliseconds() - it->second.at > kPingLifeMs) return kUnknownPing;
  return it->second.ms;
}

int NetworkDrev::PingCount() {
  NamedMutex hold(kRecvLockName);
  return int(mPings.size());
}

void NetworkDrev::RecordPing(uint64_t key, int ms) {
  const int32_t now = mClock.Milliseconds();
  if (!mPings.count(key) && int(mPings.size()) >= kMaxPings) {
    // Pongs of forged senders cost a bounded table: aged entries go first, then the oldest.
    std::erase_if(mPings, [&](const auto& e) { return now - e.second.at > kPingLifeMs; });
    if (int(mPings.size()) >= kMaxPings) {
      auto oldest = std::min_element(mPings.begin(), mPings.end(),
                                     [](const auto& a, const auto& b) { return a.second.at < b.second.at; });
      mPings.erase(oldest);
    }
  }
  mPings[key] = PingEntry{ms, now};
}

void NetworkDrev::AnswerPing(const NetMessage& ping) {
  UdpPort* entry = FindUdp(plat::HostPort(ping.from));
  if (!entry || !entry->sender) return;
  NetMessage pong;
  pong.type = kNetPong;
  pong.system = true;
  pong.time = ping.time;
  pong.to = ping.from;
  auto it = mPeers.find(Key(ping.from));
  if (it != mPeers.end()) {
    pong.ack = it->second.lastInOrder;
    TakeAck(it->second, ping.ack);
  }
  entry->sender->QueueFront(pong);
  entry->sender->Flush();
}

// ---- Receiving ----

void NetworkDrev::CountMalformed(WireResult why, const plat::NetAddress& from) {
  ++mStats.malformed;
  // A peer sending garbage must not fill the log: the first few are logged, the rest counted.
  if (mStats.malformed <= kLoggedDrops) {
    Log("Dropped network message from " + plat::AddressText(from) + ": " + WireResultText(why), LOG_GENERAL);
  } else if (mStats.malformed == kLoggedDrops + 1) {
    Log("Further malformed network messages are counted, not logged", LOG_GENERAL);
  }
}

void NetworkDrev::Receive(NetMessage& m, bool tcp) {
  if (m.system) {
    if (m.type == kNetPing) {
      AnswerPing(m);
    } else if (m.type == kNetPong) {
      auto it = mPeers.find(Key(m.from));
      if (it != mPeers.end()) TakeAck(it->second, m.ack);
      RecordPing(Key(m.from), mClock.Milliseconds() - m.time);
    }
    return;
  }
  auto it = mPeers.find(Key(m.from));
  if (it == mPeers.end()) {
    Deliver(m, tcp);
    return;
  }
  PeerRecord& peer = it->second;
  if (m.ack >= 0) TakeAck(peer, m.ack);
  if (!m.reliable) {
    // Equal stamps are messages of the same millisecond, not older ones.
    if (m.time >= peer.newestTime) {
      peer.newestTime = m.time;
      Deliver(m, tcp);
    } else {
      ++mStats.stale;
    }
    return;
  }
  if (m.seq == Next(peer.lastInOrder)) {
    peer.lastInOrder = m.seq;
    peer.newestTime = std::max(peer.newestTime, m.time);
    Deliver(m, tcp);
    // Stored copies up to the new position are delivered or stale; draining stops at a real gap.
    while (!peer.outOfOrder.empty()) {
      NetMessage& first = peer.outOfOrder.front();
      if (first.seq <= peer.lastInOrder) {
        peer.outOfOrder.erase(peer.outOfOrder.begin());
        continue;
      }
      if (first.seq != Next(peer.lastInOrder)) break;
      NetMessage next = first;
      peer.outOfOrder.erase(peer.outOfOrder.begin());
      peer.lastInOrder = next.seq;
      peer.newestTime = std::max(peer.newestTime, next.time);
      Deliver(next, tcp);
    }
  } else if (m.seq > Next(peer.lastInOrder)) {
    if (int64_t(m.seq) - peer.lastInOrder > kMaxOutOfOrder) {
      ++mStats.outOfWindow;
      return;
    }
    auto at = std::lower_bound(peer.outOfOrder.begin(), peer.outOfOrder.end(), m.seq,
                               [](const NetMessage& s, int32_t seq) { return s.seq < seq; });
    if (at != peer.outOfOrder.end() && at->seq == m.seq) {
      ++mStats.duplicates;
      return;
    }
    peer.outOfOrder.insert(at, m);
  } else {
    ++mStats.duplicates;
  }
}

void NetworkDrev::Deliver(NetMessage& m, bool tcp) {
  int port = plat::HostPort(m.from);
  if (tcp) {
    auto it = mTcpPorts.find(port);
    if (it == mTcpPorts.end()) {
      Log("Weird Network TCP Error - Recieved on Bad Port", LOG_GENERAL);
      ++mStats.badPort;
      return;
    }
    Log("Recieved Message on TCP, Check for errors.", LOG_GENERAL);
    it->second.inbox.push_back(m);
    return;
  }
  UdpPort* entry = FindUdp(port);
  if (!entry) {
    Log("Weird Network UDP Error - Recieved on Bad Port", LOG_GENERAL);
    ++mStats.badPort;
    return;
  }
  // Arrival order: the protocol has already put each peer's reliable messages in sequence.
  entry->inbox.push_back(m);
}

NetStats NetworkDrev::GetStats() {
  NamedMutex hold(kRecvLockName);
  return mStats;
}

// ---- Update ----

void NetworkDrev::Update() {
  {
    NamedMutex hold(kRecvLockName);
    mInUpdate = true;
    std::vector<Accepted> accepted;
    accepted.swap(mAccepted);
    for (const Accepted& a : accepted) {
      auto it = mTcpPorts.find(a.port);
      if (it != mTcpPorts.end() && it->second.component) it->second.component->OnAccepted(a.address);
    }
    while (!mLostConnections.empty()) {
      plat::NetAddress lost = mLostConnections.front();
      mLostConnections.erase(mLostConnections.begin());
      auto it = mTcpPorts.find(plat::HostPort(lost));
      if (it != mTcpPorts.end()) {
        Log(" OK - TCP Lost ", LOG_GENERAL);
        if (it->second.component) it->second.component->ConnectionLost(lost);
      } else {
        Log("ERROR NETWORKING: TCP Connection Lost!", LOG_GENERAL);
      }
    }
    // Ports are looked up one by one: a callback may open or close ports.
    std::vector<int> ports;
    for (auto& [port, entry] : mUdpPorts) {
      if (!entry.inbox.empty()) ports.push_back(port);
    }
    for (int port : ports) {
      UdpPort* entry = FindUdp(port);
      if (!entry) continue;
      std::list<NetMessage> messages;
      messages.swap(entry->inbox);
      if (entry->component) entry->component->Deliver(messages);
    }
    ports.clear();
    for (auto& [port, entry] : mTcpPorts) {
      if (!entry.inbox.empty()) ports.push_back(port);
    }
    for (int port : ports) {
      auto it = mTcpPorts.find(port);
      if (it == mTcpPorts.end()) continue;
      std::list<NetMessage> messages;
      messages.swap(it->second.inbox);
      if (it->second.component) it->second.component->Deliver(messages);
    }
    for (auto& entry : mPeers) {
      PeerRecord& peer = entry.second;
      auto confirmed = std::find_if(peer.unconfirmed.begin(), peer.unconfirmed.end(),
                                    [&](const NetMessage& m) { return m.seq > peer.highestAck; });
      peer.unconfirmed.erase(peer.unconfirmed.begin(), confirmed);
    }
    mInUpdate = false;
  }
  DeleteRetired();
  if (mNetCont) mNetCont->Update();
}

// ---- Net updates ----

void NetworkDrev::RegisterNetUpdate(NetUpdateComp* component) {
  if (!component) return;
  if (mNetUpdates.count(component->GetObjectID())) {
    Log("Error - Multiple Net Updates for existing object!", LOG_GENERAL);
    return;
  }
  mNetUpdates[component->GetObjectID()] = component->GetHandler();
}

void NetworkDrev::UnregisterNetUpdate(NetUpdateComp* component) {
  auto it = component ? mNetUpdates.find(component->GetObjectID()) : mNetUpdates.end();
  // Only the registered component's own handler leaves; a second one of the same ID never joined.
  if (it == mNetUpdates.end() || it->second != component->GetHandler() || !component->GetHandler()) {
    Log("Dead object requesting NetUpdate Removal", LOG_GENERAL);
    return;
  }
  mNetUpdates.erase(it);
}

void NetworkDrev::ApplyNetUpdate(uint32_t objectID, DataStream& stream) {
  auto it = mNetUpdates.find(objectID);
  if (it == mNetUpdates.end() || !it->second) {
    Log("Unknown Object requesting Net Update", LOG_GENERAL);
    return;
  }
  it->second->ApplyUpdate(stream);
}

DataStream NetworkDrev::RequestNetUpdate(uint32_t objectID) {
  auto it = mNetUpdates.find(objectID);
  if (it == mNetUpdates.end() || !it->second) {
    Log("Unknown Object requesting Net Update", LOG_GENERAL);
    return DataStream();
  }
  return it->second->MakeUpdate();
}

}  // namespace DREV
