/*
 * Runs a local-network session over three sockets: UDP messages, TCP connections and adverts. The
 * sockets report through their CallOwner overrides: TCP events act at once, while UDP messages
 * wait in mArrived until Update handles them, before it deals with adverts, the search, pings and
 * resends. To join, a client connects by TCP, the server accepts and sends both IDs by reliable
 * UDP, and the client then records the server under its ID. The sender checks in HandleMessage
 * rest on those recorded connections.
 */
#include "network/session/LanSession.h"

#include "DREV/base/Log.h"
#include "DREV/call/ArgumentBuffer.h"
#include "DREV/cog/CallGroups.h"
#include "DREV/engine/CoreEngine.h"
#include "network/NetworkDrev.h"

namespace DREV {

namespace {

constexpr float kAdvertInterval = 5.0f;
constexpr float kResendInterval = 5.0f;
constexpr int kResendBudget = 5;
constexpr const char* kGameGroup = "Game";
// The events the session raises on "Game": peers may raise them on each other too.
constexpr const char* kGameEvents[] = {"NowConnected",  "GotConnectionInfo", "NoServerFound",
                                       "NetDisconnect", "RemovePlayer",      "NewConnection"};

bool ValidPort(int32_t p) { return p > 0 && p <= 65535; }

}  // namespace

// ---- Advert socket ----

bool AdvertSocket::Broadcast(const plat::NetAddress& to) {
  // The two ports go first, UDP before TCP, because CallOwner reads them back in that order.
  DataStream payload;
  payload.WriteInt(AdvertisedUDP);
  payload.WriteInt(AdvertisedTCP);
  payload.WriteBytes(AdvertData.Data(), AdvertData.Size());
  return SendTo(payload, to, false, kNetAdvert);
}

void AdvertSocket::CallOwner(const std::string& function) {
  (void)function;
  if (!mReceived) return;
  for (const NetMessage& m : *mReceived) {
    if (m.type != kNetAdvert) {
      ++badAdverts;
      continue;
    }
    DataStream p;
    // Reading moves the position, and the received message is const, so a copy is read.
    p.CopyFrom(m.payload);
    int32_t udp = 0, tcp = 0;
    if (!p.ReadInt(udp) || !p.ReadInt(tcp) || !ValidPort(udp) || !ValidPort(tcp)) {
      ++badAdverts;
      Log("Dropped bad server advert from " + plat::AddressText(m.from), LOG_GENERAL);
      continue;
    }
    ServerEntry e;
    e.udpPort = udp;
    e.tcpPort = tcp;
    // The host comes from the datagram's sender, not from the payload; the advertised TCP port is
    // kept apart in tcpPort.
    e.address = m.from;
    bool known = false;
    for (ServerEntry& s : servers) {
      // One server a host and TCP port: two on one machine are two entries.
      if (s.address.address == e.address.address && s.tcpPort == e.tcpPort) {
        // A repeated advert replaces the entry, so a changed UDP port is picked up.
        s = e;
        known = true;
      }
    }
    if (known) continue;
    // This comes after the search for a known entry, so a full list still refreshes the servers it
    // holds.
    if (servers.size() >= kMaxServers) {
      ++badAdverts;
      if (!mFullLogged) Log("Server list full: further adverts are dropped", LOG_GENERAL);
      mFullLogged = true;
      continue;
    }
    servers.push_back(e);
  }
}

// ---- Session sockets ----

void LanSession::SessionUdp::CallOwner(const std::string& function) {
  (void)function;
  if (!mReceived || !session) return;
  // The messages are copied because the received list is readable only during this callback, while
  // Update handles them later.
  for (const NetMessage& m : *mReceived) session->mArrived.push_back(m);
}

void LanSession::SessionTcp::CallOwner(const std::string& function, ArgumentCursor& args) {
  if (!session) return;
  if (function == "TCPConnectionLost") {
    args.SeekStart();
    session->OnLost(args.Pop<uint32_t>());
  } else if (!function.empty() && function == AcceptingCallback) {
    session->OnAccept();
  }
}

// ---- Session ----

LanSession::LanSession(NetworkDrev* drev, const std::string& advertFile, CallGroups* groups)
    : mAdvertFile(advertFile),
      mAdvert(new AdvertSocket),
      mDrev(drev ? drev : NetworkDrev::Instance()),
      mGroups(groups) {
  // Without an engine mGroups can stay null, so each event call tests it first.
  if (!mGroups && CoreEngine::Instance()) mGroups = &CoreEngine::Instance()->GetCallGroups();
  mSettings.Load(mAdvertFile);
  if (!plat::ParseAddress(mSettings.BroadcastAddress, uint16_t(mSettings.AdvertPort), &mBroadcast)) {
    Log("Bad BroadcastAddress in " + mAdvertFile + ": " + mSettings.BroadcastAddress, LOG_ERROR);
    // An unreadable setting falls back to the limited broadcast address on the same port.
    plat::ParseAddress("255.255.255.255", uint16_t(mSettings.AdvertPort), &mBroadcast);
  }
  for (const char* e : kGameEvents) mAllowed.insert({kGameGroup, e});
  mAdvert->AdvertData.WriteString(mSettings.ServerName);
  mUdp.session = this;
  mTcp.session = this;
  // CallOwner compares against this name to tell an incoming connection from a lost one.
  mTcp.AcceptingCallback = "AcceptingCallback";
  mUdp.PortNumber = mSettings.UDPPort;
  mTcp.PortNumber = mSettings.TCPPort;
  mAdvert->PortNumber = mSettings.AdvertPort;
  if (mDrev) {
    // The local address and the port numbers are set before the sockets attach below, because
    // attaching opens the ports.
    if (!mDrev->SetLocalAddress(mSettings.LocalAddress)) {
      Log("Bad LocalAddress in " + mAdvertFile + ": " + mSettings.LocalAddress, LOG_ERROR);
    }
    mDrev->SetSession(this);
  }
  mUdp.UseDrev(mDrev);
  mTcp.UseDrev(mDrev);
  mAdvert->UseDrev(mDrev);
  // No cog owns these sockets, which is why their classes override CallOwner to reach the session
  // instead.
  mUdp.Attach(nullptr);
  mTcp.Attach(nullptr);
  mAdvert->Attach(nullptr);
}

LanSession::~LanSession() {
  if (mRefused > 0) Log("Session refused " + std::to_string(mRefused) + " messages", LOG_GENERAL);
  // Another session may have taken this one's place in the drev; that one must stay registered.
  if (mDrev && mDrev->GetSession() == this) mDrev->SetSession(nullptr);
  delete mAdvert;
}

void LanSession::AllowRemoteCall(const std::string& group, const std::string& function) {
  mAllowed.insert({group, function});
}

void LanSession::CallGame(const std::string& function) {
  if (mGroups) mGroups->CallFunctionNoArgs(kGameGroup, function);
}

bool LanSession::StartServer(uint32_t id) {
  // A server nobody can connect to is no server: it neither advertises nor says it serves.
  mTcp.Listen();
  if (!mTcp.IsListening() || !mUdp.HasPort()) {
    Log("Cannot start the server: TCP port " + std::to_string(mTcp.PortNumber) + " or UDP port " +
            std::to_string(mUdp.PortNumber) + " cannot be used",
        LOG_ERROR);
    return false;
  }
  // The server's own ID is also the server ID, and clients are numbered from the next one:
  // StartServer(0) gives the first two clients 1 and 2.
  mOwnID = mServerID = int(id);
  mServer = true;
  mNextClientID = id + 1;
  mAdvert->AdvertisedUDP = mUdp.PortNumber;
  mAdvert->AdvertisedTCP = mTcp.PortNumber;
  mAdvertising = true;
  // The first advert goes out one full interval, 5 seconds, after the start.
  mAdvertCountdown = kAdvertInterval;
  mUdp.StartReceiving();
  return true;
}

// Only arms the search; connecting to a server heard and giving up after the timeout both happen
// in Update.
void LanSession::StartSearch(float timeout) {
  mServer = false;
  mAdvert->StartReceiving();
  mSearchTime = 0;
  mSearchTimeout = timeout;
  mSearching = true;
}

void LanSession::AcceptClient(uint32_t id) {
  if (!mTcp.HasPending()) return;
  // The address is read while the connection is still pending, because the UDP connection below is
  // made from it.
  plat::NetAddress address = mTcp.PendingAddress();
  mTcp.AcceptPending(true, id);
  // The ping and the connection information are both sent by ID, so the ID must be connected
  // first.
  mUdp.Connect(id, address);
  mUdp.PingID(id);
  mConnected = true;
  mConnectionIDs.insert(id);
  // Client ID first, then server ID, as HandleMessage reads them.
  DataStream info;
  info.WriteInt(int32_t(id));
  info.WriteInt(mOwnID);
  mUdp.SendToID(info, id, true, kNetConnectionInfo);
}

bool LanSession::ConnectToServer(const ServerEntry& server) {
  if (mConnected) return false;
  // ServerUdpAddress pairs the server's host with this socket's own port number, so both ends must
  // use the same UDP port.
  if (server.udpPort != mUdp.PortNumber) mUdp.SetPort(server.udpPort);
  mTcp.SetPort(server.tcpPort);
  mUdp.StartReceiving();
  // Connection information is taken only from the server joined here. Its messages are put in
  // order from the first one on, the connection information included, so none of them can
  // overtake it or be held back waiting for it: the record exists before the server can answer.
  mJoined = server;
  // Only the host matters from here on; ServerUdpAddress puts in the UDP port.
  mJoined.address.port = 0;
  mHaveServer = true;
  if (mDrev) mDrev->AddPeer(ServerUdpAddress());
  if (!mTcp.Connect(server.address)) {
    // Takes back the peer record made above, so a failed attempt leaves none behind.
    ForgetServer();
    return false;
  }
  mConnected = true;
  return true;
}

// A client that loses its server raises NetDisconnect and a server raises RemovePlayer, both
// before the ID leaves mConnectionIDs, so a handler can still find it there.
void LanSession::Disconnect(uint32_t id) {
  if (int(id) == mServerID && !mServer) {
    ArgumentCursor args = ArgumentBuffer::AcquireWith(id);
    if (mGroups) mGroups->CallFunction(kGameGroup, "NetDisconnect", args);
  }
  if (mServer) {
    ArgumentCursor args = ArgumentBuffer::AcquireWith(id);
    if (mGroups) mGroups->CallFunction(kGameGroup, "RemovePlayer", args);
    DataStream call;
    call.WriteString(kGameGroup);
    call.WriteString("RemovePlayer");
    mUdp.SendToID(call, 0, true, kNetCallGroup);
  }
  mTcp.CloseConnection(id);
  mUdp.Disconnect(id);
  mConnectionIDs.erase(id);
  if (int(id) == mServerID && !mServer) {
    mConnected = false;
    ForgetServer();
  }
}

void LanSession::CallOnGroup(const std::string& group, const std::string& function, bool toServer) {
  DataStream call;
  // Two NUL-terminated strings, so "Game" and "NewConnection" take 5 + 14 = 19 bytes. A name
  // holding a NUL, or a pair that does not fit the stream, is not sent.
  if (!call.WriteString(group) || !call.WriteString(function)) return;
  if (toServer) {
    // mServerID is -1 until the connection information arrives; calls to the server before then
    // are dropped.
    if (mServerID >= 0) mUdp.SendToID(call, uint32_t(mServerID), true, kNetCallGroup);
  } else {
    mUdp.SendToAll(call, true, kNetCallGroup);
  }
}

void LanSession::RequestUpdate(uint32_t objectID) {
  if (mServer || mServerID < 0) return;
  DataStream request;
  request.WriteInt(int32_t(objectID));
  mUdp.SendToID(request, uint32_t(mServerID), true, kNetRequestUpdate);
}

void LanSession::SendUpdate(uint32_t objectID) {
  if (!mServer || !mDrev) return;
  DataStream update;
  update.WriteInt(int32_t(objectID));
  DataStream state = mDrev->RequestNetUpdate(objectID);
  // The state follows the 4-byte object ID without a length of its own; the receiver takes all
  // that remains.
  if (!update.WriteBytes(state.Data(), state.Size())) {
    Log("Net update of object " + std::to_string(objectID) + " is too long to send", LOG_GENERAL);
    return;
  }
  mUdp.SendToAll(update, true, kNetObjectUpdate);
}

// AddPeer, RemovePeer and the check on connection information all use this address, so they agree
// on which peer is meant.
plat::NetAddress LanSession::ServerUdpAddress() const {
  plat::NetAddress a = mJoined.address;
  plat::SetHostPort(a, uint16_t(mUdp.PortNumber));
  return a;
}

void LanSession::ForgetServer() {
  if (mHaveServer && mDrev) mDrev->RemovePeer(ServerUdpAddress());
  // With the flag cleared, further calls remove nothing until the next join.
  mHaveServer = false;
}

void LanSession::Stop() {
  mServer = false;
  mAdvertising = false;
  mSearching = false;
  mUdp.StopReceiving();
  mAdvert->StopReceiving();
  mUdp.DisconnectAll();
  mTcp.StopListening();
  mTcp.CloseAll();
  mConnectionIDs.clear();
  mConnected = false;
  ForgetServer();
}

void LanSession::Reset() {
  // An mOwnID of -1 is what lets HandleMessage accept connection information again; Stop keeps
  // both IDs. Unlike Stop, this does not end listening or receiving.
  mOwnID = mServerID = -1;
  mServer = mConnected = mMessagesSeen = mAdvertising = mSearching = false;
  mUdp.DisconnectAll();
  ForgetServer();
  mTcp.CloseAll();
  mConnectionIDs.clear();
  mArrived.clear();
  mAdvert->servers.clear();
}

void LanSession::Refuse(const NetMessage& m, const std::string& why) {
  ++mRefused;
  // The first kLoggedDrops refusals are logged in full and the next one gives a single notice, so
  // a flood of bad messages cannot fill the log.
  if (mRefused <= kLoggedDrops) {
    Log("Refused network message of type " + std::to_string(m.type) + " from " + plat::AddressText(m.from) + ": " + why,
        LOG_GENERAL);
  } else if (mRefused == kLoggedDrops + 1) {
    Log("Further refused session messages are counted, not logged", LOG_GENERAL);
  }
}

bool LanSession::FromConnected(const NetMessage& m) const {
  uint32_t id;
  return mUdp.FindID(m.from, &id);
}

bool LanSession::FromServer(const NetMessage& m) const {
  // The sign test also keeps -1 from being looked up as connection 4294967295.
  if (mServer || mServerID < 0) return false;
  plat::NetAddress server;
  return mUdp.FindConnection(uint32_t(mServerID), &server) && plat::SameEndpoint(server, m.from);
}

void LanSession::HandleMessage(const NetMessage& message) {
  DataStream p;
  // The copy gives this call a read position of its own, starting at 0.
  p.CopyFrom(message.payload);
  switch (message.type) {
    case kNetCallGroup: {
      std::string group, function;
      if (!FromConnected(message)) return Refuse(message, "remote call from a peer not connected");
      if (!p.ReadString(group) || !p.ReadString(function)) return Refuse(message, "unreadable remote call");
      if (!mAllowed.count({group, function}))
        return Refuse(message, "remote call of " + group + "." + function + " not allowed");
      // The call passes no arguments: a peer chooses only among the allowed names.
      if (mGroups) mGroups->CallFunctionNoArgs(group, function);
      return;
    }
    case kNetRequestUpdate: {
      int32_t id;
      if (!mServer || !FromConnected(message)) return Refuse(message, "update request not to a server from its client");
      if (!p.ReadInt(id)) return Refuse(message, "unreadable update request");
      // The answer goes to every connected client, not just to the one that asked.
      SendUpdate(uint32_t(id));
      return;
    }
    case kNetObjectUpdate: {
      int32_t id;
      if (!FromServer(message)) return Refuse(message, "object update not from the server");
      if (!p.ReadInt(id)) return Refuse(message, "unreadable object update");
      DataStream state;
      // The position is past the object ID, so the state begins with the byte after it.
      state.TakeUnread(p);
      if (mDrev) mDrev->ApplyNetUpdate(uint32_t(id), state);
      return;
    }
    case kNetConnectionInfo: {
      int32_t clientID, serverID;
      // FromServer cannot serve here, since the server's ID arrives in this very message; the
      // sender is compared with the address joined instead.
      if (mServer || !mHaveServer || !plat::SameEndpoint(message.from, ServerUdpAddress()))
        return Refuse(message, "connection information not from the server joined");
      if (!p.ReadInt(clientID) || !p.ReadInt(serverID) || clientID < 0 || serverID < 0)
        return Refuse(message, "unreadable connection information");
      if (mOwnID >= 0) return;  // first time only
      mOwnID = clientID;
      mServerID = serverID;
      // From here on FromServer can recognise the server, so its object updates are accepted.
      mUdp.Connect(uint32_t(serverID), message.from);
      plat::NetAddress tcp = message.from;
      mTcp.MapConnection(uint32_t(serverID), tcp);
      mConnectionIDs.insert(uint32_t(serverID));
      // Raised last, so a handler finds both IDs and the server's connection already in place.
      ArgumentCursor args = ArgumentBuffer::AcquireWith(uint32_t(clientID), uint32_t(serverID));
      if (mGroups) mGroups->CallFunction(kGameGroup, "GotConnectionInfo", args);
      return;
    }
    default: Refuse(message, "unknown message type");
  }
}

void LanSession::OnAccept() {
  if (!mServer) {
    // Only a server takes clients; any other session turns the pending connection away.
    mTcp.AcceptPending(false, 0);
    return;
  }
  AcceptClient(mNextClientID++);
  CallGame("NewConnection");
}

void LanSession::OnLost(uint32_t id) {
  // As an int this ID is -1, which equals mServerID on a client without connection information;
  // Disconnect would take it for the loss of the server.
  if (id == uint32_t(-1)) return;
  Disconnect(id);
}

void LanSession::Update() {
  mTimer.Update();
  float dt = float(mTimer.DeltaSeconds());

  std::vector<NetMessage> arrived;
  // Handlers run on the swapped-out list, so messages queued meanwhile wait for the next turn and
  // a Reset from a handler cannot disturb the loop.
  arrived.swap(mArrived);
  for (const NetMessage& m : arrived) HandleMessage(m);
  if (!arrived.empty()) mMessagesSeen = true;

  if (mAdvertising) {
    mAdvertCountdown -= dt;
    if (mAdvertCountdown <= 0) {
      // Restarting from the full interval sends one advert however long the turn was: after 12
      // seconds the countdown is at -7, and one advert goes out, not two.
      mAdvertCountdown = kAdvertInterval;
      mAdvert->Broadcast(mBroadcast);
    }
  }

  if (mSearching) {
    for (const ServerEntry& s : mAdvert->servers) {
      // The search joins only servers on the UDP port already open here; the port change in
      // ConnectToServer serves direct callers.
      if (s.udpPort != mUdp.PortNumber) continue;
      if (ConnectToServer(s)) {
        CallGame("NowConnected");
        mSearching = false;
        mAdvert->StopReceiving();
        // Clearing the list invalidates s and the loop's iterator, so the break has to follow.
        mAdvert->servers.clear();
        break;
      }
    }
    // The time is compared before this turn's dt is added, and after the servers were tried. With
    // a timeout of 10 and turns of 4 seconds the checks see 0, 4, 8 and 12, so the fourth turn
    // gives up.
    if (mSearching && mSearchTime > mSearchTimeout) {
      mSearching = false;
      CallGame("NoServerFound");
    }
    mSearchTime += dt;
  }

  if (mConnected) {
    mResendCountdown -= dt;
    // Pings go out on a turn that handled messages and on the turn after a resend, not on every
    // turn.
    if (mMessagesSeen || mPingNext) {
      mUdp.PingAll();
      mMessagesSeen = false;
      mPingNext = false;
    }
    if (mResendCountdown <= 0) {
      mUdp.ResendAll(kResendBudget);
      mResendCountdown = kResendInterval;
      // The ping test above has already run this turn, so this takes effect in the next Update.
      mPingNext = true;
    }
  }
}

}  // namespace DREV
