// The socket layer on loopback: addresses, datagrams in and out, a wait that a signal ends, and
// the seeded fault filter that tests put between sender and receiver.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/net/FaultyDatagrams.h"
#include "platform/net/Sockets.h"

namespace {

using namespace plat;

TEST(Sockets, AddressesFromText) {
  struct Row {
    const char* text;
    bool ok;
    const char* back;
  };
  const Row rows[] = {
      {"127.0.0.1", true, "127.0.0.1"}, {"127.255.255.255", true, "127.255.255.255"},
      {"0.0.0.0", true, "0.0.0.0"},     {"127.0.0.300", false, ""},
      {"localhost", false, ""},         {"", false, ""},
  };
  for (const Row& r : rows) {
    NetAddress a;
    EXPECT_EQ(ParseAddress(r.text, 5551, &a), r.ok) << r.text;
    if (r.ok) {
      EXPECT_EQ(AddressText(a), r.back);
      EXPECT_EQ(HostPort(a), 5551);
    }
  }
}

// A receiving socket on a port the system picked.
struct Receiver {
  SocketHandle s = OpenSocket(false);
  NetAddress at;
  Receiver() {
    ParseAddress("127.0.0.1", 0, &at);
    BindSocket(s, at);
    LocalAddress(s, &at);
  }
  ~Receiver() { CloseSocket(s); }
  // Bytes of every datagram that arrives before a quiet spell.
  std::vector<std::string> Drain() {
    std::vector<std::string> got;
    char b[600];
    while (WaitReadable(s, 30000) == 1) {
      int full = 0;
      int n = ReceiveDatagram(s, b, sizeof b, nullptr, &full);
      if (n < 0) break;
      got.emplace_back(b, size_t(n));
    }
    return got;
  }
};

TEST(Sockets, DatagramsAreConsumedWholeAndTheirLengthTold) {
  Receiver r;
  SocketHandle out = OpenSocket(false);
  std::string big(700, 'x');
  ASSERT_EQ(SendDatagram(out, big.data(), int(big.size()), r.at), 700);
  ASSERT_EQ(SendDatagram(out, "ok", 2, r.at), 2);
  char b[512];
  int full = 0;
  ASSERT_EQ(WaitReadable(r.s, 5000000), 1);
  EXPECT_EQ(ReceiveDatagram(r.s, b, sizeof b, nullptr, &full), 512);
  EXPECT_EQ(full, 700);
  // The rest of the long one is gone: the next read is the next datagram.
  ASSERT_EQ(WaitReadable(r.s, 5000000), 1);
  EXPECT_EQ(ReceiveDatagram(r.s, b, sizeof b, nullptr, &full), 2);
  CloseSocket(out);
}

TEST(Sockets, SignalEndsAWait) {
  Receiver r;
  WakeSignal wake;
  EXPECT_EQ(WaitReadable(r.s, 0, &wake), 0);
  wake.Raise();
  EXPECT_EQ(WaitReadable(r.s, 60000000, &wake), 2);
  EXPECT_TRUE(wake.Wait(0));
  wake.Clear();
  EXPECT_FALSE(wake.Wait(0));
  EXPECT_EQ(WaitReadable(kInvalidSocket, 0), -1);
}

TEST(Sockets, SendToAClosedStreamRaisesNoSignal) {
  SocketHandle listener = OpenSocket(true);
  NetAddress at;
  ParseAddress("127.0.0.1", 0, &at);
  ASSERT_TRUE(BindSocket(listener, at));
  ASSERT_TRUE(ListenSocket(listener, 1));
  LocalAddress(listener, &at);
  SocketHandle client = OpenSocket(true);
  ASSERT_TRUE(ConnectSocket(client, at, nullptr));
  SocketHandle served = AcceptSocket(listener, nullptr);
  CloseSocket(served);
  // Writing into a connection the peer closed fails with an error, never SIGPIPE.
  int r = 0;
  for (int i = 0; i < 50 && r >= 0; ++i) r = SendBytes(client, "abc", 3);
  EXPECT_LT(r, 0);
  CloseSocket(client);
  CloseSocket(listener);
}

TEST(FaultyDatagrams, SameSeedSameFaults) {
  struct Row {
    const char* what;
    FaultRates rates;
    int expectedAtMost;
    int expectedAtLeast;
  };
  const Row rows[] = {
      {"no faults", {0, 0, 0, 1}, 100, 100},
      {"everything dropped", {1, 0, 0, 1}, 0, 0},
      {"everything repeated", {0, 1, 0, 1}, 200, 200},
      {"a fifth of each", {0.2, 0.2, 0.2, 3}, 120, 80},
  };
  for (const Row& r : rows) {
    std::vector<std::string> runs[2];
    for (auto& got : runs) {
      Receiver rx;
      SocketHandle out = OpenSocket(false);
      FaultyDatagrams f(r.rates, 42);
      {
        ScopedDatagramFilter use(&f);
        for (int i = 0; i < 100; ++i) {
          std::string d = std::to_string(i);
          EXPECT_EQ(SendDatagram(out, d.data(), int(d.size()), rx.at), int(d.size()));
        }
      }  // held ones go out here
      std::vector<std::string> all = rx.Drain();
      got.clear();
      for (auto& s : all) got.push_back(s);
      EXPECT_EQ(f.Passed() + f.Dropped() + f.Held(), 100) << r.what;
      CloseSocket(out);
    }
    EXPECT_EQ(runs[0], runs[1]) << r.what;
    EXPECT_LE(int(runs[0].size()), r.expectedAtMost) << r.what;
    EXPECT_GE(int(runs[0].size()), r.expectedAtLeast) << r.what;
  }
}

TEST(FaultyDatagrams, HeldDatagramsGoOutLateAndOutOfOrder) {
  Receiver rx;
  SocketHandle out = OpenSocket(false);
  FaultyDatagrams f({0, 0, 1, 2}, 7);  // every datagram held for one or two later ones
  ScopedDatagramFilter use(&f);
  for (const char* d : {"a", "b", "c", "d"}) SendDatagram(out, d, 1, rx.at);
  std::vector<std::string> early = rx.Drain();
  EXPECT_LT(early.size(), 4u);
  f.Release();
  std::vector<std::string> late = rx.Drain();
  EXPECT_EQ(early.size() + late.size(), 4u);
  CloseSocket(out);
}

}  // namespace
