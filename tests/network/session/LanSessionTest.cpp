// A LAN session of a server and two clients, each on its own loopback address with its own
// network drev: adverts on 127.255.255.255, search, connection IDs, "Game" group events, remote
// calls, a replicated object, a lost client, and every message a peer may not send refused.
#include <fstream>
#include <memory>
#include <set>

#include <gtest/gtest.h>

#include "../NetTestSupport.h"
#include "DREV/cog/CallGroups.h"
#include "common/TempDir.h"
#include "network/NetUpdateComp.h"
#include "network/session/LanSession.h"
#include "platform/sys/Clock.h"

using namespace DREV;
using namespace nettest;

namespace {

class Counter : public NetUpdateHandler {
 public:
  int32_t value = 0;
  DataStream MakeUpdate() override {
    DataStream s;
    s.WriteInt(value);
    return s;
  }
  void ApplyUpdate(DataStream& s) override { s.ReadInt(value); }
};

// One machine: its drev, its "Game" group with one recorder cog, and its session.
struct Machine {
  std::unique_ptr<NetworkDrev> drev;
  CallGroups groups;
  Cog* game = nullptr;
  std::unique_ptr<LanSession> session;

  NetRecorder* Rec() { return Comp<NetRecorder>(game, kNetRecorderID); }
  bool Saw(const std::string& call) { return game && Rec()->Count(call) > 0; }
};

class LanFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    CogManager::Instance().DestroyAll();
    MakeComposer("GameCog", {kNetRecorderID});
    port = FreePort();
    advertPort = FreePort();
    ASSERT_GT(port, 0);
    ASSERT_GT(advertPort, 0);
  }
  void TearDown() override {
    for (auto& m : machines) m->session.reset();
    CogManager::Instance().DestroyAll();
    machines.clear();
  }

  std::string AdvertFile(const std::string& local, int udp) {
    static int files = 0;
    std::string path = dir.File("NetAd" + std::to_string(++files) + ".xml");
    std::ofstream out(path);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Stream version=\"2.0\">\n\t<serializable>\n"
        << "\t\t<string name=\"ServerName\">Test Server</string>\n"
        << "\t\t<string name=\"BroadcastAddress\">127.255.255.255</string>\n"
        << "\t\t<string name=\"LocalAddress\">" << local << "</string>\n"
        << "\t\t<int name=\"AdvertPort\">" << advertPort << "</int>\n"
        << "\t\t<int name=\"UDPPort\">" << udp << "</int>\n"
        << "\t\t<int name=\"TCPPort\">" << port + 1 << "</int>\n"
        << "\t</serializable>\n</Stream>";
    return path;
  }

  Machine& Make(const std::string& local, int udp = 0) {
    machines.push_back(std::make_unique<Machine>());
    Machine& m = *machines.back();
    m.drev = std::make_unique<NetworkDrev>();
    m.drev->Init();
    m.drev->MakeCurrent();
    m.game = CogManager::Instance().Create("GameCog");
    m.game->JoinCallGroup(m.groups, "Game");
    m.session = std::make_unique<LanSession>(m.drev.get(), AdvertFile(local, udp ? udp : port), &m.groups);
    return m;
  }

  // One turn of every machine, the clocks a tenth of a second on.
  void Turn() {
    clock.Step(100);
    for (auto& m : machines) {
      if (m->session) m->drev->Update();
    }
  }
  // A turn is 100 ms of session time but the sockets run on real time: each turn leaves the
  // socket threads 2 ms, so a loaded machine still delivers an advert long before the search's
  // 10 s (100 turns) run out.
  bool Until(const std::function<bool()>& done) {
    return PumpUntil(
        done, [&] { Turn(); }, 20000, 2000);
  }

  // Server on 127.0.0.1, clients on .2 and .3, all connected.
  void Connect3() {
    Machine& s = Make("127.0.0.1");
    Machine& c1 = Make("127.0.0.2");
    Machine& c2 = Make("127.0.0.3");
    s.session->StartServer(0);
    c1.session->StartSearch();
    c2.session->StartSearch();
    ASSERT_TRUE(Until([&] { return c1.session->OwnID() >= 0 && c2.session->OwnID() >= 0; }));
  }
  Machine& Server() { return *machines[0]; }
  Machine& Client(int i) { return *machines[size_t(i)]; }

  plat::SteppedTimeSource clock{1000};
  plat::ScopedTimeSource useClock{&clock};
  drevtest::TempDir dir;
  int port = 0;
  int advertPort = 0;
  std::vector<std::unique_ptr<Machine>> machines;
};

TEST_F(LanFixture, ServerAndTwoClientsConnect) {
  Connect3();
  Machine& s = Server();
  std::set<int> ids = {Client(1).session->OwnID(), Client(2).session->OwnID()};
  EXPECT_EQ(ids, (std::set<int>{1, 2}));
  for (int i : {1, 2}) {
    LanSession& c = *Client(i).session;
    EXPECT_EQ(c.ServerID(), 0);
    EXPECT_TRUE(c.IsConnected());
    EXPECT_FALSE(c.IsSearching());
    EXPECT_EQ(Client(i).Rec()->Count("NowConnected"), 1);
    EXPECT_EQ(Client(i).Rec()->Count("GotConnectionInfo " + std::to_string(c.OwnID()) + " 0"), 1);
  }
  EXPECT_EQ(s.Rec()->Count("NewConnection"), 2);
  EXPECT_EQ(s.session->ConnectionIDs(), (std::set<uint32_t>{1, 2}));
  EXPECT_TRUE(s.session->IsServer());
  EXPECT_TRUE(s.session->IsAdvertising());
  EXPECT_EQ(s.session->Refused(), 0);
}

TEST_F(LanFixture, AServerWhoseTcpPortIsTakenDoesNotServe) {
  plat::SocketHandle taken = plat::OpenSocket(true);
  ASSERT_TRUE(plat::BindSocket(taken, Loopback("127.0.0.1", port + 1)));
  ASSERT_TRUE(plat::ListenSocket(taken, 1));
  Machine& s = Make("127.0.0.1");
  const uint32_t mark = LogMark();
  EXPECT_FALSE(s.session->StartServer(0));
  EXPECT_TRUE(LoggedSince(mark, "Cannot start the server"));
  EXPECT_FALSE(s.session->IsServer());
  EXPECT_FALSE(s.session->IsAdvertising());
  plat::CloseSocket(taken);
  // Once the port is free the same session serves.
  EXPECT_TRUE(s.session->StartServer(0));
  EXPECT_TRUE(s.session->IsAdvertising());
}

TEST_F(LanFixture, RemoteCallsReachEveryPeer) {
  Connect3();
  for (auto& m : machines) m->session->AllowRemoteCall("Game", "Hello");
  Server().session->CallOnGroup("Game", "Hello", false);
  ASSERT_TRUE(Until([&] { return Client(1).Saw("Hello") && Client(2).Saw("Hello"); }));
  Client(1).session->CallOnGroup("Game", "Hello", true);
  ASSERT_TRUE(Until([&] { return Server().Saw("Hello"); }));
  // Each call arrives once, though the session pings and resends around it.
  for (int i = 0; i < 60; ++i) Turn();
  EXPECT_EQ(Server().Rec()->Count("Hello"), 1);
  EXPECT_EQ(Client(1).Rec()->Count("Hello"), 1);
  EXPECT_EQ(Client(2).Rec()->Count("Hello"), 1);
}

TEST_F(LanFixture, ObjectsAreReplicatedFromTheServer) {
  Connect3();
  // The server's object, and its replica on each client under the same object ID.
  MakeComposer("Replicated", {COMP_NETUPDATECOMP});
  Server().drev->MakeCurrent();
  Cog* object = CogManager::Instance().Create("Replicated");
  ASSERT_NE(object, nullptr);
  Counter original, replica1, replica2;
  original.value = 41;
  auto* comp = Comp<NetUpdateComp>(object, COMP_NETUPDATECOMP);
  comp->SetHandler(&original);
  NetUpdateComp copy1, copy2;
  copy1.UseDrev(Client(1).drev.get());
  copy2.UseDrev(Client(2).drev.get());
  copy1.Attach(object);
  copy2.Attach(object);
  copy1.SetHandler(&replica1);
  copy2.SetHandler(&replica2);

  // A client asks; the server answers every client.
  copy1.RequestUpdate();
  ASSERT_TRUE(Until([&] { return replica1.value == 41 && replica2.value == 41; }));
  // The server sends a change on its own.
  original.value = 99;
  comp->SendUpdate();
  ASSERT_TRUE(Until([&] { return replica1.value == 99 && replica2.value == 99; }));
  // Clients send no updates: a client's own send does nothing, so the others keep theirs.
  replica1.value = 5;
  copy1.SendUpdate();
  for (int i = 0; i < 20; ++i) Turn();
  EXPECT_EQ(replica2.value, 99);
  EXPECT_EQ(original.value, 99);
}

// A machine that is in no session: what it sends is in no one's list of peers.
class Stranger {
 public:
  Stranger() : mSocket(plat::OpenSocket(false)) {
    plat::NetAddress at;
    plat::ParseAddress("127.0.0.9", 0, &at);
    plat::BindSocket(mSocket, at);
    plat::SetBroadcast(mSocket, true);
  }
  ~Stranger() { plat::CloseSocket(mSocket); }
  void Send(const char* dotted, int port, int type, const DataStream& payload, bool reliable = true, int seq = 1) {
    NetMessage m;
    m.type = type;
    m.system = false;
    m.reliable = reliable;
    m.seq = seq;
    m.AppendStream(payload);
    DataStream w;
    m.ToWire(w);
    plat::SendDatagramNow(mSocket, w.Data(), w.Size(), Loopback(dotted, port));
  }

 private:
  plat::SocketHandle mSocket;
};

DataStream Call(const std::string& group, const std::string& function) {
  DataStream s;
  s.WriteString(group);
  s.WriteString(function);
  return s;
}

DataStream Ints(std::initializer_list<int32_t> values) {
  DataStream s;
  for (int32_t v : values) s.WriteInt(v);
  return s;
}

TEST_F(LanFixture, ForbiddenMessagesAreRefused) {
  Connect3();
  Machine& s = Server();
  Machine& c1 = Client(1);
  Machine& c2 = Client(2);
  int c1ID = c1.session->OwnID();
  Counter held;
  held.value = 7;
  MakeComposer("Replicated", {COMP_NETUPDATECOMP});
  c2.drev->MakeCurrent();
  Cog* object = CogManager::Instance().Create("Replicated");
  Comp<NetUpdateComp>(object, COMP_NETUPDATECOMP)->SetHandler(&held);
  Stranger stranger;
  DataStream unterminated;
  unterminated.WriteBytes("Game", 4);

  struct Row {
    const char* what;
    std::function<void()> send;
    Machine* target;
    const char* reason;
  };
  const Row rows[] = {
      {"a call of a function not allowed, from a connected client",
       [&] { c1.session->Udp().SendToID(Call("Game", "Forbidden"), 0, true, kNetCallGroup); }, &s, "not allowed"},
      {"an allowed call from a stranger",
       [&] { stranger.Send("127.0.0.1", port, kNetCallGroup, Call("Game", "NewConnection")); }, &s, "not connected"},
      {"an unreadable call from a connected client",
       [&] { c1.session->Udp().SendToID(unterminated, 0, true, kNetCallGroup); }, &s, "unreadable remote call"},
      {"an object update from a client to the server",
       [&] {
         c1.session->Udp().SendToID(Ints({int32_t(object->GetID()), 1}), 0, true, kNetObjectUpdate);
       },
       &s, "object update not from the server"},
      {"an object update from a stranger to a client",
       [&] {
         stranger.Send("127.0.0.3", port, kNetObjectUpdate, Ints({int32_t(object->GetID()), 666}));
       },
       &c2, "object update not from the server"},
      {"an update request from a stranger", [&] { stranger.Send("127.0.0.1", port, kNetRequestUpdate, Ints({1})); }, &s,
       "update request not to a server"},
      {"an update request sent to a client", [&] { stranger.Send("127.0.0.3", port, kNetRequestUpdate, Ints({1})); },
       &c2, "update request not to a server"},
      {"connection information from a stranger",
       [&] {
         stranger.Send("127.0.0.3", port, kNetConnectionInfo, Ints({9, 9}));
       },
       &c2, "connection information not from the server joined"},
      {"connection information sent to the server",
       [&] {
         c1.session->Udp().SendToID(Ints({5, 5}), 0, true, kNetConnectionInfo);
       },
       &s, "connection information not from the server joined"},
      {"an unknown type", [&] { stranger.Send("127.0.0.1", port, 99, Ints({})); }, &s, "unknown message type"},
  };
  for (const Row& r : rows) {
    int before = r.target->session->Refused();
    size_t calls = r.target->Rec()->seen.calls.size();
    uint32_t mark = LogMark();
    r.send();
    EXPECT_TRUE(Until([&] { return r.target->session->Refused() == before + 1; })) << r.what;
    EXPECT_TRUE(LoggedSince(mark, r.reason)) << r.what;
    EXPECT_EQ(r.target->Rec()->seen.calls.size(), calls) << r.what << ": no event reached the game";
  }
  EXPECT_EQ(held.value, 7);
  EXPECT_EQ(c2.session->OwnID() >= 0, true);
  EXPECT_EQ(s.Rec()->Count("Forbidden"), 0);

  // A second connection information from the real server is ignored.
  int c2ID = c2.session->OwnID();
  s.session->Udp().SendToID(Ints({77, 78}), uint32_t(c2ID), true, kNetConnectionInfo);
  for (int i = 0; i < 30; ++i) Turn();
  EXPECT_EQ(c2.session->OwnID(), c2ID);
  EXPECT_EQ(c2.session->ServerID(), 0);
  EXPECT_EQ(c2.Rec()->Count("GotConnectionInfo 77 78"), 0);
  (void)c1ID;
}

// Servers are told apart by host and TCP port: two on one machine are both listed, and one
// heard again is one entry.
TEST_F(LanFixture, TwoServersOnOneHostAreTwoEntries) {
  Machine& c = Make("127.0.0.2");
  c.session->StartSearch();
  Stranger stranger;
  const int otherUdp = port + 5;  // not the client's: it lists them but joins neither
  for (int tcp : {1000, 1001, 1000}) {
    stranger.Send("127.255.255.255", advertPort, kNetAdvert, Ints({otherUdp, tcp}), false, -1);
  }
  EXPECT_TRUE(Until([&] { return c.session->Advert().servers.size() == 2; }));
  Turn();
  Turn();
  ASSERT_EQ(c.session->Advert().servers.size(), 2u);
  EXPECT_EQ(c.session->Advert().servers[0].tcpPort, 1000);
  EXPECT_EQ(c.session->Advert().servers[1].tcpPort, 1001);
}

// Adverts of ever new ports from one host (the network fuzz target sent them) stop at the bound.
TEST_F(LanFixture, TheServerListIsBounded) {
  Machine& c = Make("127.0.0.2");
  c.session->StartSearch();
  Stranger stranger;
  const int otherUdp = port + 5;
  const int sent = int(DREV::AdvertSocket::kMaxServers) + 6;
  for (int tcp = 1000; tcp < 1000 + sent; ++tcp)
    stranger.Send("127.255.255.255", advertPort, kNetAdvert, Ints({otherUdp, tcp}), false, -1);
  EXPECT_TRUE(Until([&] { return c.session->Advert().badAdverts >= 6; }));
  EXPECT_EQ(c.session->Advert().servers.size(), DREV::AdvertSocket::kMaxServers);
}

TEST_F(LanFixture, BadAdvertsAreDropped) {
  Machine& c = Make("127.0.0.2");
  c.session->StartSearch();
  Stranger stranger;
  struct Row {
    const char* what;
    DataStream payload;
    int type;
  };
  const Row rows[] = {
      {"no ports", Ints({}), kNetAdvert},
      {"one port", Ints({port}), kNetAdvert},
      {"port zero", Ints({0, port + 1}), kNetAdvert},
      {"port beyond 65535", Ints({port, 70000}), kNetAdvert},
      {"not an advert", Ints({port, port + 1}), kNetCallGroup},
  };
  for (const Row& r : rows) {
    int before = c.session->Advert().badAdverts;
    stranger.Send("127.255.255.255", advertPort, r.type, r.payload, false, -1);
    EXPECT_TRUE(Until([&] { return c.session->Advert().badAdverts == before + 1; })) << r.what;
  }
  EXPECT_TRUE(c.session->Advert().servers.empty());
  EXPECT_FALSE(c.session->IsConnected());
}

TEST_F(LanFixture, ALostClientIsRemovedOnTheServer) {
  Connect3();
  int gone = Client(2).session->OwnID();
  Client(2).session.reset();
  ASSERT_TRUE(Until([&] { return Server().Saw("RemovePlayer " + std::to_string(gone)); }));
  EXPECT_EQ(Server().session->ConnectionIDs(), (std::set<uint32_t>{uint32_t(3 - gone)}));
}

TEST_F(LanFixture, ClientLosesItsServer) {
  Connect3();
  Server().session.reset();
  ASSERT_TRUE(Until([&] { return Client(1).Saw("NetDisconnect 0") && Client(2).Saw("NetDisconnect 0"); }));
}

TEST_F(LanFixture, SearchWithoutAServerEndsAfterItsTimeOut) {
  Machine& c = Make("127.0.0.2");
  c.session->StartSearch();
  // 10 s of turns: still searching; then it gives up once.
  for (int i = 0; i < 100; ++i) Turn();
  EXPECT_TRUE(c.session->IsSearching());
  for (int i = 0; i < 5; ++i) Turn();
  EXPECT_FALSE(c.session->IsSearching());
  for (int i = 0; i < 50; ++i) Turn();
  EXPECT_EQ(c.Rec()->Count("NoServerFound"), 1);
  EXPECT_EQ(c.Rec()->Count("NowConnected"), 0);
}

TEST_F(LanFixture, ClientOnAnotherPortIgnoresTheAdverts) {
  Machine& s = Make("127.0.0.1");
  int otherPort = FreePort();
  Machine& c = Make("127.0.0.2", otherPort);
  s.session->StartServer(0);
  c.session->StartSearch();
  ASSERT_TRUE(Until([&] { return c.Saw("NoServerFound"); }));
  // It heard the server (an advert every 5 s) but did not take it.
  EXPECT_FALSE(c.session->IsConnected());
  EXPECT_EQ(c.Rec()->Count("NowConnected"), 0);
  EXPECT_EQ(s.Rec()->Count("NewConnection"), 0);
}

}  // namespace
