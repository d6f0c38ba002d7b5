#pragma once
// Stands in for the Winsock 2 calls the network code makes (socket, setsockopt, bind, listen,
// accept, connect, select, send/sendto, recv/recvfrom, closesocket, WSAGetLastError) on POSIX
// sockets. IPv4 only. Waits use poll; sends never raise SIGPIPE; errors are errno values.
// Every datagram sent passes the installed datagram filter, which tests use to inject faults.
#include <cstdint>
#include <string>

namespace plat {

using SocketHandle = int;
constexpr SocketHandle kInvalidSocket = -1;

// An IPv4 socket address as the network code stores it: the port and the address in network
// byte order, as in a sockaddr_in.
struct NetAddress {
  uint16_t family = 2;   // AF_INET
  uint16_t port = 0;     // network byte order
  uint32_t address = 0;  // network byte order; 0 is "any"
};

// port and address of a dotted text ("127.0.0.2") and a host-order port; false for bad text.
bool ParseAddress(const std::string& dotted, uint16_t hostPort, NetAddress* out);
// The address with a host-order port, for code that knows the numbers.
NetAddress MakeAddress(uint32_t hostOrderAddress, uint16_t hostPort);
uint16_t HostPort(const NetAddress& a);
void SetHostPort(NetAddress& a, uint16_t hostPort);
// "a.b.c.d".
std::string AddressText(const NetAddress& a);
// Same IPv4 address and port.
inline bool SameEndpoint(const NetAddress& a, const NetAddress& b) {
  return a.address == b.address && a.port == b.port;
}

// The last error of a socket call on this thread (errno).
int LastSocketError();

// A new socket: stream (TCP) or datagram (UDP); kInvalidSocket on failure.
SocketHandle OpenSocket(bool tcp);
// Closes an open handle; nothing for kInvalidSocket.
void CloseSocket(SocketHandle s);
// Ends both directions so that a thread waiting in poll or recv on the handle wakes at once.
void ShutdownSocket(SocketHandle s);

bool SetBroadcast(SocketHandle s, bool on);
bool SetReuseAddress(SocketHandle s, bool on);
// A non-blocking handle returns at once from connect, accept, send and recv.
bool SetNonBlocking(SocketHandle s, bool on);

bool BindSocket(SocketHandle s, const NetAddress& a);
bool ListenSocket(SocketHandle s, int backlog);
// An accepted connection and its peer; kInvalidSocket when none or on failure.
SocketHandle AcceptSocket(SocketHandle s, NetAddress* peer);
// Starts a connection. Blocking handles wait for it; on a non-blocking one, true with
// *inProgress set means the outcome is known once the handle is writable (ConnectResult).
bool ConnectSocket(SocketHandle s, const NetAddress& a, bool* inProgress);
// The outcome of a connection begun without blocking: 0 when connected, else the error.
int ConnectResult(SocketHandle s);
// The address the handle is bound to.
bool LocalAddress(SocketHandle s, NetAddress* out);

// A signal that ends a wait at once: a socket's thread waits on its socket and its signal, so
// stopping the thread never waits out a time-out. Raised stays raised until cleared.
class WakeSignal {
 public:
  WakeSignal();
  ~WakeSignal();
  WakeSignal(const WakeSignal&) = delete;
  WakeSignal& operator=(const WakeSignal&) = delete;
  void Raise();
  void Clear();
  // Waits up to timeoutMicros; true when raised.
  bool Wait(int64_t timeoutMicros) const;

 private:
  friend int WaitReadable(SocketHandle, int64_t, const WakeSignal*);
  friend int WaitWritable(SocketHandle, int64_t, const WakeSignal*);
  int mHandle;
};

// Waits up to timeoutMicros for the handle to become readable or writable:
// 1 ready (readable also at end of stream or shutdown), 0 time-out, 2 woken by the signal,
// -1 error.
int WaitReadable(SocketHandle s, int64_t timeoutMicros, const WakeSignal* wake = nullptr);
int WaitWritable(SocketHandle s, int64_t timeoutMicros, const WakeSignal* wake = nullptr);

// Bytes sent, or -1 (error in LastSocketError). Never raises SIGPIPE.
int SendBytes(SocketHandle s, const void* data, int n);
int SendDatagram(SocketHandle s, const void* data, int n, const NetAddress& to);
// Bytes received (0 at end of stream), or -1. A datagram longer than n is cut, and its full
// length is returned through *fullLength when asked; a datagram is consumed whole either way.
int ReceiveBytes(SocketHandle s, void* data, int n);
int ReceiveDatagram(SocketHandle s, void* data, int n, NetAddress* from, int* fullLength);

// What happens to the datagrams a process sends: every SendDatagram passes through the
// installed filter, which may pass, drop, repeat or hold them back.
class DatagramFilter {
 public:
  virtual ~DatagramFilter() = default;
  // Sends (through send, any number of times, now or later) what should go out of one datagram.
  // Returns what SendDatagram returns to its caller.
  virtual int Filter(SocketHandle s, const void* data, int n, const NetAddress& to) = 0;
};

// Installs a filter (null: datagrams go straight out); returns the previous one. The caller keeps
// the filter alive while it is installed.
DatagramFilter* SetDatagramFilter(DatagramFilter* filter);
// The unfiltered send, for filters.
int SendDatagramNow(SocketHandle s, const void* data, int n, const NetAddress& to);

}  // namespace plat
