// The network drev: in-order delivery with the out-of-order list, duplicates and stale copies,
// acknowledgements it must not believe, sends that are refused without leaving a hole, resends
// on the clock, pings, the net-update registry, and 10 000 reliable messages through loss,
// duplication and reordering delivered exactly once and in order to the cog function of their port.
#include <climits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "DREV/base/Assert.h"
#include "NetTestSupport.h"
#include "network/NetUpdateComp.h"
#include "platform/net/FaultyDatagrams.h"
#include "platform/sys/Clock.h"

using namespace DREV;
using namespace nettest;

namespace {

DataStream IntPayload(int32_t v) {
  DataStream s;
  s.WriteInt(v);
  return s;
}

// A drev on a stepped clock with one cog of a UDP socket and a recorder on a free port.
class DrevFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    CogManager::Instance().DestroyAll();
    port = FreePort();
    ASSERT_GT(port, 0);
    drev = std::make_unique<NetworkDrev>();
    drev->Init();
    cog = MakePortCog(*drev, port, false);
    ASSERT_NE(cog, nullptr);
    peer = Loopback("127.0.0.5", port);
  }
  void TearDown() override {
    CogManager::Instance().DestroyAll();
    drev.reset();
  }

  Cog* MakePortCog(NetworkDrev& d, int p, bool receive) {
    MakeComposer("NetPort", {COMP_UDPSOCKET, kNetRecorderID});
    d.MakeCurrent();
    Cog* c = CogManager::Instance().Allocate("NetPort");
    if (!c) return nullptr;
    auto* udp = Comp<UdpSocket>(c, COMP_UDPSOCKET);
    udp->PortNumber = p;
    udp->RecvAtStart = receive;
    udp->ReceiveCallback = "OnUdp";
    c->Init();
    return c;
  }

  UdpSocket* Udp() { return Comp<UdpSocket>(cog, COMP_UDPSOCKET); }
  NetRecorder* Rec() { return Comp<NetRecorder>(cog, kNetRecorderID); }

  // A message as the socket thread hands it over: from the peer, on the port.
  NetMessage From(int32_t value, bool reliable, int32_t seq, int32_t time = 0, int32_t ack = -1) {
    NetMessage m;
    m.from = peer;
    m.system = false;
    m.reliable = reliable;
    m.seq = seq;
    m.time = time;
    m.ack = ack;
    m.type = 7;
    m.AppendPayload(&value, 4);
    return m;
  }

  plat::SteppedTimeSource clock{1000};  // one tick a millisecond
  plat::ScopedTimeSource useClock{&clock};
  int port = 0;
  std::unique_ptr<NetworkDrev> drev;
  Cog* cog = nullptr;
  plat::NetAddress peer;
};

TEST_F(DrevFixture, ReliableMessagesAreDeliveredOnceInOrder) {
  struct Row {
    const char* what;
    std::vector<int32_t> arriving;  // sequence numbers, payload = seq
    std::vector<int32_t> delivered;
  };
  const Row rows[] = {
      {"in order", {1, 2, 3}, {1, 2, 3}},
      {"1 3 2, then 2 again", {1, 3, 2, 2}, {1, 2, 3}},
      {"1 4 3 2", {1, 4, 3, 2}, {1, 2, 3, 4}},
      {"a resend of a stored one while the gap is open", {3, 3, 2, 1}, {1, 2, 3}},
      {"stored copies older than a new arrival", {2, 3, 1, 2, 3, 4}, {1, 2, 3, 4}},
      {"repeats of the first", {1, 1, 1}, {1}},
      {"gap never closed", {1, 3, 4}, {1}},
      {"nothing at or below the start", {0, -1, INT_MIN, 1}, {1}},
      {"far ahead is refused, not stored", {INT_MAX, 1025, 1, 2}, {1, 2}},
      {"just inside the window", {1024, 1}, {1}},
  };
  for (const Row& r : rows) {
    drev->RemovePeer(peer);
    drev->AddPeer(peer);
    Rec()->seen = {};
    for (int32_t seq : r.arriving) {
      NetMessage m = From(seq, true, seq);
      drev->Receive(m, false);
    }
    drev->Update();
    EXPECT_EQ(Rec()->seen.values, r.delivered) << r.what;
    EXPECT_EQ(Rec()->seen.udpCalls, r.delivered.empty() ? 0 : 1) << r.what << ": one call a turn";
    PeerRecord rec;
    ASSERT_TRUE(drev->GetPeer(peer, &rec));
    EXPECT_LE(rec.outOfOrder.size(), size_t(kMaxOutOfOrder)) << r.what;
    for (size_t i = 1; i < rec.outOfOrder.size(); ++i)
      EXPECT_LT(rec.outOfOrder[i - 1].seq, rec.outOfOrder[i].seq) << r.what;
  }
}

TEST_F(DrevFixture, UnreliableMessagesOlderThanTheNewestAreDropped) {
  struct Row {
    const char* what;
    std::vector<int32_t> times;  // payload = time
    std::vector<int32_t> delivered;
  };
  const Row rows[] = {
      {"rising", {10, 20, 30}, {10, 20, 30}},
      {"an older one", {10, 5, 11}, {10, 11}},
      {"the same millisecond is not older", {10, 10}, {10, 10}},
  };
  for (const Row& r : rows) {
    drev->RemovePeer(peer);
    drev->AddPeer(peer);
    Rec()->seen = {};
    for (int32_t t : r.times) {
      NetMessage m = From(t, false, -1, t);
      drev->Receive(m, false);
    }
    drev->Update();
    EXPECT_EQ(Rec()->seen.values, r.delivered) << r.what;
  }
}

TEST_F(DrevFixture, WithoutAPeerRecordMessagesArriveAsTheyCome) {
  for (int32_t seq : {3, 1, 2, 2}) {
    NetMessage m = From(seq, true, seq);
    drev->Receive(m, false);
  }
  drev->Update();
  EXPECT_EQ(Rec()->seen.values, (std::vector<int32_t>{3, 1, 2, 2}));
}

TEST_F(DrevFixture, MessagesForAPortNobodyOpenedAreDropped) {
  NetMessage m = From(1, false, -1);
  plat::SetHostPort(m.from, uint16_t(port == 65535 ? 1 : port + 1));
  drev->Receive(m, false);
  drev->Update();
  EXPECT_TRUE(Rec()->seen.values.empty());
  EXPECT_EQ(drev->GetStats().badPort, 1);
  EXPECT_TRUE(Logged("Weird Network UDP Error - Recieved on Bad Port"));
}

TEST_F(DrevFixture, AFloodOfBadDatagramsIsCountedNotLogged) {
  uint32_t mark = LogMark();
  for (int i = 0; i < 3 * kLoggedDrops; ++i) drev->CountMalformed(WireResult::SHORT, peer);
  EXPECT_EQ(drev->GetStats().malformed, 3 * kLoggedDrops);
  EXPECT_TRUE(LoggedSince(mark, "Further malformed network messages are counted, not logged"));
  auto lines = Console::Instance().DisplayLines(Console::kDisplayLines);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().message, "Further malformed network messages are counted, not logged");
}

TEST_F(DrevFixture, APortClosedByItsOwnCallbackIsRetired) {
  // A receiving socket whose callback moves it to another port: its sockets are retired inside
  // the update, its thread is not waited for there, and the new port works.
  CogManager::Instance().DestroyAll();
  Cog* moving = MakePortCog(*drev, port, true);
  auto* udp = Comp<UdpSocket>(moving, COMP_UDPSOCKET);
  udp->ReceiveCallback = "OnUdpMove";
  NetMessage m = From(5, false, -1, 0);
  drev->Receive(m, false);
  drev->Update();
  EXPECT_EQ(Comp<NetRecorder>(moving, kNetRecorderID)->seen.values, std::vector<int32_t>{5});
  EXPECT_FALSE(drev->IsUDPPortOpen(port));
  EXPECT_TRUE(drev->IsUDPPortOpen(port + 1));
  EXPECT_TRUE(udp->HasPort());
}

TEST_F(DrevFixture, ReliableSendsAreNumberedWithoutHoles) {
  // No record: refused, nothing kept.
  EXPECT_FALSE(Udp()->SendTo(IntPayload(1), peer, true, 7));
  // An unreliable one needs no record.
  EXPECT_TRUE(Udp()->SendTo(IntPayload(1), peer, false, 7));
  Udp()->Connect(4, peer);
  clock.Step(250);
  EXPECT_TRUE(Udp()->SendToID(IntPayload(10), 4, true, 7));
  // Refused sends: too long, an ID nobody has, a port that is not open.
  DataStream tooLong;
  std::vector<uint8_t> fill(kNetMaxPayload + 1, 1);
  tooLong.WriteBytes(fill.data(), int(fill.size()));
  EXPECT_FALSE(Udp()->SendToID(tooLong, 4, true, 7));
  EXPECT_FALSE(Udp()->SendToID(IntPayload(0), 99, true, 7));
  NetMessage elsewhere;
  elsewhere.to = peer;
  plat::SetHostPort(elsewhere.to, uint16_t(port == 65535 ? 1 : port + 1));
  elsewhere.reliable = true;
  EXPECT_FALSE(drev->Send(elsewhere));
  DataStream longest;
  longest.WriteBytes(fill.data(), kNetMaxPayload);
  EXPECT_TRUE(Udp()->SendToID(longest, 4, true, 7));
  PeerRecord rec;
  ASSERT_TRUE(drev->GetPeer(peer, &rec));
  EXPECT_EQ(rec.lastSent, 2);
  ASSERT_EQ(rec.unconfirmed.size(), 2u);
  EXPECT_EQ(rec.unconfirmed[0].seq, 1);
  EXPECT_EQ(rec.unconfirmed[1].seq, 2);
  // The kept copy is the message as it went out: an ordinary reliable message with its stamp.
  EXPECT_FALSE(rec.unconfirmed[0].system);
  EXPECT_TRUE(rec.unconfirmed[0].reliable);
  EXPECT_EQ(rec.unconfirmed[0].time, 250);
}

TEST_F(DrevFixture, UnconfirmedMessagesAreBounded) {
  Udp()->Connect(1, peer);
  for (int i = 0; i < kMaxUnconfirmed; ++i) ASSERT_TRUE(Udp()->SendToID(IntPayload(i), 1, true, 7)) << i;
  EXPECT_FALSE(Udp()->SendToID(IntPayload(0), 1, true, 7));
  PeerRecord rec;
  drev->GetPeer(peer, &rec);
  EXPECT_EQ(rec.lastSent, kMaxUnconfirmed);
  // An acknowledgement makes room again.
  NetMessage ack = From(0, false, -1, 0, 10);
  drev->Receive(ack, false);
  drev->Update();
  EXPECT_TRUE(Udp()->SendToID(IntPayload(0), 1, true, 7));
}

TEST_F(DrevFixture, AcknowledgementsOfWhatWasNeverSentAreIgnored) {
  Udp()->Connect(1, peer);
  for (int i = 0; i < 3; ++i) Udp()->SendToID(IntPayload(i), 1, true, 7);
  struct Row {
    int32_t ack;
    int32_t highest;
  };
  const Row rows[] = {{INT_MAX, 0}, {4, 0}, {-1, 0}, {2, 2}, {1, 2}, {3, 3}, {INT_MIN, 3}};
  for (const Row& r : rows) {
    NetMessage m = From(0, false, -1, 0, r.ack);
    drev->Receive(m, false);
    PeerRecord rec;
    drev->GetPeer(peer, &rec);
    EXPECT_EQ(rec.highestAck, r.highest) << "ack " << r.ack;
  }
  drev->Update();
  PeerRecord rec;
  drev->GetPeer(peer, &rec);
  EXPECT_TRUE(rec.unconfirmed.empty());
}

// A plain socket standing for the peer machine: what the drev sends it, in order.
class PeerSocket {
 public:
  explicit PeerSocket(const plat::NetAddress& at) : mSocket(plat::OpenSocket(false)) {
    plat::SetReuseAddress(mSocket, true);
    bound = plat::BindSocket(mSocket, at);
  }
  ~PeerSocket() { plat::CloseSocket(mSocket); }
  // The next message, or false after a few seconds without one.
  bool Next(NetMessage* m) {
    if (plat::WaitReadable(mSocket, 5000000) != 1) return false;
    uint8_t b[kNetMaxMessage];
    int n = plat::ReceiveDatagram(mSocket, b, kNetMaxMessage, nullptr, nullptr);
    return m->FromWire(b, n) == WireResult::OK;
  }
  bool bound = false;

 private:
  plat::SocketHandle mSocket;
};

TEST_F(DrevFixture, UnconfirmedMessagesAreResentOnTheClockUntilAcknowledged) {
  PeerSocket remote(peer);
  ASSERT_TRUE(remote.bound);
  Udp()->Connect(1, peer);
  NetMessage got;
  ASSERT_TRUE(Udp()->SendToID(IntPayload(1), 1, true, 7));
  ASSERT_TRUE(Udp()->SendToID(IntPayload(2), 1, true, 7));
  ASSERT_TRUE(remote.Next(&got));
  ASSERT_TRUE(remote.Next(&got));
  // Each step: advance the clock, resend, then a marker shows what went out before it.
  struct Row {
    int stepMs;
    int32_t ackBefore;  // acknowledgement from the peer before the resend, -1 none
    std::vector<int32_t> resent;
  };
  const Row rows[] = {
      {1000, -1, {}},   // not more than 1000 ms yet
      {1, -1, {1, 2}},  // 1001 ms: both, in order, as the original reliable messages
      {500, -1, {}},    // their stamps were renewed
      {501, 1, {2}},    // 1 was acknowledged
      {1001, 2, {}},    // all acknowledged
  };
  for (const Row& r : rows) {
    clock.Step(r.stepMs);
    if (r.ackBefore >= 0) {
      NetMessage ack = From(0, false, -1, 0, r.ackBefore);
      drev->Receive(ack, false);
      drev->Update();
    }
    drev->Resend(peer, 5);
    Udp()->SendTo(IntPayload(-99), peer, false, 8);
    std::vector<int32_t> seen;
    for (;;) {
      ASSERT_TRUE(remote.Next(&got));
      if (got.type == 8) break;
      EXPECT_TRUE(got.reliable);
      EXPECT_FALSE(got.system);
      seen.push_back(got.seq);
    }
    EXPECT_EQ(seen, r.resent) << "after " << r.stepMs << " ms";
  }
}

TEST_F(DrevFixture, ResendBudgetLimitsOneCall) {
  PeerSocket remote(peer);
  Udp()->Connect(1, peer);
  for (int i = 0; i < 8; ++i) Udp()->SendToID(IntPayload(i), 1, true, 7);
  NetMessage got;
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(remote.Next(&got));
  clock.Step(1001);
  Udp()->Resend(1, 3);
  Udp()->SendTo(IntPayload(-99), peer, false, 8);
  std::vector<int32_t> seqs;
  while (remote.Next(&got) && got.type != 8) seqs.push_back(got.seq);
  EXPECT_EQ(seqs, (std::vector<int32_t>{1, 2, 3}));
}

TEST_F(DrevFixture, PingsAreAnsweredAndMeasured) {
  PeerSocket remote(peer);
  Udp()->Connect(1, peer);
  EXPECT_EQ(drev->GetPing(peer), kUnknownPing);
  EXPECT_EQ(Udp()->GetPingID(77), -1);
  clock.Step(5000);
  Udp()->PingID(1);
  NetMessage ping;
  ASSERT_TRUE(remote.Next(&ping));
  EXPECT_EQ(ping.type, kNetPing);
  EXPECT_TRUE(ping.system);
  EXPECT_EQ(ping.time, 5000);
  EXPECT_EQ(ping.ack, 0);
  // The pong comes back 120 ms later.
  clock.Step(120);
  NetMessage pong;
  pong.from = peer;
  pong.type = kNetPong;
  pong.system = true;
  pong.time = ping.time;
  drev->Receive(pong, false);
  EXPECT_EQ(Udp()->GetPingID(1), 120);

  // A ping from the peer is answered at once with its own stamp.
  NetMessage theirs;
  theirs.from = peer;
  theirs.type = kNetPing;
  theirs.system = true;
  theirs.time = 777;
  drev->Receive(theirs, false);
  NetMessage answer;
  ASSERT_TRUE(remote.Next(&answer));
  EXPECT_EQ(answer.type, kNetPong);
  EXPECT_EQ(answer.time, 777);
  EXPECT_TRUE(answer.system);
  // System messages reach no cog.
  drev->Update();
  EXPECT_TRUE(Rec()->seen.values.empty());
}

// Pongs need no ping: forged senders must not grow the table without end, and an entry not
// renewed goes out of date.
TEST_F(DrevFixture, PingTableIsBoundedAndAges) {
  NetMessage pong;
  pong.type = kNetPong;
  pong.system = true;
  auto pongFrom = [&](uint32_t host, int32_t sent) {
    pong.from = plat::MakeAddress(0x0A000000u + host, uint16_t(port));
    pong.time = sent;
    drev->Receive(pong, false);
  };
  for (uint32_t host = 1; host <= 5000; ++host) {
    clock.Step(1);
    pongFrom(host, drev->ClockMs() - 30);
  }
  EXPECT_EQ(drev->PingCount(), kMaxPings);
  EXPECT_EQ(drev->GetPing(plat::MakeAddress(0x0A000000u + 5000, uint16_t(port))), 30);  // the newest stay
  EXPECT_EQ(drev->GetPing(plat::MakeAddress(0x0A000000u + 1, uint16_t(port))), kUnknownPing);
  // A peer's entry lasts while it answers, and goes out of date when it stops.
  Udp()->Connect(1, peer);
  clock.Step(10);
  pong.from = peer;
  pong.time = drev->ClockMs() - 40;
  drev->Receive(pong, false);
  EXPECT_EQ(Udp()->GetPingID(1), 40);
  clock.Step(kPingLifeMs + 100);
  EXPECT_EQ(Udp()->GetPingID(1), kUnknownPing);
  // Aged entries make room before anything current is dropped.
  pongFrom(7000, drev->ClockMs() - 5);
  EXPECT_LE(drev->PingCount(), kMaxPings);
  EXPECT_EQ(drev->GetPing(plat::MakeAddress(0x0A000000u + 7000, uint16_t(port))), 5);
}

class Counter : public NetUpdateHandler {
 public:
  int32_t value = 0;
  DataStream MakeUpdate() override { return IntPayload(value); }
  void ApplyUpdate(DataStream& s) override { s.ReadInt(value); }
};

TEST_F(DrevFixture, NetUpdateRegistry) {
  MakeComposer("Replicated", {COMP_NETUPDATECOMP});
  drev->MakeCurrent();
  Cog* a = CogManager::Instance().Create("Replicated");
  ASSERT_NE(a, nullptr);
  auto* comp = Comp<NetUpdateComp>(a, COMP_NETUPDATECOMP);
  EXPECT_EQ(comp->GetObjectID(), a->GetID());
  Counter first, second;
  first.value = 5;
  comp->SetHandler(&first);
  EXPECT_EQ(drev->RequestNetUpdate(a->GetID()).Size(), 4);
  DataStream s = IntPayload(42);
  drev->ApplyNetUpdate(a->GetID(), s);
  EXPECT_EQ(first.value, 42);

  // A second component of the same object does not replace the first.
  NetUpdateComp twin;
  twin.Attach(a);
  twin.SetHandler(&second);
  EXPECT_TRUE(Logged("Error - Multiple Net Updates for existing object!"));
  DataStream again = IntPayload(7);
  drev->ApplyNetUpdate(a->GetID(), again);
  EXPECT_EQ(first.value, 7);
  EXPECT_EQ(second.value, 0);

  // The component given a new handler keeps that one only.
  Counter third;
  uint32_t mark = LogMark();
  comp->SetHandler(&third);
  EXPECT_FALSE(LoggedSince(mark, "Multiple Net Updates"));
  DataStream later = IntPayload(9);
  drev->ApplyNetUpdate(a->GetID(), later);
  EXPECT_EQ(third.value, 9);
  EXPECT_EQ(first.value, 7);

  // Unknown objects.
  EXPECT_EQ(drev->RequestNetUpdate(123456).Size(), 0);
  EXPECT_TRUE(Logged("Unknown Object requesting Net Update"));
}

TEST_F(DrevFixture, SessionRequestsWithoutASessionAreReported) {
  std::vector<std::string> reports;
  SetAssertHandler([&](const std::string& e, const std::string&, const std::string& m) {
    reports.push_back(e + " | " + m);
    return false;
  });
  NetUpdateComp c;
  c.Attach(nullptr);
  c.RequestUpdate();
  c.SendUpdate();
  SetAssertHandler(nullptr);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0], "(mNetCont != NULL) | NetDrev");
}

TEST(NetworkDrev, ThousandsOfReliableMessagesThroughLossDuplicationAndReordering) {
  CogManager::Instance().DestroyAll();
  plat::SteppedTimeSource clock{1000};
  plat::ScopedTimeSource useClock(&clock);
  int port = FreePort();
  ASSERT_GT(port, 0);
  NetworkDrev a, b;
  a.SetLocalAddress("127.0.0.1");
  b.SetLocalAddress("127.0.0.2");
  a.Init();
  b.Init();
  auto make = [&](NetworkDrev& d) {
    MakeComposer("Reliable", {COMP_UDPSOCKET, kNetRecorderID});
    d.MakeCurrent();
    Cog* c = CogManager::Instance().Allocate("Reliable");
    auto* udp = Comp<UdpSocket>(c, COMP_UDPSOCKET);
    udp->PortNumber = port;
    udp->RecvAtStart = true;
    udp->ReceiveCallback = "OnUdp";
    c->Init();
    return c;
  };
  Cog* sender = make(a);
  Cog* receiver = make(b);
  auto* out = Comp<UdpSocket>(sender, COMP_UDPSOCKET);
  auto* in = Comp<UdpSocket>(receiver, COMP_UDPSOCKET);
  auto* rec = Comp<NetRecorder>(receiver, kNetRecorderID);
  out->Connect(1, Loopback("127.0.0.2", port));
  in->Connect(0, Loopback("127.0.0.1", port));

  plat::FaultyDatagrams faults({0.2, 0.2, 0.2, 6}, 20261219);
  plat::ScopedDatagramFilter useFaults(&faults);
  constexpr int kCount = 10000;
  constexpr int kBatch = 64;
  int next = 0;
  int rounds = 0;
  // Bounded by real time only, so a loaded machine takes more rounds rather than failing.
  auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (int(rec->seen.values.size()) < kCount && std::chrono::steady_clock::now() < giveUp) {
    ++rounds;
    for (int i = 0; i < kBatch && next < kCount; ++i) {
      if (!out->SendToID(IntPayload(next), 1, true, 7)) break;
      ++next;
    }
    // Let the receiving threads take what arrived, then deliver it and acknowledge by ping.
    size_t before = rec->seen.values.size();
    PumpUntil([&] { return rec->seen.values.size() > before; }, [&] { b.Update(); }, 3);
    b.Update();
    in->PingID(0);
    PumpUntil([] { return false; }, [&] { a.Update(); }, 1);
    a.Update();
    clock.Step(kResendAfterMs + 1);
    out->ResendAll(kBatch);
  }
  faults.Release();
  ASSERT_EQ(int(rec->seen.values.size()), kCount) << "after " << rounds << " rounds";
  bool inOrder = true;
  for (int i = 0; i < kCount; ++i) inOrder = inOrder && rec->seen.values[size_t(i)] == i;
  EXPECT_TRUE(inOrder);
  EXPECT_GT(faults.Dropped(), 0);
  EXPECT_GT(faults.Duplicated(), 0);
  EXPECT_GT(faults.Held(), 0);
  EXPECT_GT(b.GetStats().duplicates, 0);
  CogManager::Instance().DestroyAll();
}

}  // namespace
