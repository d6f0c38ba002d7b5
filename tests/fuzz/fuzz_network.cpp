// Feeds arbitrary datagrams to the network's readers: the wire decoder, the drev's receive side
// (ordering, duplicates, acknowledgements) for a peer with a record and one without, the advert
// reader and the LAN session's handlers of a server and of a client that joined it. Nothing
// leaves loopback. Besides crashes, the per-peer lists must stay sorted and within their bounds.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <list>
#include <memory>
#include <string>

#include "DREV/base/Assert.h"
#include "DREV/base/NamedMutex.h"
#include "DREV/call/ArgumentBuffer.h"
#include "DREV/cog/CallGroups.h"
#include "FuzzSeeds.h"
#include "network/NetworkDrev.h"
#include "network/UdpSocket.h"
#include "network/session/LanSession.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

int FreePort() {
  plat::SocketHandle s = plat::OpenSocket(false);
  plat::NetAddress a;
  plat::ParseAddress("127.0.0.1", 0, &a);
  plat::BindSocket(s, a);
  plat::LocalAddress(s, &a);
  plat::CloseSocket(s);
  return plat::HostPort(a);
}

std::string WriteSettings(const std::string& folder, const std::string& name, const std::string& local) {
  std::string path = folder + "/" + name;
  std::ofstream out(path);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Stream version=\"2.0\">\n\t<serializable>\n"
      << "\t\t<string name=\"ServerName\">Fuzz</string>\n"
      << "\t\t<string name=\"BroadcastAddress\">127.255.255.255</string>\n"
      << "\t\t<string name=\"LocalAddress\">" << local << "</string>\n"
      << "\t\t<int name=\"AdvertPort\">" << FreePort() << "</int>\n"
      << "\t\t<int name=\"UDPPort\">" << FreePort() << "</int>\n"
      << "\t\t<int name=\"TCPPort\">" << FreePort() << "</int>\n"
      << "\t</serializable>\n</Stream>";
  return path;
}

struct World {
  std::string folder;
  std::unique_ptr<DREV::NetworkDrev> drev, serverDrev, clientDrev;
  DREV::UdpSocket port;
  DREV::CallGroups groups;
  std::unique_ptr<DREV::LanSession> server, client;
  plat::NetAddress peer, stranger, serverAddress;

  World() {
    char pattern[] = "/tmp/drev-fuzz-net-XXXXXX";
    if (const char* made = mkdtemp(pattern)) folder = made;
    drev = std::make_unique<DREV::NetworkDrev>();
    drev->SetLocalAddress("127.0.0.1");
    port.UseDrev(drev.get());
    port.PortNumber = FreePort();
    port.Attach(nullptr);
    plat::ParseAddress("127.0.0.7", uint16_t(port.PortNumber), &peer);
    plat::ParseAddress("127.0.0.8", uint16_t(port.PortNumber), &stranger);
    port.Connect(1, peer);
    for (int i = 0; i < 4; ++i) {
      DREV::DataStream s;
      s.WriteInt(i);
      port.SendToID(s, 1, true, 7);
    }

    serverDrev = std::make_unique<DREV::NetworkDrev>();
    server = std::make_unique<DREV::LanSession>(serverDrev.get(), WriteSettings(folder, "s.xml", "127.0.0.1"), &groups);
    server->StartServer(0);
    server->Udp().Connect(1, peer);
    clientDrev = std::make_unique<DREV::NetworkDrev>();
    client = std::make_unique<DREV::LanSession>(clientDrev.get(), WriteSettings(folder, "c.xml", "127.0.0.2"), &groups);
    DREV::ServerEntry joined;
    joined.udpPort = client->Udp().PortNumber;
    joined.tcpPort = server->Tcp().PortNumber;
    plat::ParseAddress("127.0.0.1", uint16_t(joined.udpPort), &joined.address);
    serverAddress = joined.address;
    client->ConnectToServer(joined);
    client->AllowRemoteCall("Game", "Hello");
  }
};

World& TheWorld() {
  static World* world = new World;
  // The settings folder goes at exit; the world itself stays, its sockets' threads may still run.
  static struct Remover {
    std::string path;
    ~Remover() {
      std::error_code ignored;
      if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
  } remover{world->folder};
  return *world;
}

void CheckPeer(DREV::NetworkDrev& drev, const plat::NetAddress& a) {
  // One record for every check: a record's lists hold up to 2048 messages of over 500 bytes, and
  // a fresh copy per input kept the sanitizer's quarantine of freed blocks (and the RSS) at 1.3 GB.
  // Assigned into kept storage, the copy allocates only while the lists grow.
  static DREV::PeerRecord rec;
  if (!drev.GetPeer(a, &rec)) return;
  Check(rec.outOfOrder.size() <= size_t(DREV::kMaxOutOfOrder));
  Check(rec.unconfirmed.size() <= size_t(DREV::kMaxUnconfirmed));
  for (size_t i = 1; i < rec.outOfOrder.size(); ++i) Check(rec.outOfOrder[i - 1].seq < rec.outOfOrder[i].seq);
  for (const DREV::NetMessage& m : rec.outOfOrder) Check(m.seq > rec.lastInOrder);
  Check(rec.highestAck <= rec.lastSent);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  DREV::SetAssertHandler([](const std::string&, const std::string&, const std::string&) { return false; });
  DREV::ArgumentBuffer::Allocate(DREV::kInitialArgumentBlocks);
  TheWorld();
  // Records of one length byte and that many bytes; the first byte of each picks its reader.
  auto message = [](uint8_t route, int32_t type, bool reliable, int32_t seq, const std::string& payload) {
    DREV::NetMessage m;
    m.type = type;
    m.reliable = reliable;
    m.seq = seq;
    m.system = false;
    m.AppendPayload(payload.data(), int(payload.size()));
    DREV::DataStream w;
    m.ToWire(w);
    std::string bytes(1, char(route));
    bytes.append(reinterpret_cast<const char*>(w.Data()), size_t(w.Size()));
    return std::string(1, char(bytes.size())) + bytes;
  };
  std::string ints("\x05\0\0\0\x06\0\0\0", 8);
  fuzzseeds::SeedFolder& seeds = fuzzseeds::Folder();
  seeds.Add("ordered", message(0, 7, true, 2, "b") + message(0, 7, true, 1, "a") + message(0, 7, true, 3, "c"));
  seeds.Add("session", message(2, 50, true, 1, std::string("Game\0Hello\0", 11)) + message(3, 250, true, 1, ints) +
                           message(3, 85, true, 2, ints) + message(2, 75, true, 2, ints));
  seeds.Add("advert", message(4, 150, false, -1, ints + "Server"));
  // Found by this target: adverts of ever new TCP ports from one host grew the server list.
  std::string adverts;
  for (int32_t tcp = 1000; tcp < 1080; ++tcp) {
    std::string ports("\x05\0\0\0", 4);
    ports.append(reinterpret_cast<const char*>(&tcp), 4);
    adverts += message(4, 150, false, -1, ports);
  }
  seeds.Add("adverts-many-ports", adverts);
  seeds.Use(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  World& w = TheWorld();
  size_t at = 0;
  while (at < size) {
    size_t n = data[at++];
    if (n == 0 || at + n > size) break;
    uint8_t route = data[at];
    const uint8_t* bytes = data + at + 1;
    int length = int(n) - 1;
    at += n;
    DREV::NetMessage m;
    if (m.FromWire(bytes, length) != DREV::WireResult::OK) continue;
    switch (route % 5) {
      case 0:
      case 1: {
        m.from = route % 5 == 0 ? w.peer : w.stranger;
        DREV::NamedMutex hold(DREV::kRecvLockName);
        w.drev->Receive(m, (route & 0x80) != 0);
        break;
      }
      case 2:
        m.from = w.peer;
        w.server->HandleMessage(m);
        break;
      case 3:
        m.from = w.serverAddress;
        w.client->HandleMessage(m);
        break;
      case 4: {
        m.from = w.stranger;
        std::list<DREV::NetMessage> one{m};
        w.client->Advert().Deliver(one);
        break;
      }
    }
  }
  // One entry a host and TCP port, and no more than the bound however many ports are heard.
  const auto& servers = w.client->Advert().servers;
  Check(servers.size() <= DREV::AdvertSocket::kMaxServers);
  for (size_t i = 0; i < servers.size(); ++i)
    for (size_t j = i + 1; j < servers.size(); ++j)
      Check(servers[i].address.address != servers[j].address.address || servers[i].tcpPort != servers[j].tcpPort);
  w.drev->Update();
  CheckPeer(*w.drev, w.peer);
  CheckPeer(*w.drev, w.stranger);
  return 0;
}
