// The socket components: taken ports, accepting and mapping TCP connections, TCP messages to the
// cog's receive function, lost connections with and without an ID, and UDP connections by ID.
#include <memory>

#include <gtest/gtest.h>

#include "DREV/stream/Serialization.h"
#include "NetTestSupport.h"
#include "common/TempDir.h"
#include "network/NetUpdateComp.h"
#include "platform/sys/Clock.h"

using namespace DREV;
using namespace nettest;

namespace {

// Runs the UDP and TCP socket components over real loopback sockets, each test on a fresh drev and
// a port from FreePort. A test builds cogs with MakeUdp or MakeTcp, drives them from raw client
// sockets or a second drev, and waits with Until, which keeps updating the drev until the cog's
// recorder shows the expected callbacks. The recorder on each cog is what the tests read for
// accepts, received values and lost IDs. Cogs must be made after their drev is current and
// destroyed before it goes.
class ComponentFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    CogManager::Instance().DestroyAll();
    port = FreePort();
    ASSERT_GT(port, 0);
    drev = std::make_unique<NetworkDrev>();
    drev->SetLocalAddress("127.0.0.1");
    drev->Init();
    drev->MakeCurrent();
  }
  void TearDown() override {
    // The cogs go first, while the drev in which their sockets opened ports still exists.
    CogManager::Instance().DestroyAll();
    drev.reset();
  }
  Cog* MakeUdp(int p) {
    MakeComposer("UdpCog", {COMP_UDPSOCKET, kNetRecorderID});
    Cog* c = CogManager::Instance().Allocate("UdpCog");
    // The port is set between Allocate and Init because Init is what opens it; a number set later
    // would come too late.
    Comp<UdpSocket>(c, COMP_UDPSOCKET)->PortNumber = p;
    c->Init();
    return c;
  }
  Cog* MakeTcp(int p) {
    MakeComposer("TcpCog", {COMP_TCPSOCKET, kNetRecorderID});
    Cog* c = CogManager::Instance().Allocate("TcpCog");
    auto* tcp = Comp<TcpSocket>(c, COMP_TCPSOCKET);
    tcp->PortNumber = p;
    // These names pick the recorder's functions: "OnAccept" is what the tests count for incoming
    // connections, and "OnTcp" fills tcpValues.
    tcp->AcceptingCallback = "OnAccept";
    tcp->ReceiveCallback = "OnTcp";
    c->Init();
    return c;
  }
  // Updates only the fixture's drev between checks. A test with a second drev has to update that
  // one itself, inside the condition or with its own PumpUntil.
  bool Until(const std::function<bool()>& done) {
    return PumpUntil(done, [&] { drev->Update(); });
  }

  int port = 0;
  std::unique_ptr<NetworkDrev> drev;
};

TEST_F(ComponentFixture, TakenPorts) {
  struct Row {
    const char* what;
    bool firstTcp, secondTcp;
    bool secondGetsPort;
    // Null when no message is expected; the log is then not checked.
    const char* logged;
  };
  // The order of a mixed pair matters: UDP is refused after TCP, but TCP still gets the port after
  // UDP, so both orders have a row.
  const Row rows[] = {
      {"two UDP sockets on one port", false, false, false, "Attemped to create Socket on used Port"},
      {"UDP on a TCP socket's port", true, false, false, "Attemped to create Socket on used Port"},
      {"TCP on a UDP socket's port", false, true, true, nullptr},
      {"two TCP sockets on one port", true, true, false, "Attempted to Create Multiple TCP Connections on same Port"},
  };
  for (const Row& r : rows) {
    CogManager::Instance().DestroyAll();
    // Taken before this row's sockets are made. The first two rows expect the same text, so
    // without the mark the second could pass on the first one's message.
    uint32_t mark = LogMark();
    Cog* first = r.firstTcp ? MakeTcp(port) : MakeUdp(port);
    Cog* second = r.secondTcp ? MakeTcp(port) : MakeUdp(port);
    // A refused port does not stop the cog from being made; the refusal shows only in HasPort.
    ASSERT_TRUE(first && second) << r.what;
    bool has = r.secondTcp ? Comp<TcpSocket>(second, COMP_TCPSOCKET)->HasPort()
                           : Comp<UdpSocket>(second, COMP_UDPSOCKET)->HasPort();
    EXPECT_EQ(has, r.secondGetsPort) << r.what;
    if (r.logged) { EXPECT_TRUE(LoggedSince(mark, r.logged)) << r.what; }
    // A socket without a port sends nothing.
    if (!r.secondTcp) {
      // Reached in the first two rows, and in both the second socket was refused its port.
      auto* udp = Comp<UdpSocket>(second, COMP_UDPSOCKET);
      EXPECT_FALSE(udp->SendTo(DataStream(), Loopback("127.0.0.1", port), false, 1)) << r.what;
    }
  }
  CogManager::Instance().DestroyAll();
  // The port of a destroyed socket is free again.
  Cog* again = MakeUdp(port);
  EXPECT_TRUE(Comp<UdpSocket>(again, COMP_UDPSOCKET)->HasPort());
}

TEST_F(ComponentFixture, UdpConnectionsByID) {
  Cog* c = MakeUdp(port);
  auto* udp = Comp<UdpSocket>(c, COMP_UDPSOCKET);
  plat::NetAddress peer = Loopback("127.0.0.6", 1);
  udp->Connect(3, peer);
  plat::NetAddress onPort = Loopback("127.0.0.6", port);
  EXPECT_TRUE(drev->HasPeer(onPort));
  // Nobody receives at this address. For UDP, true means that the message was accepted for
  // sending, not that it arrived.
  EXPECT_TRUE(udp->SendToID(DataStream(), 3, true, 1));
  EXPECT_FALSE(udp->SendToID(DataStream(), 4, true, 1));
  udp->Disconnect(3);
  EXPECT_FALSE(drev->HasPeer(onPort));
  // Two IDs of one endpoint share its record: it stays until the last of them goes.
  udp->Connect(6, peer);
  udp->Connect(7, peer);
  uint32_t id = 0;
  ASSERT_TRUE(udp->FindID(onPort, &id));
  // 6 is both the lower ID and the one connected first, so either rule for choosing between 6 and
  // 7 would give it.
  EXPECT_EQ(id, 6u);
  // The port counts in the lookup: the host is the same here, and port + 1 alone makes it fail.
  EXPECT_FALSE(udp->FindID(Loopback("127.0.0.6", port + 1), &id));
  udp->Disconnect(6);
  EXPECT_TRUE(drev->HasPeer(onPort));
  EXPECT_TRUE(udp->SendToID(DataStream(), 7, true, 1));
  udp->Connect(7, Loopback("127.0.0.16", 1));  // moved elsewhere: the old record goes with it
  EXPECT_FALSE(drev->HasPeer(onPort));
  // Empties the table, so that finding it empty below shows that the next Connect added nothing.
  udp->Disconnect(7);
  // Without ConnectedSocket the ID operations do nothing.
  udp->ConnectedSocket = false;
  udp->Connect(5, peer);
  EXPECT_TRUE(udp->Connections().empty());
  EXPECT_EQ(udp->GetPingID(5), -1);
}

TEST_F(ComponentFixture, AcceptedConnectionsDeliverAndAreLost) {
  Cog* server = MakeTcp(port);
  auto* tcp = Comp<TcpSocket>(server, COMP_TCPSOCKET);
  auto* rec = Comp<NetRecorder>(server, kNetRecorderID);
  // MakeTcp only opens the port; clients can connect once Listen has been called.
  tcp->Listen();
  ASSERT_TRUE(tcp->IsListening());

  // A raw client stands for the peer.
  auto connect = [&](const char* from) {
    plat::SocketHandle s = plat::OpenSocket(true);
    plat::NetAddress at;
    // Port 0 lets the system choose the client's source port. Only the host is fixed, and it is
    // what tells the test's clients apart.
    plat::ParseAddress(from, 0, &at);
    // Binding has to come before connecting, or the system would choose the source address and the
    // server would not see the one given.
    plat::BindSocket(s, at);
    plat::ConnectSocket(s, Loopback("127.0.0.1", port), nullptr);
    return s;
  };
  plat::SocketHandle first = connect("127.0.0.7");
  ASSERT_TRUE(Until([&] { return rec->Count("OnAccept") == 1; }));
  ASSERT_TRUE(tcp->HasPending());
  EXPECT_EQ(plat::AddressText(tcp->PendingAddress()), "127.0.0.7");
  // Answers the waiting connection and files it under ID 5. Until this call it is only pending and
  // has no ID.
  tcp->AcceptPending(true, 5);
  EXPECT_FALSE(tcp->HasPending());

  // A second peer accepted under the same ID replaces the first and says so.
  plat::SocketHandle second = connect("127.0.0.8");
  ASSERT_TRUE(Until([&] { return rec->Count("OnAccept") == 2; }));
  uint32_t mark = LogMark();
  tcp->AcceptPending(true, 5);
  EXPECT_TRUE(LoggedSince(mark, "Mapping New TCP Connection over existing Connection!"));
  EXPECT_EQ(plat::AddressText(tcp->Connections().at(5)), "127.0.0.8");

  // Its messages reach the cog's receive function in order.
  NetMessage m;
  m.system = false;
  m.reliable = true;
  for (int32_t v : {4, 5}) {
    // The message object is reused; without clearing, the second one would carry 4 and 5 instead
    // of 5 alone.
    m.ClearPayload();
    m.payload.WriteInt(v);
    DataStream w;
    m.ToWire(w);
    // TCP keeps no message boundaries, so both messages may arrive in one read and have to be
    // split again from their wire form.
    plat::SendBytes(second, w.Data(), w.Size());
  }
  ASSERT_TRUE(Until([&] { return rec->seen.tcpValues.size() == 2; }));
  EXPECT_EQ(rec->seen.tcpValues, (std::vector<int32_t>{4, 5}));

  // The peer goes: "TCPConnectionLost" with its ID.
  plat::CloseSocket(second);
  ASSERT_TRUE(Until([&] { return rec->seen.lost.size() == 1; }));
  EXPECT_EQ(rec->seen.lost[0], 5u);
  EXPECT_TRUE(tcp->Connections().empty());

  // Closed only now, so that this client's own closing cannot be the loss counted above.
  plat::CloseSocket(first);
}

// A peer that connects again from its address: the drev keeps its newer connection, the older
// one's ID is lost at once (so a session drops that player), and the new one gets its own ID.
TEST_F(ComponentFixture, AReconnectLosesTheOldIDAndTakesAFreshOne) {
  Cog* server = MakeTcp(port);
  auto* tcp = Comp<TcpSocket>(server, COMP_TCPSOCKET);
  auto* rec = Comp<NetRecorder>(server, kNetRecorderID);
  tcp->Listen();
  ASSERT_TRUE(tcp->IsListening());
  auto connect = [&] {
    plat::SocketHandle s = plat::OpenSocket(true);
    // Both clients use the same host with a source port chosen by the system, so the second looks
    // like the same peer coming back.
    plat::BindSocket(s, Loopback("127.0.0.9", 0));
    plat::ConnectSocket(s, Loopback("127.0.0.1", port), nullptr);
    return s;
  };
  plat::SocketHandle first = connect();
  ASSERT_TRUE(Until([&] { return rec->Count("OnAccept") == 1; }));
  tcp->AcceptPending(true, 1);
  plat::SocketHandle second = connect();
  ASSERT_TRUE(Until([&] { return rec->Count("OnAccept") == 2; }));
  // Checked without further updates: the loss of ID 1 has to be reported by the time the second
  // accept is. The first client has not closed its socket, so the loss comes from the drev
  // replacing the connection.
  EXPECT_EQ(rec->seen.lost, (std::vector<uint32_t>{1}));
  EXPECT_TRUE(tcp->Connections().empty());
  // The table is empty at this point, so ID 2 becomes its single entry instead of replacing one.
  tcp->AcceptPending(true, 2);
  ASSERT_EQ(tcp->Connections().size(), 1u);
  EXPECT_EQ(plat::AddressText(tcp->Connections().at(2)), "127.0.0.9");
  // The new connection carries messages; its loss names its own ID.
  NetMessage m;
  m.system = false;
  m.reliable = true;
  m.payload.WriteInt(11);
  DataStream w;
  m.ToWire(w);
  plat::SendBytes(second, w.Data(), w.Size());
  ASSERT_TRUE(Until([&] { return rec->seen.tcpValues.size() == 1; }));
  plat::CloseSocket(second);
  ASSERT_TRUE(Until([&] { return rec->seen.lost.size() == 2; }));
  EXPECT_EQ(rec->seen.lost[1], 2u);
  EXPECT_TRUE(tcp->Connections().empty());
  plat::CloseSocket(first);
}

TEST_F(ComponentFixture, RefusedConnectionIsLostWithoutAnID) {
  // Nobody listens on the port: the connection fails on its own thread and is reported as
  // lost, under no ID (4294967295).
  Cog* c = MakeTcp(port);
  auto* tcp = Comp<TcpSocket>(c, COMP_TCPSOCKET);
  auto* rec = Comp<NetRecorder>(c, kNetRecorderID);
  // True means only that the attempt has started. The refusal comes later and is seen through the
  // updates below.
  ASSERT_TRUE(tcp->Connect(Loopback("127.0.0.4", port)));
  ASSERT_TRUE(Until([&] { return rec->seen.lost.size() == 1; }));
  // This is the largest uint32_t, 2^32 - 1. No MapConnection call gave the address an ID, so there
  // is none to report.
  EXPECT_EQ(rec->seen.lost[0], 4294967295u);
  EXPECT_FALSE(drev->HasConnection(port, Loopback("127.0.0.4", port)));
}

TEST_F(ComponentFixture, TcpSocketsConnectAndSend) {
  NetworkDrev other;
  // A different local address lets both drevs open the same port number on one machine.
  other.SetLocalAddress("127.0.0.2");
  other.Init();
  drev->MakeCurrent();
  Cog* server = MakeTcp(port);
  auto* serverTcp = Comp<TcpSocket>(server, COMP_TCPSOCKET);
  auto* serverRec = Comp<NetRecorder>(server, kNetRecorderID);
  serverTcp->Listen();
  // A socket belongs to the drev that is current when its cog is made, so the switch has to come
  // before the client's MakeTcp.
  other.MakeCurrent();
  Cog* client = MakeTcp(port);
  auto* clientTcp = Comp<TcpSocket>(client, COMP_TCPSOCKET);
  ASSERT_TRUE(clientTcp->HasPort());
  ASSERT_TRUE(clientTcp->Connect(Loopback("127.0.0.1", port)));
  // Connect takes no ID, so the outgoing connection is given one here; Send finds its connection
  // by that ID, and 8 below has none.
  clientTcp->MapConnection(0, Loopback("127.0.0.1", port));
  ASSERT_TRUE(Until([&] { return serverRec->Count("OnAccept") == 1; }));
  serverTcp->AcceptPending(true, 1);
  DataStream p;
  p.WriteInt(31);
  EXPECT_TRUE(clientTcp->Send(p, 0, 9));
  EXPECT_FALSE(clientTcp->Send(p, 8, 9));
  ASSERT_TRUE(Until([&] {
    // Until updates only the server's drev; the client's is updated here so that both ends move
    // on.
    other.Update();
    return serverRec->seen.tcpValues.size() == 1;
  }));
  EXPECT_EQ(serverRec->seen.tcpValues[0], 31);
  DataStream back;
  back.WriteInt(32);
  serverTcp->SendToAll(back, 9);
  auto* clientRec = Comp<NetRecorder>(client, kNetRecorderID);
  ASSERT_TRUE(PumpUntil([&] { return clientRec->seen.tcpValues.size() == 1; }, [&] { other.Update(); }));
  EXPECT_EQ(clientRec->seen.tcpValues[0], 32);
  // The local drev is destroyed when this test returns, before TearDown runs, so the client cog
  // has to be gone by then.
  CogManager::Instance().DestroyAll();
}

}  // namespace

namespace {

TEST_F(ComponentFixture, SocketFieldsAreWrittenAndReadBack) {
  MakeComposer("Sockets", {COMP_UDPSOCKET, COMP_TCPSOCKET, COMP_NETUPDATECOMP});
  Cog* c = CogManager::Instance().Allocate("Sockets");
  auto* udp = Comp<UdpSocket>(c, COMP_UDPSOCKET);
  auto* tcp = Comp<TcpSocket>(c, COMP_TCPSOCKET);
  udp->PortNumber = port;
  udp->SendAtStart = true;
  udp->ConnectedSocket = false;
  udp->ReceiveCallback = "OnUdp";
  // A different port from the UDP socket's, so that a mix-up of the two PortNumber fields would
  // show after loading.
  tcp->PortNumber = port + 1;
  tcp->ReceiveCallback = "OnTcp";
  tcp->AcceptingCallback = "OnAccept";
  tcp->ConnectingCallback = "OnConnect";
  c->Init();
  drevtest::TempDir dir;
  std::string file = dir.File("sockets.xml");
  ASSERT_TRUE(SaveCogToXmlFile(*c, file));
  std::string text = drevtest::ReadFile(file);
  // The fields in their stored order, after the type name and number.
  const char* inOrder[] = {"<comp name=\"UDP Socket\" CompID=\"70\">",
                           "name=\"PortNumber\"",
                           "name=\"SendAtStart\">true",
                           "name=\"RecvAtStart\">false",
                           "name=\"ConnectedSocket\">false",
                           "name=\"ReceiveCallback\">OnUdp",
                           "<comp name=\"TCP Socket\" CompID=\"71\">",
                           "name=\"PortNumber\"",
                           "name=\"ReceiveCallback\">OnTcp",
                           "name=\"AcceptingCallback\">OnAccept",
                           "name=\"ConnectingCallback\">OnConnect",
                           "<comp name=\"NetUpdateComp\" CompID=\"72\">"};
  size_t at = 0;
  for (const char* piece : inOrder) {
    // Each search starts at the previous match, which checks the order as well as the presence.
    // The second "PortNumber" can match only after the TCP tag, so the UDP one cannot stand in for
    // it.
    size_t found = text.find(piece, at);
    ASSERT_NE(found, std::string::npos) << piece << "\n" << text;
    at = found;
  }
  // Frees both ports; otherwise the loaded copy would find them taken and its HasPort checks would
  // fail.
  CogManager::Instance().DestroyAll();
  Cog* back = CogManager::Instance().Create(file);
  ASSERT_NE(back, nullptr);
  auto* udp2 = Comp<UdpSocket>(back, COMP_UDPSOCKET);
  auto* tcp2 = Comp<TcpSocket>(back, COMP_TCPSOCKET);
  EXPECT_EQ(udp2->PortNumber, port);
  EXPECT_TRUE(udp2->SendAtStart);
  EXPECT_FALSE(udp2->ConnectedSocket);
  EXPECT_EQ(udp2->ReceiveCallback, "OnUdp");
  // Shows that creating from the file also starts the sockets, beyond restoring their fields.
  EXPECT_TRUE(udp2->HasPort());
  EXPECT_EQ(tcp2->PortNumber, port + 1);
  EXPECT_EQ(tcp2->AcceptingCallback, "OnAccept");
  EXPECT_EQ(tcp2->ConnectingCallback, "OnConnect");
  EXPECT_TRUE(tcp2->HasPort());
}

}  // namespace
