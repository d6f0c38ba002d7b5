/*
 * Turns messages into wire bytes and back. ToWire writes the header fields in the order ReadHeader
 * reads them, so the two must change together. FromWire parses into a local message and assigns it
 * only on success, so failed input leaves the target as it was.
 */
#include "network/message/NetMessage.h"

namespace DREV {

NetMessage::NetMessage(const NetMessage& other) { *this = other; }

NetMessage& NetMessage::operator=(const NetMessage& other) {
  if (this == &other) return *this;
  to = other.to;
  from = other.from;
  length = other.length;
  type = other.type;
  reliable = other.reliable;
  ack = other.ack;
  time = other.time;
  seq = other.seq;
  system = other.system;
  // CopyFrom rewinds, so a copy is read from its start even when the source was partly read.
  payload.CopyFrom(other.payload);
  return *this;
}

void NetMessage::Reset() { *this = NetMessage(); }

bool NetMessage::ToWire(DataStream& out) const {
  out.Clear();
  if (payload.Size() > kNetMaxPayload) return false;
  int32_t n = payload.Size();
  // The header takes 4 + 1 + 1 + 4 * 4 = 22 bytes; with 490 of payload that fills the 512 exactly.
  out.WriteInt(ack);
  out.WriteBool(reliable);
  out.WriteBool(system);
  out.WriteInt(type);
  out.WriteInt(n);
  out.WriteInt(seq);
  out.WriteInt(time);
  return out.WriteBytes(payload.Data(), n);
}

WireResult NetMessage::ReadHeader(DataStream& in) {
  // This one check covers all seven reads below, so their results need no test.
  if (in.Unread() < kNetHeaderSize) return WireResult::SHORT;
  int start = in.Position();
  int32_t a, t, n, s, tm;
  uint8_t r, sy;
  in.ReadInt(a);
  in.ReadByte(r);
  in.ReadByte(sy);
  in.ReadInt(t);
  in.ReadInt(n);
  in.ReadInt(s);
  in.ReadInt(tm);
  if (r > 1 || sy > 1) {
    in.Seek(start);
    return WireResult::BAD_FLAG;
  }
  if (n < 0 || n > kNetMaxPayload) {
    in.Seek(start);
    return WireResult::BAD_LENGTH;
  }
  ack = a;
  reliable = r != 0;
  system = sy != 0;
  type = t;
  length = n;
  seq = s;
  time = tm;
  return WireResult::OK;
}

WireResult NetMessage::FromWire(const uint8_t* bytes, int n) {
  if (n < kNetHeaderSize) return WireResult::SHORT;
  DataStream in;
  // WriteBytes refuses oversized input whole, hence the cap.
  in.WriteBytes(bytes, n > kNetMaxMessage ? kNetMaxMessage : n);
  NetMessage m;
  WireResult r = m.ReadHeader(in);
  if (r != WireResult::OK) return r;
  // Of 30 received bytes 8 remain after the header: a length of 8 passes, 9 is TRUNCATED.
  if (m.length > in.Unread()) return WireResult::TRUNCATED;
  m.payload.WriteBytes(in.Data() + in.Position(), m.length);
  // The addresses are not on the wire, so the caller's are carried over.
  m.to = to;
  m.from = from;
  *this = m;
  return WireResult::OK;
}

bool NetMessage::AppendPayload(const void* bytes, int n) {
  if (!payload.WriteBytes(bytes, n)) return false;
  length += n;
  return true;
}

const char* WireResultText(WireResult r) {
  switch (r) {
    case WireResult::OK: return "ok";
    case WireResult::SHORT: return "shorter than its header";
    case WireResult::BAD_LENGTH: return "payload length out of range";
    case WireResult::TRUNCATED: return "shorter than its stated length";
    case WireResult::BAD_FLAG: return "flag byte not 0 or 1";
  }
  return "?";
}

}  // namespace DREV
