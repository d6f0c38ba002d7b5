// Reliable ordered delivery through the network drev on loopback, with no loss and with 10 %
// loss, against raw datagrams of the same payloads between two plain sockets: messages a second
// and the median time from send to delivery, printed as ratios. Batches of 64 messages. Both
// sides poll their sockets without blocking. The resend timer runs on a stepped clock that moves
// on only when a batch stalls, so what is timed is the protocol's own work and the loopback, not
// its one-second resend wait; a batch has stalled when nothing new arrives and the loss filter
// has dropped a datagram since the last resend (what was dropped will not come), or, as a
// safeguard, when nothing has arrived for 5 ms.
// Goals: at most 2x raw datagrams in time and median latency at 0 % loss, at most 4x at 10 %.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "DREV/call/ArgumentBuffer.h"
#include "RatioReporter.h"
#include "network/NetworkDrev.h"
#include "network/UdpSocket.h"
#include "platform/net/FaultyDatagrams.h"
#include "platform/sys/Clock.h"

namespace {

constexpr int kBatch = 64;
constexpr int kPayload = 64;
using Clock = std::chrono::steady_clock;

int FreePort() {
  plat::SocketHandle s = plat::OpenSocket(false);
  plat::NetAddress a;
  plat::ParseAddress("127.0.0.1", 0, &a);
  plat::BindSocket(s, a);
  plat::LocalAddress(s, &a);
  plat::CloseSocket(s);
  return plat::HostPort(a);
}

// A socket that notes when each message arrives.
class Arrivals : public DREV::UdpSocket {
 public:
  std::vector<Clock::time_point>* arrived = nullptr;

 protected:
  void CallOwner(const std::string&) override {
    if (!mReceived || !arrived) return;
    for (size_t i = 0; i < mReceived->size(); ++i) arrived->push_back(Clock::now());
  }
};

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
  return v[v.size() / 2];
}

void RawDatagrams(benchmark::State& state) {
  int port = FreePort();
  plat::SocketHandle out = plat::OpenSocket(false), in = plat::OpenSocket(false);
  plat::NetAddress to;
  plat::ParseAddress("127.0.0.2", uint16_t(port), &to);
  plat::BindSocket(in, to);
  DREV::NetMessage m;
  std::vector<uint8_t> payload(kPayload, 7);
  m.AppendPayload(payload.data(), kPayload);
  DREV::DataStream wire;
  m.ToWire(wire);
  std::vector<double> latency;
  uint8_t buffer[DREV::kNetMaxMessage];
  for (auto _ : state) {
    std::vector<Clock::time_point> sent;
    for (int i = 0; i < kBatch; ++i) {
      sent.push_back(Clock::now());
      plat::SendDatagram(out, wire.Data(), wire.Size(), to);
    }
    // Polled without blocking, as the drev's update polls its socket.
    const auto deadline = Clock::now() + std::chrono::seconds(1);
    for (int i = 0; i < kBatch && Clock::now() < deadline;) {
      if (plat::WaitReadable(in, 0) != 1) continue;
      plat::ReceiveDatagram(in, buffer, sizeof buffer, nullptr, nullptr);
      latency.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sent[size_t(i)]).count());
      ++i;
    }
  }
  plat::CloseSocket(out);
  plat::CloseSocket(in);
  state.SetItemsProcessed(state.iterations() * kBatch);
  state.counters["median_us"] = Median(latency);
}

void Reliable(benchmark::State& state) {
  const double loss = double(state.range(0)) / 100.0;
  plat::SteppedTimeSource clock(1000);
  plat::ScopedTimeSource useClock(&clock);
  plat::FaultyDatagrams faults({loss, 0, 0, 1}, 12345);
  plat::ScopedDatagramFilter useFaults(&faults);
  int port = FreePort();
  {
    DREV::NetworkDrev a, b;
    a.SetLocalAddress("127.0.0.1");
    b.SetLocalAddress("127.0.0.2");
    a.Init();
    b.Init();
    Arrivals out, in;
    std::vector<Clock::time_point> arrived;
    in.arrived = &arrived;
    for (Arrivals* s : {&out, &in}) {
      s->PortNumber = port;
      s->RecvAtStart = true;
    }
    out.UseDrev(&a);
    in.UseDrev(&b);
    out.Attach(nullptr);
    in.Attach(nullptr);
    plat::NetAddress toB, toA;
    plat::ParseAddress("127.0.0.2", uint16_t(port), &toB);
    plat::ParseAddress("127.0.0.1", uint16_t(port), &toA);
    out.Connect(1, toB);
    in.Connect(0, toA);
    std::vector<uint8_t> bytes(kPayload, 7);
    DREV::DataStream payload;
    payload.WriteBytes(bytes.data(), kPayload);
    std::vector<double> latency;
    for (auto _ : state) {
      arrived.clear();
      // Drops while the batch goes out count too.
      int dropsSeen = faults.Dropped();
      std::vector<Clock::time_point> sent;
      for (int i = 0; i < kBatch; ++i) {
        sent.push_back(Clock::now());
        if (!out.SendToID(payload, 1, true, 7)) state.SkipWithError("send refused");
      }
      auto stalledSince = Clock::now();
      size_t seen = 0;
      while (arrived.size() < size_t(kBatch)) {
        b.Update();
        if (arrived.size() != seen) {
          seen = arrived.size();
          stalledSince = Clock::now();
        } else if (faults.Dropped() != dropsSeen || Clock::now() - stalledSince > std::chrono::milliseconds(5)) {
          dropsSeen = faults.Dropped();
          // Nothing new: acknowledge what arrived and let the sender resend the rest at once.
          in.PingID(0);
          a.Update();
          clock.Step(DREV::kResendAfterMs + 1);
          out.ResendAll(kBatch);
          stalledSince = Clock::now();
        }
      }
      for (int i = 0; i < kBatch; ++i) {
        latency.push_back(std::chrono::duration<double, std::micro>(arrived[size_t(i)] - sent[size_t(i)]).count());
      }
      // Acknowledge the batch so the sender's list stays short.
      in.PingID(0);
      while (true) {
        a.Update();
        DREV::PeerRecord rec;
        if (!a.GetPeer(toB, &rec) || rec.unconfirmed.empty()) break;
        clock.Step(DREV::kResendAfterMs + 1);
        out.ResendAll(kBatch);
        b.Update();
        in.PingID(0);
      }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    state.counters["median_us"] = Median(latency);
  }
}

// Also keeps each run's median latency.
class NetReporter : public benchtools::RatioReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      auto c = r.counters.find("median_us");
      if (c != r.counters.end()) medianUs[r.benchmark_name()] = c->second;
    }
    RatioReporter::ReportRuns(runs);
  }
  std::map<std::string, double> medianUs;
};

}  // namespace

BENCHMARK(RawDatagrams)->UseRealTime();
BENCHMARK(Reliable)->Arg(0)->Arg(10)->UseRealTime();

int main(int argc, char** argv) {
  DREV::ArgumentBuffer::Allocate(DREV::kInitialArgumentBlocks);
  benchmark::Initialize(&argc, argv);
  NetReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n");
  auto raw = reporter.ns.find("RawDatagrams/real_time");
  for (const char* name : {"Reliable/0/real_time", "Reliable/10/real_time"}) {
    auto r = reporter.ns.find(name);
    if (raw == reporter.ns.end() || r == reporter.ns.end() || raw->second <= 0) continue;
    const char* goal = std::string(name).find("/10/") != std::string::npos ? "goal at most 4x" : "goal at most 2x";
    std::printf("%-22s %9.0f messages/s  %6.2fx the time of raw datagrams (%.0f messages/s; %s)\n", name,
                1e9 * kBatch / r->second, r->second / raw->second, 1e9 * kBatch / raw->second, goal);
    double rawMedian = reporter.medianUs["RawDatagrams/real_time"], median = reporter.medianUs[name];
    if (rawMedian > 0) {
      std::printf("%-22s %9.1f us median latency  %6.2fx raw datagrams (%.1f us; %s)\n", name, median,
                  median / rawMedian, rawMedian, goal);
    }
  }
  benchmark::Shutdown();
  DREV::ArgumentBuffer::FreeAll();
  return 0;
}
