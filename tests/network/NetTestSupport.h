#pragma once
// Loopback helpers for the network tests: free port numbers, waiting on socket threads with an
// upper bound, a recording cog component for the functions the network calls, and composers.
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "DREV/call/ArgumentBuffer.h"
#include "DREV/cog/Archetype.h"
#include "DREV/cog/BoundComponentMethod.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogComposer.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Component.h"
#include "DREV/cog/ComponentFactory.h"
#include "DREV/console/Console.h"
#include "network/NetworkDrev.h"
#include "network/TcpSocket.h"
#include "network/UdpSocket.h"
#include "platform/net/Sockets.h"

namespace nettest {

// Numbers the CompID list leaves unused.
constexpr uint32_t kNetRecorderID = 16;

// A port number free for both UDP and TCP on loopback, from the system's own choice, so tests
// running side by side never share one.
inline int FreePort() {
  for (int attempt = 0; attempt < 50; ++attempt) {
    plat::SocketHandle t = plat::OpenSocket(true);
    plat::NetAddress a;
    plat::ParseAddress("127.0.0.1", 0, &a);
    plat::BindSocket(t, a);
    plat::NetAddress got;
    plat::LocalAddress(t, &got);
    int port = plat::HostPort(got);
    // The advert port of a session is the next number: both must be free.
    bool ok = port > 0 && port < 65535;
    for (int p = port; ok && p <= port + 1; ++p) {
      plat::SocketHandle u = plat::OpenSocket(false);
      plat::NetAddress any = plat::MakeAddress(0, uint16_t(p));
      ok = plat::BindSocket(u, any);
      plat::CloseSocket(u);
      if (p != port) {
        plat::SocketHandle t2 = plat::OpenSocket(true);
        ok = ok && plat::BindSocket(t2, any);
        plat::CloseSocket(t2);
      }
    }
    plat::CloseSocket(t);
    if (ok) return port;
  }
  return 0;
}

inline plat::NetAddress Loopback(const char* dotted, int port) {
  plat::NetAddress a;
  plat::ParseAddress(dotted, uint16_t(port), &a);
  return a;
}

// Runs turn until done holds, for at most limitMs of real time (threads deliver in their own
// time); returns done's last answer. Only an upper bound: nothing here measures speed.
inline bool PumpUntil(const std::function<bool()>& done, const std::function<void()>& turn, int limitMs = 10000,
                      int pauseUs = 200) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return done();
    turn();
    std::this_thread::sleep_for(std::chrono::microseconds(pauseUs));
  }
  return true;
}

// What a recorder saw.
struct Seen {
  std::vector<std::string> calls;
  std::vector<int32_t> values;  // first payload int of each UDP message, in delivery order
  std::vector<int32_t> tcpValues;
  std::vector<uint32_t> lost;
  int udpCalls = 0;
};

// Binds the functions the network calls on a cog: "OnUdp" reads the cog's UDP messages, "OnTcp"
// takes its TCP messages, "OnAccept", "TCPConnectionLost" and the session's "Game" events.
class NetRecorder : public DREV::Component {
 public:
  std::string GetTypeName() const override { return "NetRecorder"; }
  int GetCompID() const override { return kNetRecorderID; }
  Seen seen;

  void OnUdp() {
    ++seen.udpCalls;
    auto* udp = static_cast<DREV::UdpSocket*>(mOwner->GetComponent(DREV::COMP_UDPSOCKET));
    if (!udp || !udp->Received()) return;
    for (const DREV::NetMessage& m : *udp->Received()) {
      DREV::DataStream p;
      p.CopyFrom(m.payload);
      int32_t v = -1;
      p.ReadInt(v);
      seen.values.push_back(v);
    }
  }
  // Reads the messages, then moves its socket to the next port number: the port closes under the
  // drev's update.
  void OnUdpMove() {
    OnUdp();
    auto* udp = static_cast<DREV::UdpSocket*>(mOwner->GetComponent(DREV::COMP_UDPSOCKET));
    udp->SetPort(udp->PortNumber + 1);
  }
  void OnTcp() {
    auto* tcp = static_cast<DREV::TcpSocket*>(mOwner->GetComponent(DREV::COMP_TCPSOCKET));
    if (!tcp) return;
    for (DREV::NetMessage& m : tcp->Messages()) {
      int32_t v = -1;
      m.payload.ReadInt(v);
      seen.tcpValues.push_back(v);
    }
    tcp->Messages().clear();
  }
  void OnAccept() { seen.calls.push_back("OnAccept"); }
  void Lost(uint32_t id) {
    seen.lost.push_back(id);
    seen.calls.push_back("TCPConnectionLost " + std::to_string(id));
  }
  void NowConnected() { seen.calls.push_back("NowConnected"); }
  void NoServerFound() { seen.calls.push_back("NoServerFound"); }
  void NewConnection() { seen.calls.push_back("NewConnection"); }
  void GotConnectionInfo(uint32_t client, uint32_t server) {
    seen.calls.push_back("GotConnectionInfo " + std::to_string(client) + " " + std::to_string(server));
  }
  void NetDisconnect(uint32_t id) { seen.calls.push_back("NetDisconnect " + std::to_string(id)); }
  void RemovePlayer(uint32_t id) { seen.calls.push_back("RemovePlayer " + std::to_string(id)); }
  void Hello() { seen.calls.push_back("Hello"); }
  void Forbidden() { seen.calls.push_back("Forbidden"); }

  int Count(const std::string& call) const {
    int n = 0;
    for (auto& c : seen.calls) n += c == call;
    return n;
  }
};

class NetRecorderFactory : public DREV::TypedComponentFactory<NetRecorder> {
 public:
  void RegisterFunctions(DREV::Archetype& a) override {
    using DREV::BindComponentMethod;
    a.AddFunction("OnUdp", BindComponentMethod(kNetRecorderID, &NetRecorder::OnUdp));
    a.AddFunction("OnUdpMove", BindComponentMethod(kNetRecorderID, &NetRecorder::OnUdpMove));
    a.AddFunction("OnTcp", BindComponentMethod(kNetRecorderID, &NetRecorder::OnTcp));
    a.AddFunction("OnAccept", BindComponentMethod(kNetRecorderID, &NetRecorder::OnAccept));
    a.AddFunction("TCPConnectionLost", BindComponentMethod(kNetRecorderID, &NetRecorder::Lost));
    a.AddFunction("NowConnected", BindComponentMethod(kNetRecorderID, &NetRecorder::NowConnected));
    a.AddFunction("NoServerFound", BindComponentMethod(kNetRecorderID, &NetRecorder::NoServerFound));
    a.AddFunction("NewConnection", BindComponentMethod(kNetRecorderID, &NetRecorder::NewConnection));
    a.AddFunction("GotConnectionInfo", BindComponentMethod(kNetRecorderID, &NetRecorder::GotConnectionInfo));
    a.AddFunction("NetDisconnect", BindComponentMethod(kNetRecorderID, &NetRecorder::NetDisconnect));
    a.AddFunction("RemovePlayer", BindComponentMethod(kNetRecorderID, &NetRecorder::RemovePlayer));
    a.AddFunction("Hello", BindComponentMethod(kNetRecorderID, &NetRecorder::Hello));
    a.AddFunction("Forbidden", BindComponentMethod(kNetRecorderID, &NetRecorder::Forbidden));
  }
  static NetRecorderFactory& Instance() {
    static NetRecorderFactory f;
    return f;
  }
};

// Registers the network factories once and a composer of the given components under name.
inline void MakeComposer(const std::string& name, std::initializer_list<uint32_t> compIDs) {
  static bool registered = false;
  if (!registered) {
    // The probe becomes the current drev while it lives: the current one is restored after.
    DREV::NetworkDrev* current = DREV::NetworkDrev::Instance();
    {
      DREV::NetworkDrev probe;
      probe.RegisterTypes();
    }
    if (current) current->MakeCurrent();
    registered = true;
  }
  auto* c = new DREV::CogComposer;
  c->SetName(name);
  for (uint32_t id : compIDs) {
    DREV::ComponentFactory* f =
        id == kNetRecorderID ? &NetRecorderFactory::Instance() : DREV::CogManager::Instance().FindFactory(id);
    c->AddComponent(id, f);
  }
  DREV::CogManager::Instance().RegisterArchetype(name, c);
}

template <class T>
T* Comp(DREV::Cog* cog, uint32_t id) {
  return cog ? static_cast<T*>(cog->GetComponent(id)) : nullptr;
}

// True when a recent console line contains text.
inline bool Logged(const std::string& text) {
  for (const DREV::ConsoleLine& line : DREV::Console::Instance().DisplayLines(DREV::Console::kDisplayLines)) {
    if (line.message.find(text) != std::string::npos) return true;
  }
  return false;
}

// The id after the newest console line, and whether a line since then contains text.
inline uint32_t LogMark() {
  auto lines = DREV::Console::Instance().DisplayLines(DREV::Console::kDisplayLines);
  return lines.empty() ? 0 : lines.back().id + 1;
}
inline bool LoggedSince(uint32_t mark, const std::string& text) {
  for (const DREV::ConsoleLine& line : DREV::Console::Instance().DisplayLines(DREV::Console::kDisplayLines)) {
    if (line.id >= mark && line.message.find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace nettest
