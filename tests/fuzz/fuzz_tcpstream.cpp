// Feeds arbitrary bytes to the reassembly of a connected TCP socket, in reads of the sizes the
// input gives (each record: one length byte, then that many stream bytes). Besides crashes, the
// kept bytes stay within one message, every message handed on is whole and within its bounds,
// the messages and their bytes are exactly those a reader of whole messages finds in the
// stream, and a lost framing ends the connection once.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "DREV/base/Assert.h"
#include "FuzzSeeds.h"
#include "network/message/NetMessage.h"
#include "network/socket/NetworkSocket.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

struct Recorder : public DREV::SocketSink {
  std::vector<std::string> wires;
  int malformed = 0;
  int lost = 0;
  void Receive(DREV::NetMessage& m, bool tcp) override {
    Check(tcp);
    Check(m.length >= 0 && m.length <= DREV::kNetMaxPayload && m.payload.Size() == m.length);
    DREV::DataStream out;
    Check(m.ToWire(out));
    wires.emplace_back(reinterpret_cast<const char*>(out.Data()), size_t(out.Size()));
  }
  void AddTCPConnection(plat::SocketHandle, const plat::NetAddress&) override { Check(false); }
  void ReportLost(const plat::NetAddress&) override { ++lost; }
  void CountMalformed(DREV::WireResult why, const plat::NetAddress&) override {
    Check(why != DREV::WireResult::OK);
    ++malformed;
  }
};

std::string Wire(int32_t type, bool reliable, int32_t seq, const std::string& payload) {
  DREV::NetMessage m;
  m.type = type;
  m.reliable = reliable;
  m.seq = seq;
  m.system = false;
  m.AppendPayload(payload.data(), int(payload.size()));
  DREV::DataStream w;
  m.ToWire(w);
  return std::string(reinterpret_cast<const char*>(w.Data()), size_t(w.Size()));
}

// Cuts a stream into reads of the given sizes.
std::string Reads(const std::string& stream, const std::vector<int>& sizes) {
  std::string out;
  size_t at = 0;
  for (size_t i = 0; at < stream.size(); ++i) {
    size_t n = std::min(stream.size() - at, size_t(sizes[i % sizes.size()]));
    out += char(n);
    out += stream.substr(at, n);
    at += n;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  DREV::SetAssertHandler([](const std::string&, const std::string&, const std::string&) { return false; });
  const std::string a = Wire(7, true, 1, "hello"), b = Wire(250, false, -1, std::string(40, 'x')),
                    c = Wire(85, true, 2, std::string(490, 'y')), d = Wire(3, false, -1, "");
  fuzzseeds::SeedFolder& seeds = fuzzseeds::Folder();
  seeds.Add("whole", Reads(a + b + c + d, {255}));
  seeds.Add("short-reads", Reads(a + b + c + d, {1, 7, 22, 3, 100}));
  seeds.Add("bad-flag", Reads(a + std::string(22, '\x02') + b, {30}));
  seeds.Use(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Recorder sink;
  std::string stream;
  {
    DREV::NetworkSocket socket(true, &sink);
    size_t at = 0;
    bool open = true;
    while (at < size && open) {
      size_t n = data[at++];
      n = std::min({n, size - at, size_t(socket.StreamRoom())});
      if (n == 0) break;
      stream.append(reinterpret_cast<const char*>(data + at), n);
      open = socket.TakeStreamBytes(data + at, int(n));
      at += n;
      Check(socket.StreamRoom() >= 0 && socket.StreamRoom() <= DREV::kNetMaxMessage);
    }
    Check(open == (sink.lost == 0) && sink.lost <= 1 && sink.malformed == sink.lost);
  }
  // What a reader of whole messages finds: each header, then exactly its payload.
  size_t at = 0;
  size_t found = 0;
  while (stream.size() - at >= size_t(DREV::kNetHeaderSize)) {
    DREV::NetMessage m;
    DREV::DataStream head;
    head.WriteBytes(stream.data() + at, DREV::kNetHeaderSize);
    if (m.ReadHeader(head) != DREV::WireResult::OK) break;
    const size_t whole = size_t(DREV::kNetHeaderSize + m.length);
    if (stream.size() - at < whole) break;
    Check(found < sink.wires.size());
    // Handed on as read; a flag byte other than 0 reads as its own value, so compare by fields.
    DREV::NetMessage again;
    Check(again.FromWire(reinterpret_cast<const uint8_t*>(sink.wires[found].data()), int(sink.wires[found].size())) ==
          DREV::WireResult::OK);
    Check(again.length == m.length && again.type == m.type && again.seq == m.seq &&
          std::string(reinterpret_cast<const char*>(again.payload.Data()), size_t(again.length)) ==
              stream.substr(at + size_t(DREV::kNetHeaderSize), size_t(m.length)));
    ++found;
    at += whole;
  }
  Check(found == sink.wires.size());
  return 0;
}
