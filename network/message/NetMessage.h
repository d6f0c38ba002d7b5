#pragma once
// One message of the network protocol: the addresses of the socket calls, the header fields and
// a payload of at most 490 bytes, and its wire form (a 22-byte little-endian header, then the
// payload) of at most 512 bytes, one datagram or one block of a TCP stream.
#include <cstdint>

#include "DREV/base/ValueRange.h"
#include "network/message/DataStream.h"
#include "platform/net/Sockets.h"

namespace DREV {

// Port numbers a socket can use; 0 (any) and beyond 65535 are refused.
constexpr ValueRange kPortRange{1, 65535, true};

constexpr int kNetHeaderSize = 22;
constexpr int kNetMaxMessage = 512;
constexpr int kNetMaxPayload = kNetMaxMessage - kNetHeaderSize;  // 490

// System message types: the drev's own traffic.
constexpr int kNetPing = -10;
constexpr int kNetPong = -11;

// Why received bytes are not a message.
enum class WireResult { OK, SHORT, BAD_LENGTH, TRUNCATED, BAD_FLAG };

struct NetMessage {
  plat::NetAddress to;
  plat::NetAddress from;
  int32_t length = 0;
  int32_t type = 0;
  bool reliable = false;
  int32_t ack = -1;
  int32_t time = 0;
  int32_t seq = -1;
  bool system = true;
  DataStream payload;

  NetMessage() = default;
  NetMessage(const NetMessage& other);
  NetMessage& operator=(const NetMessage& other);

  void Reset();
  // Header then payload into out (size 22 + payload size, position 0). The length on the wire is
  // the payload's size, so a stale length field never sends bytes that were not written.
  // False when the payload exceeds 490 bytes.
  bool ToWire(DataStream& out) const;
  // The seven header fields from the stream's position; false (stream position unchanged) when
  // fewer than 22 bytes remain, a flag is not 0 or 1, or the length is outside 0..490.
  WireResult ReadHeader(DataStream& in);
  // A whole message from n received bytes: the header, then exactly the stated payload, which
  // must have arrived. Bytes after it are ignored, as a reader of exactly 22 + length does.
  WireResult FromWire(const uint8_t* bytes, int n);

  bool AppendPayload(const void* bytes, int n);
  // Appends another stream's written bytes (length unchanged).
  bool AppendStream(const DataStream& s) { return payload.WriteBytes(s.Data(), s.Size()); }
  void ClearPayload() { payload.Clear(); }
};

const char* WireResultText(WireResult r);

}  // namespace DREV
