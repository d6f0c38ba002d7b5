// Socket threads on loopback: datagrams both ways, bad datagrams consumed and counted, TCP
// messages put together across short reads, a peer that closes, and queue order.
#include <unistd.h>
#include <sys/resource.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "../NetTestSupport.h"
#include "DREV/base/Log.h"
#include "network/socket/NetworkSocket.h"

using namespace DREV;
using namespace nettest;

namespace {

// Runs NetworkSocket threads over loopback and checks what they hand to their SocketSink.
// RecordingSink stores each callback under one mutex, because the callbacks come from socket
// threads while the test thread polls the same vectors. The usual path is to bind a receiver and
// start its thread, queue Numbered messages on a sender, Flush, and Wait until the sink holds the
// expected count before comparing. The stream tests go through TcpPair, whose Open has to succeed
// before its accepted socket is used.
class RecordingSink : public SocketSink {
 public:
  void Receive(NetMessage& m, bool tcp) override {
    std::lock_guard<std::mutex> l(lock);
    messages.push_back(m);
    tcpFlags.push_back(tcp);
  }
  void AddTCPConnection(plat::SocketHandle h, const plat::NetAddress& a) override {
    std::lock_guard<std::mutex> l(lock);
    accepted.push_back(h);
    acceptedFrom.push_back(a);
  }
  void ReportLost(const plat::NetAddress& a) override {
    std::lock_guard<std::mutex> l(lock);
    lost.push_back(a);
  }
  void CountMalformed(WireResult why, const plat::NetAddress&) override {
    std::lock_guard<std::mutex> l(lock);
    malformed.push_back(why);
  }
  size_t Count() {
    std::lock_guard<std::mutex> l(lock);
    return messages.size();
  }
  // Decodes the leading int of each payload from a local copy, so the recorded messages keep their
  // read position and the method can be called again.
  std::vector<int32_t> Values() {
    std::lock_guard<std::mutex> l(lock);
    std::vector<int32_t> v;
    for (NetMessage& m : messages) {
      DataStream p;
      p.CopyFrom(m.payload);
      int32_t x = -1;
      p.ReadInt(x);
      v.push_back(x);
    }
    return v;
  }
  // Runs f under the lock, for reads of the raw vectors. The mutex is not recursive, so f must not
  // call Count, Values or With. The plain auto return type hands back a copy, which stays usable
  // after the lock is released.
  template <class F>
  auto With(F f) {
    std::lock_guard<std::mutex> l(lock);
    return f();
  }

  std::mutex lock;
  std::vector<NetMessage> messages;
  std::vector<bool> tcpFlags;
  std::vector<plat::SocketHandle> accepted;
  std::vector<plat::NetAddress> acceptedFrom;
  std::vector<plat::NetAddress> lost;
  std::vector<WireResult> malformed;
};

// The payload is the 4 raw bytes of v, which Values reads back with ReadInt. Together with the
// 22-byte header this makes 26 bytes on the wire.
NetMessage Numbered(int32_t v, const plat::NetAddress& to, int type = 5) {
  NetMessage m;
  m.to = to;
  m.type = type;
  m.system = false;
  m.AppendPayload(&v, 4);
  return m;
}

// The pump step is empty: the sockets work on their own threads, so the test has nothing to drive
// while it waits.
bool Wait(const std::function<bool()>& done) {
  return PumpUntil(done, [] {});
}

TEST(NetworkSocket, DatagramsBothWays) {
  int port = FreePort();
  ASSERT_GT(port, 0);
  RecordingSink sinkA, sinkB;
  NetworkSocket recvA(false, &sinkA), recvB(false, &sinkB);
  // Both receivers use the same port and differ only in their loopback address, so a datagram
  // reaches the right sink only if the address in the message is honoured.
  ASSERT_TRUE(recvA.Bind(Loopback("127.0.0.1", port)));
  ASSERT_TRUE(recvB.Bind(Loopback("127.0.0.2", port)));
  recvA.StartReceiving();
  recvB.StartReceiving();
  NetworkSocket sendA(false, &sinkA), sendB(false, &sinkB);
  sendA.SetLocalAddress(Loopback("127.0.0.1", 0).address);
  sendB.SetLocalAddress(Loopback("127.0.0.2", 0).address);
  sendA.SetAddress(plat::MakeAddress(0, uint16_t(port)));
  sendB.SetAddress(plat::MakeAddress(0, uint16_t(port)));

  sendA.QueueBack(Numbered(11, Loopback("127.0.0.2", port)));
  sendA.Flush();
  sendB.QueueBack(Numbered(22, Loopback("127.0.0.1", port)));
  sendB.Flush();
  ASSERT_TRUE(Wait([&] { return sinkA.Count() == 1 && sinkB.Count() == 1; }));
  EXPECT_EQ(sinkB.Values(), std::vector<int32_t>{11});
  EXPECT_EQ(sinkA.Values(), std::vector<int32_t>{22});
  // The sender as the drev files it: its own address, with the port it arrived on.
  NetMessage atB = sinkB.With([&] { return sinkB.messages[0]; });
  EXPECT_EQ(plat::AddressText(atB.from), "127.0.0.1");
  EXPECT_EQ(plat::HostPort(atB.from), port);
  EXPECT_FALSE(sinkB.tcpFlags[0]);
  EXPECT_EQ(atB.type, 5);
  EXPECT_EQ(atB.length, 4);
}

TEST(NetworkSocket, BadDatagramsAreConsumedAndCounted) {
  int port = FreePort();
  RecordingSink sink;
  NetworkSocket recv(false, &sink);
  ASSERT_TRUE(recv.Bind(Loopback("127.0.0.1", port)));
  recv.StartReceiving();
  plat::SocketHandle raw = plat::OpenSocket(false);
  plat::NetAddress to = Loopback("127.0.0.1", port);

  struct Row {
    const char* what;
    std::vector<uint8_t> bytes;
    WireResult why;
  };
  std::vector<uint8_t> header(22, 0);
  // Builds a zeroed 22-byte header with the length field at offset 10 set to len, then appends
  // extra bytes of 1. So stating(100, 5) is 27 bytes long and claims a payload of 100, of which 5
  // are there.
  auto stating = [&](int32_t len, int extra) {
    std::vector<uint8_t> b(22, 0);
    std::memcpy(&b[10], &len, 4);
    b.resize(size_t(22 + extra), 1);
    return b;
  };
  // The rows also fix which check wins. A stated length of 1000 with no payload gives BAD_LENGTH,
  // not TRUNCATED, so the range is judged before the bytes are counted. A datagram full of 0xFF
  // has a length field of -1 as well, but its flag is refused first.
  const Row rows[] = {
      {"empty datagram", {}, WireResult::SHORT},
      {"ten bytes", std::vector<uint8_t>(10, 1), WireResult::SHORT},
      {"states 100, brings 5", stating(100, 5), WireResult::TRUNCATED},
      {"states beyond a datagram", stating(1000, 0), WireResult::BAD_LENGTH},
      {"oversized datagram", std::vector<uint8_t>(2000, 0xFF), WireResult::BAD_FLAG},
  };
  for (const Row& r : rows) {
    ASSERT_EQ(plat::SendDatagramNow(raw, r.bytes.data(), int(r.bytes.size()), to), int(r.bytes.size())) << r.what;
  }
  // A good message after the bad ones arrives: none of them was left to be read again.
  NetMessage good = Numbered(7, to);
  // Written to the wire form by hand so that it leaves through the same raw socket, behind the bad
  // datagrams. Once it has arrived, the bad ones have been dealt with and the malformed list can
  // be compared row by row.
  DataStream wire;
  good.ToWire(wire);
  plat::SendDatagramNow(raw, wire.Data(), wire.Size(), to);
  ASSERT_TRUE(Wait([&] { return sink.Count() == 1; }));
  auto malformed = sink.With([&] { return sink.malformed; });
  ASSERT_EQ(malformed.size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) EXPECT_EQ(malformed[i], rows[i].why) << rows[i].what;
  EXPECT_EQ(sink.Values(), std::vector<int32_t>{7});
  plat::CloseSocket(raw);
}

TEST(NetworkSocket, HeaderOnlyDatagramIsWhole) {
  int port = FreePort();
  RecordingSink sink;
  NetworkSocket recv(false, &sink);
  ASSERT_TRUE(recv.Bind(Loopback("127.0.0.1", port)));
  recv.StartReceiving();
  NetworkSocket send(false, &sink);
  send.SetAddress(plat::MakeAddress(0, uint16_t(port)));
  NetMessage m;
  m.to = Loopback("127.0.0.1", port);
  // Nothing is appended, so the datagram is the bare 22-byte header. A stated length of 0 has to
  // pass as a complete message, neither SHORT nor TRUNCATED.
  m.type = 3;
  send.QueueBack(m);
  send.Flush();
  ASSERT_TRUE(Wait([&] { return sink.Count() == 1; }));
  EXPECT_EQ(sink.With([&] { return sink.messages[0].length; }), 0);
  EXPECT_TRUE(sink.With([&] { return sink.malformed.empty(); }));
}

TEST(NetworkSocket, FrontOfTheQueueGoesFirst) {
  int port = FreePort();
  RecordingSink sink;
  NetworkSocket recv(false, &sink);
  ASSERT_TRUE(recv.Bind(Loopback("127.0.0.1", port)));
  recv.StartReceiving();
  NetworkSocket send(false, &sink);
  send.SetAddress(plat::MakeAddress(0, uint16_t(port)));
  plat::NetAddress to = Loopback("127.0.0.1", port);
  // The queue goes from 1 to 1, 2 and then to 3, 1, 2. Nothing leaves before Flush, which is why
  // all three are still counted below.
  send.QueueBack(Numbered(1, to));
  send.QueueBack(Numbered(2, to));
  send.QueueFront(Numbered(3, to));
  EXPECT_EQ(send.QueueSize(), 3u);
  send.Flush();
  EXPECT_EQ(send.QueueSize(), 0u);
  ASSERT_TRUE(Wait([&] { return sink.Count() == 3; }));
  EXPECT_EQ(sink.Values(), (std::vector<int32_t>{3, 1, 2}));
}

// A listener whose process has no descriptor left for the connection: the connection stays
// readable, so without a pause the thread would spin on accept.
TEST(NetworkSocket, ListenerOutOfDescriptorsBacksOffAndLogsOnce) {
  RecordingSink sink;
  NetworkSocket listener(true, &sink);
  const int port = FreePort();
  ASSERT_TRUE(listener.Bind(Loopback("127.0.0.1", port)));
  ASSERT_TRUE(listener.Listen());
  // Opened before the limit is lowered, since the client needs a descriptor of its own.
  plat::SocketHandle client = plat::OpenSocket(true);
  const uint32_t mark = LogMark();
  // A first entry while descriptors are free: the sanitizers' type check of the log sink needs a
  // pipe the first time, and would read the sink as invalid without one.
  Log("Out of descriptors from here", LOG_GENERAL);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  // dup returns the lowest unused number. The limit is one above the highest number allowed, so
  // setting it to that value leaves none to hand out: if 9 is the lowest free, a limit of 9
  // permits 0 to 8, all taken. Descriptors already open keep working.
  const int lowestFree = ::dup(0);
  ASSERT_GE(lowestFree, 0);
  ::close(lowestFree);
  rlimit none = saved;
  none.rlim_cur = rlim_t(lowestFree);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
  // This succeeds although accept fails: the kernel completes the handshake for the listen
  // backlog, and the connection waits there.
  const bool connected = plat::ConnectSocket(client, Loopback("127.0.0.1", port), nullptr);
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  const int failures = listener.AcceptFailures();
  // Restored before the remaining checks, so that a failing one does not leave the whole test
  // process without descriptors.
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
  ASSERT_TRUE(connected);
  EXPECT_GE(failures, 1);
  EXPECT_LE(failures, 20);  // a pause between tries, not thousands of them
  int lines = 0;
  for (const ConsoleLine& l : Console::Instance().DisplayLines(Console::kDisplayLines))
    if (l.id >= mark && l.message.find("no descriptors left") != std::string::npos) ++lines;
  EXPECT_EQ(lines, 1);
  // With descriptors again the waiting connection is taken.
  ASSERT_TRUE(Wait([&] { return sink.With([&] { return sink.accepted.size() == 1; }); }));
  EXPECT_TRUE(LoggedSince(mark, "Accepting connections again"));
  plat::CloseSocket(sink.accepted[0]);
  plat::CloseSocket(client);
}

// A listener, a raw client and the accepted connection's socket.
struct TcpPair {
  // Declared ahead of the sockets because both hold a pointer to it: members are destroyed in
  // reverse order, so the sink outlives them.
  RecordingSink sink;
  NetworkSocket listener{true, &sink};
  std::unique_ptr<NetworkSocket> accepted;
  plat::SocketHandle client = plat::kInvalidSocket;
  int port = FreePort();

  // Listens before connecting, then waits for the listener's thread to report the new handle,
  // since connect can return before accept has run. Only then is the handle adopted and the
  // connection's thread started. A failed step returns false and leaves accepted null.
  bool Open() {
    if (!listener.Bind(Loopback("127.0.0.1", port)) || !listener.Listen()) return false;
    client = plat::OpenSocket(true);
    if (!plat::ConnectSocket(client, Loopback("127.0.0.1", port), nullptr)) return false;
    if (!Wait([&] { return sink.With([&] { return sink.accepted.size() == 1; }); })) return false;
    accepted = std::make_unique<NetworkSocket>(true, &sink);
    accepted->Adopt(sink.accepted[0], sink.acceptedFrom[0]);
    accepted->StartConnected();
    return true;
  }
  // The connection's socket goes first, so that closing the client is not reported to the sink as
  // a lost peer.
  ~TcpPair() {
    accepted.reset();
    plat::CloseSocket(client);
  }
};

TEST(NetworkSocket, TcpMessagesArePutTogetherAcrossShortReads) {
  TcpPair t;
  ASSERT_TRUE(t.Open());
  // The accepted connection is filed under the listener's port.
  EXPECT_EQ(plat::HostPort(t.sink.acceptedFrom[0]), t.port);
  std::vector<uint8_t> stream;
  for (int32_t v : {100, 200, 300}) {
    NetMessage m = Numbered(v, {});
    m.AppendPayload("padding", 7);
    DataStream w;
    m.ToWire(w);
    stream.insert(stream.end(), w.Data(), w.Data() + w.Size());
  }
  // The first message in three pieces (one ends inside the header), the other two at once.
  const size_t cuts[] = {5, 20, 33, stream.size()};
  // Each message takes 22 + 4 + 7 = 33 bytes, so the stream is 99 bytes long. The cuts at 5 and 20
  // fall inside the first header, 33 ends the first message, and the last send carries 66 bytes
  // holding two messages.
  size_t at = 0;
  for (size_t cut : cuts) {
    ASSERT_EQ(plat::SendBytes(t.client, stream.data() + at, int(cut - at)), int(cut - at));
    at = cut;
    // Gives the receiving thread time to read a piece on its own; sent back to back, the pieces
    // could arrive as one read.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(Wait([&] { return t.sink.Count() == 3; }));
  EXPECT_EQ(t.sink.Values(), (std::vector<int32_t>{100, 200, 300}));
  EXPECT_TRUE(t.sink.With([&] { return t.sink.tcpFlags[0] && t.sink.malformed.empty(); }));

  // And the other way: the connection's thread sends what is queued.
  t.accepted->QueueBack(Numbered(9, {}));
  uint8_t back[64];
  int got = 0;
  // 26 is the 22-byte header plus the 4-byte value. A stream may deliver them in several parts, so
  // the loop collects until all are there.
  while (got < 26) {
    ASSERT_EQ(plat::WaitReadable(t.client, 5000000), 1);
    int n = plat::ReceiveBytes(t.client, back + got, 64 - got);
    ASSERT_GT(n, 0);
    got += n;
  }
  NetMessage reply;
  ASSERT_EQ(reply.FromWire(back, got), WireResult::OK);
  int32_t v;
  reply.payload.ReadInt(v);
  EXPECT_EQ(v, 9);
}

TEST(NetworkSocket, AFullStreamHoldsNoOtherSocketsQueue) {
  TcpPair t;
  ASSERT_TRUE(t.Open());
  // The peer reads nothing: the connection's thread ends up waiting for room in the stream.
  NetMessage big;
  std::vector<uint8_t> fill(kNetMaxPayload, 1);
  big.AppendPayload(fill.data(), kNetMaxPayload);
  // Far more than the stream's buffers hold, so the thread is sure to run into a full stream with
  // messages still queued.
  for (int i = 0; i < 40000; ++i) t.accepted->QueueBack(big);
  size_t last = 0;
  // The stream counts as full when two readings 20 ms apart are equal and not zero. As last starts
  // at 0, the first reading can never pass, and a queue that has drained does not pass either.
  ASSERT_TRUE(Wait([&] {
    size_t now = t.accepted->QueueSize();
    bool still = now == last && now > 0;
    last = now;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return still;
  }));
  // Meanwhile another socket queues, sends and is heard.
  int port = FreePort();
  RecordingSink sink;
  NetworkSocket recv(false, &sink), send(false, &sink);
  ASSERT_TRUE(recv.Bind(Loopback("127.0.0.1", port)));
  recv.StartReceiving();
  send.SetAddress(plat::MakeAddress(0, uint16_t(port)));
  send.QueueBack(Numbered(77, Loopback("127.0.0.1", port)));
  send.Flush();
  ASSERT_TRUE(Wait([&] { return sink.Count() == 1; }));
  EXPECT_EQ(sink.Values(), std::vector<int32_t>{77});
  // Still not empty, so the stream was blocked throughout and the datagram did not simply wait for
  // it to drain.
  EXPECT_GT(t.accepted->QueueSize(), 0u);
}

TEST(NetworkSocket, PeerThatClosesIsReportedOnce) {
  TcpPair t;
  ASSERT_TRUE(t.Open());
  plat::CloseSocket(t.client);
  // Keeps the destructor from closing the old handle number again, which may by then belong to
  // something else.
  t.client = plat::kInvalidSocket;
  ASSERT_TRUE(Wait([&] { return t.sink.With([&] { return t.sink.lost.size() == 1; }); }));
  // The count is checked again only after the thread has gone idle, when a second report would
  // already have been made.
  ASSERT_TRUE(Wait([&] { return t.accepted->GetState() == THREAD_IDLE; }));
  EXPECT_EQ(t.sink.With([&] { return t.sink.lost.size(); }), 1u);
  EXPECT_EQ(t.accepted->Handle(), plat::kInvalidSocket);
}

TEST(NetworkSocket, BadStreamHeaderEndsTheConnection) {
  TcpPair t;
  ASSERT_TRUE(t.Open());
  std::vector<uint8_t> bad(22, 0);
  // 5000 is beyond the accepted payload length. A datagram with such a header can be dropped
  // alone, but in a stream the start of the next message is then unknown, so the connection is
  // given up.
  int32_t len = 5000;
  std::memcpy(&bad[10], &len, 4);
  plat::SendBytes(t.client, bad.data(), int(bad.size()));
  ASSERT_TRUE(Wait([&] { return t.sink.With([&] { return t.sink.lost.size() == 1; }); }));
  EXPECT_EQ(t.sink.With([&] { return t.sink.malformed; }), std::vector<WireResult>{WireResult::BAD_LENGTH});
  EXPECT_EQ(t.sink.Count(), 0u);
}

TEST(NetworkSocket, DescribesItself) {
  RecordingSink sink;
  NetworkSocket s(false, &sink);
  s.SetAddress(Loopback("127.0.0.9", 5551));
  std::string d = s.Describe();
  // The port is expected as the address stores it, not converted by HostPort, so the text is built
  // from the port field itself.
  EXPECT_NE(d.find("Socket # " + std::to_string(s.Handle()) + " Port # " +
                   std::to_string(Loopback("127.0.0.9", 5551).port) + " Address # 127.0.0.9"),
            std::string::npos)
      << d;
}

}  // namespace
