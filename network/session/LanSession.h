#pragma once
// The session layer for games on a local network: a server announces itself by broadcast adverts
// and accepts TCP connections; clients search for adverts, connect and receive a connection ID.
// On top of the drev's messages it carries remote calls on cog groups (50), object-update
// requests (75), object updates (85) and connection information (250), and raises its events on
// the call group "Game". Each message is taken only from a peer that may send it: remote calls
// from connected peers and only for the allowed functions, updates and connection information
// only from the server.
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "DREV/base/Timer.h"
#include "network/NetSession.h"
#include "network/TcpSocket.h"
#include "network/UdpSocket.h"
#include "network/session/NetAdvert.h"

namespace DREV {

class CallGroups;
class LanSession;
class NetworkDrev;

constexpr int kNetCallGroup = 50;
constexpr int kNetRequestUpdate = 75;
constexpr int kNetObjectUpdate = 85;
constexpr int kNetAdvert = 150;
constexpr int kNetConnectionInfo = 250;

// A server heard in an advert.
struct ServerEntry {
  int udpPort = 0;
  int tcpPort = 0;
  plat::NetAddress address;
};

// The socket that broadcasts and collects adverts.
class AdvertSocket : public UdpSocket {
 public:
  // Servers listed at most: adverts of made-up ports from one host would grow the list for ever.
  static constexpr size_t kMaxServers = 64;
  bool ReceivesBroadcasts() const override { return true; }
  // One advert of the session's ports and the advert data to the address, on this port.
  bool Broadcast(const plat::NetAddress& to);

  int AdvertisedUDP = 0;
  int AdvertisedTCP = 0;
  DataStream AdvertData;
  std::vector<ServerEntry> servers;
  int badAdverts = 0;

 protected:
  void CallOwner(const std::string& function) override;

 private:
  bool mFullLogged = false;
};

class LanSession : public NetSession {
 public:
  // Reads its settings from advertFile, binds the drev to their local address and opens its
  // ports; group events go to groups (the engine's call groups when null).
  explicit LanSession(NetworkDrev* drev = nullptr, const std::string& advertFile = "Data/NetAd.xml",
                      CallGroups* groups = nullptr);
  // Detaches from the drev; its sockets close.
  ~LanSession() override;
  LanSession(const LanSession&) = delete;
  LanSession& operator=(const LanSession&) = delete;

  // Listens and advertises; false (logged, nothing started) when its ports cannot be used.
  bool StartServer(uint32_t id);
  void StartSearch(float timeout = 10.0f);
  void AcceptClient(uint32_t id);
  bool ConnectToServer(const ServerEntry& server);
  void Disconnect(uint32_t id);
  void CallOnGroup(const std::string& group, const std::string& function, bool toServer);
  void RequestUpdate(uint32_t objectID) override;
  void SendUpdate(uint32_t objectID) override;
  void Stop();
  void Reset();
  // Once a turn, from the drev.
  void Update() override;

  // Lets peers call this function on this group by a type 50 message.
  void AllowRemoteCall(const std::string& group, const std::string& function);

  bool IsServer() const { return mServer; }
  bool IsConnected() const { return mConnected; }
  bool IsSearching() const { return mSearching; }
  bool IsAdvertising() const { return mAdvertising; }
  int OwnID() const { return mOwnID; }
  int ServerID() const { return mServerID; }
  const std::set<uint32_t>& ConnectionIDs() const { return mConnectionIDs; }
  const NetAdvertSettings& Settings() const { return mSettings; }
  UdpSocket& Udp() { return mUdp; }
  TcpSocket& Tcp() { return mTcp; }
  AdvertSocket& Advert() { return *mAdvert; }
  // Messages refused because their sender may not send them, or that could not be read.
  int Refused() const { return mRefused; }

  // Handles one message of the session's UDP port (the fuzz target feeds this directly).
  void HandleMessage(const NetMessage& message);

 private:
  class SessionUdp : public UdpSocket {
   public:
    LanSession* session = nullptr;

   protected:
    void CallOwner(const std::string& function) override;
  };
  class SessionTcp : public TcpSocket {
   public:
    LanSession* session = nullptr;

   protected:
    void CallOwner(const std::string& function, ArgumentCursor& args) override;
  };

  void Refuse(const NetMessage& m, const std::string& why);
  void CallGame(const std::string& function);
  bool FromServer(const NetMessage& m) const;
  bool FromConnected(const NetMessage& m) const;
  plat::NetAddress ServerUdpAddress() const;
  // Drops the record made for the server joined, when its connection information never came.
  void ForgetServer();
  void OnAccept();
  void OnLost(uint32_t id);

  SessionUdp mUdp;
  SessionTcp mTcp;
  Timer mTimer;
  std::set<uint32_t> mConnectionIDs;
  bool mServer = false;
  bool mConnected = false;
  bool mMessagesSeen = false;
  bool mAdvertising = false;
  bool mSearching = false;
  float mSearchTime = 0;
  float mSearchTimeout = 10.0f;
  std::string mAdvertFile;
  int mServerID = -1;
  int mOwnID = -1;
  AdvertSocket* mAdvert;

  NetworkDrev* mDrev;
  CallGroups* mGroups;
  NetAdvertSettings mSettings;
  plat::NetAddress mBroadcast;
  float mAdvertCountdown = 5.0f;
  float mResendCountdown = 5.0f;
  bool mPingNext = false;
  bool mHaveServer = false;
  ServerEntry mJoined;
  uint32_t mNextClientID = 1;
  std::vector<NetMessage> mArrived;
  std::set<std::pair<std::string, std::string>> mAllowed;
  int mRefused = 0;
};

}  // namespace DREV
