#pragma once
// The network module: owns every socket, the per-peer state of the reliable protocol (sequence
// numbers, acknowledgements, unconfirmed and out-of-order lists, resends, pings), hands received
// messages to the socket components of their local port on the main thread, keeps the registry
// of net-update handlers and runs the LAN session when one is attached.
// Peers are keyed by address and port: several instances on one host stay apart.
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DREV/base/Assert.h"
#include "DREV/base/Timer.h"
#include "DREV/engine/Drev.h"
#include "network/message/NetMessage.h"
#include "network/socket/NetworkSocket.h"
#include "network/socket/SocketSink.h"

namespace DREV {

class NetSession;
class NetUpdateComp;
class NetUpdateHandler;
class TcpSocket;
class UdpSocket;

// Bounds of the per-peer lists: a peer far ahead or a sender far ahead of its acknowledgements
// waits for the gap to close instead of growing the lists without end.
constexpr int kMaxUnconfirmed = 1024;
constexpr int kMaxOutOfOrder = 1024;
constexpr int kResendAfterMs = 1000;
constexpr int kUnknownPing = 9999;
// The ping table: a pong from any address makes an entry, so it keeps at most this many, each
// for this long after its last pong.
constexpr int kMaxPings = 256;
constexpr int kPingLifeMs = 60000;
// Dropped messages logged one by one before the rest are only counted.
constexpr int kLoggedDrops = 20;

struct PeerRecord {
  int32_t newestTime = 0;
  int32_t lastInOrder = 0;
  int32_t lastSent = 0;
  int32_t highestAck = 0;
  std::vector<NetMessage> unconfirmed;  // in sending order
  std::vector<NetMessage> outOfOrder;   // ascending by seq, no two alike
};

// What was dropped, by reason; logged at shutdown.
struct NetStats {
  int malformed = 0;
  int duplicates = 0;
  int stale = 0;
  int outOfWindow = 0;
  int badAcks = 0;
  int badPort = 0;
};

class NetworkDrev : public Drev, public SocketSink {
 public:
  NetworkDrev();
  ~NetworkDrev() override;
  // The drev new components join: the one made last, or the one made current.
  static NetworkDrev* Instance();
  void MakeCurrent();

  void Init() override;
  void Shutdown() override;
  void RegisterTypes() override;
  void Update() override;
  void Reset() override {}
  std::string GetDescription() override { return "NetworkDrev"; }
  std::string GetName() override { return "NetworkDrev"; }

  // The address every socket binds to and sends from ("" or "0.0.0.0": any); false for bad text.
  bool SetLocalAddress(const std::string& dotted);
  uint32_t GetLocalAddress() const { return mLocalAddress; }

  // UDP ports.
  bool OpenUDPPort(int port, UdpSocket* component, bool receive);
  bool CloseUDPPort(int port);
  // Closes the port and forgets it.
  void RemoveUDPPort(int port);
  void SetReceiving(int port, bool receive);
  bool IsUDPPortOpen(int port) const { return mUdpPorts.count(port) != 0; }

  // TCP ports.
  bool AddTCPPort(int port, TcpSocket* component);
  void RemoveTCPPort(int port);
  void ClosePort(int port);
  bool Listen(int port);
  void StopListening(int port);
  bool Connect(int port, plat::NetAddress address);
  void StartConnection(int port, const plat::NetAddress& address);
  void CloseConnection(int port, const plat::NetAddress& address);
  bool HasConnection(int port, const plat::NetAddress& address);

  bool Send(NetMessage message);
  bool SendTCP(NetMessage message);
  void Resend(const plat::NetAddress& address, int budget);
  void SendPing(const plat::NetAddress& address);
  int GetPing(const plat::NetAddress& address);
  // Entries in the ping table.
  int PingCount();

  // Peer records, made and dropped by the UDP socket component.
  void AddPeer(const plat::NetAddress& address);
  void RemovePeer(const plat::NetAddress& address);
  bool HasPeer(const plat::NetAddress& address);
  // A copy of a peer's record, for inspection; false when none.
  bool GetPeer(const plat::NetAddress& address, PeerRecord* out);

  // Net-update registry.
  void RegisterNetUpdate(NetUpdateComp* component);
  void UnregisterNetUpdate(NetUpdateComp* component);
  void ApplyNetUpdate(uint32_t objectID, DataStream& stream);
  DataStream RequestNetUpdate(uint32_t objectID);

  // The session (the LAN session), attached by its constructor and detached by its destructor.
  void SetSession(NetSession* session) { mNetCont = session; }
  NetSession* GetSession() const { return mNetCont; }
  // The session, for requests that cannot go on without one: reports it when there is none.
  NetSession* RequireSession() const {
    DREV_ASSERT((mNetCont != NULL), "NetDrev");
    return mNetCont;
  }

  // Milliseconds of the network clock.
  int32_t ClockMs() const { return mClock.Milliseconds(); }
  NetStats GetStats();

  // SocketSink: socket threads, holding "Adding Recv Message".
  void Receive(NetMessage& message, bool tcp) override;
  void AddTCPConnection(plat::SocketHandle handle, const plat::NetAddress& address) override;
  void ReportLost(const plat::NetAddress& address) override;
  void CountMalformed(WireResult why, const plat::NetAddress& from) override;

 private:
  struct UdpPort {
    UdpSocket* component = nullptr;
    std::unique_ptr<NetworkSocket> sender;
    std::unique_ptr<NetworkSocket> receiver;
    std::list<NetMessage> inbox;
  };
  struct TcpPort {
    TcpSocket* component = nullptr;
    std::unique_ptr<NetworkSocket> listener;
    std::map<uint64_t, std::unique_ptr<NetworkSocket>> connections;
    std::list<NetMessage> inbox;
  };
  struct Accepted {
    int port;
    plat::NetAddress address;
  };

  static uint64_t Key(const plat::NetAddress& a) { return (uint64_t(a.address) << 16) | a.port; }
  std::unique_ptr<NetworkSocket> NewSocket(bool tcp);
  // Stops a socket's thread and deletes it once no lock it may wait for is held.
  void Retire(std::unique_ptr<NetworkSocket> socket);
  void DeleteRetired();
  void Deliver(NetMessage& message, bool tcp);
  void AnswerPing(const NetMessage& ping);
  // Takes a peer's acknowledgement when it names a message that was sent.
  void TakeAck(PeerRecord& peer, int32_t ack);
  UdpPort* FindUdp(int port);

  std::map<uint32_t, NetUpdateHandler*> mNetUpdates;
  NetSession* mNetCont = nullptr;
  std::vector<plat::NetAddress> mLostConnections;
  std::vector<Accepted> mAccepted;
  std::map<uint64_t, PeerRecord> mPeers;
  std::map<int, UdpPort> mUdpPorts;
  std::map<int, TcpPort> mTcpPorts;
  Timer mClock;
  struct PingEntry {
    int ms;
    int32_t at;  // clock ms of the pong
  };
  // Notes a round trip, dropping aged entries and, when full, the oldest.
  void RecordPing(uint64_t key, int ms);
  std::map<uint64_t, PingEntry> mPings;
  std::vector<std::unique_ptr<NetworkSocket>> mRetired;
  bool mInUpdate = false;
  uint32_t mLocalAddress = 0;
  NetStats mStats;
  bool mStatsLogged = false;
};

}  // namespace DREV
