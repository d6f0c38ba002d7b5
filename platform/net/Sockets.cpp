// POSIX sockets in place of Winsock 2.
#include "platform/net/Sockets.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

namespace plat {

namespace {

std::atomic<DatagramFilter*> gFilter{nullptr};

sockaddr_in ToSockaddr(const NetAddress& a) {
  sockaddr_in s;
  std::memset(&s, 0, sizeof s);
  s.sin_family = AF_INET;
  s.sin_port = a.port;
  s.sin_addr.s_addr = a.address;
  return s;
}

NetAddress FromSockaddr(const sockaddr_in& s) {
  NetAddress a;
  a.port = s.sin_port;
  a.address = s.sin_addr.s_addr;
  return a;
}

int Wait(SocketHandle s, short events, int64_t timeoutMicros, int wake) {
  if (s < 0) {
    errno = EBADF;
    return -1;
  }
  pollfd p[2] = {{s, events, 0}, {wake, POLLIN, 0}};
  nfds_t count = wake >= 0 ? 2 : 1;
  // poll counts in milliseconds; a short wait still waits, rounded up.
  int ms = timeoutMicros <= 0 ? 0 : int((timeoutMicros + 999) / 1000);
  for (;;) {
    int r = ::poll(p, count, ms);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return r;
    if (count == 2 && (p[1].revents & POLLIN)) return 2;
    if (p[0].revents & POLLNVAL) {
      errno = EBADF;
      return -1;
    }
    return 1;
  }
}

bool SetFlag(SocketHandle s, int level, int name, bool on) {
  int v = on ? 1 : 0;
  return ::setsockopt(s, level, name, &v, sizeof v) == 0;
}

}  // namespace

bool ParseAddress(const std::string& dotted, uint16_t hostPort, NetAddress* out) {
  in_addr a;
  if (::inet_pton(AF_INET, dotted.c_str(), &a) != 1) return false;
  out->family = AF_INET;
  out->address = a.s_addr;
  out->port = htons(hostPort);
  return true;
}

NetAddress MakeAddress(uint32_t hostOrderAddress, uint16_t hostPort) {
  NetAddress a;
  a.address = htonl(hostOrderAddress);
  a.port = htons(hostPort);
  return a;
}

uint16_t HostPort(const NetAddress& a) { return ntohs(a.port); }
void SetHostPort(NetAddress& a, uint16_t hostPort) { a.port = htons(hostPort); }

std::string AddressText(const NetAddress& a) {
  const uint8_t* b = reinterpret_cast<const uint8_t*>(&a.address);
  return std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." + std::to_string(b[3]);
}

int LastSocketError() { return errno; }

SocketHandle OpenSocket(bool tcp) {
  int s = ::socket(AF_INET, (tcp ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC, 0);
  return s < 0 ? kInvalidSocket : s;
}

void CloseSocket(SocketHandle s) {
  if (s >= 0) ::close(s);
}

void ShutdownSocket(SocketHandle s) {
  // A datagram socket answers ENOTCONN, yet its waiters are woken all the same.
  if (s >= 0) ::shutdown(s, SHUT_RDWR);
}

bool SetBroadcast(SocketHandle s, bool on) { return SetFlag(s, SOL_SOCKET, SO_BROADCAST, on); }
bool SetReuseAddress(SocketHandle s, bool on) { return SetFlag(s, SOL_SOCKET, SO_REUSEADDR, on); }

bool SetNonBlocking(SocketHandle s, bool on) {
  int flags = ::fcntl(s, F_GETFL, 0);
  if (flags < 0) return false;
  flags = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
  return ::fcntl(s, F_SETFL, flags) == 0;
}

bool BindSocket(SocketHandle s, const NetAddress& a) {
  sockaddr_in sa = ToSockaddr(a);
  return ::bind(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
}

bool ListenSocket(SocketHandle s, int backlog) { return ::listen(s, backlog) == 0; }

SocketHandle AcceptSocket(SocketHandle s, NetAddress* peer) {
  sockaddr_in sa;
  socklen_t len = sizeof sa;
  int c;
  do { c = ::accept4(s, reinterpret_cast<sockaddr*>(&sa), &len, SOCK_CLOEXEC); } while (c < 0 && errno == EINTR);
  if (c < 0) return kInvalidSocket;
  if (peer) *peer = FromSockaddr(sa);
  return c;
}

bool ConnectSocket(SocketHandle s, const NetAddress& a, bool* inProgress) {
  sockaddr_in sa = ToSockaddr(a);
  if (inProgress) *inProgress = false;
  if (::connect(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) return true;
  if ((errno == EINPROGRESS || errno == EINTR) && inProgress) {
    *inProgress = true;
    return true;
  }
  return false;
}

int ConnectResult(SocketHandle s) {
  int err = 0;
  socklen_t len = sizeof err;
  if (::getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) != 0) return errno;
  return err;
}

bool LocalAddress(SocketHandle s, NetAddress* out) {
  sockaddr_in sa;
  socklen_t len = sizeof sa;
  if (::getsockname(s, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return false;
  *out = FromSockaddr(sa);
  return true;
}

WakeSignal::WakeSignal() : mHandle(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
WakeSignal::~WakeSignal() {
  if (mHandle >= 0) ::close(mHandle);
}
void WakeSignal::Raise() {
  uint64_t one = 1;
  if (mHandle >= 0 && ::write(mHandle, &one, sizeof one) < 0) {
    // Full counter: it is raised already.
  }
}
void WakeSignal::Clear() {
  uint64_t v;
  if (mHandle >= 0 && ::read(mHandle, &v, sizeof v) < 0) {
    // Nothing raised.
  }
}

bool WakeSignal::Wait(int64_t timeoutMicros) const {
  pollfd p{mHandle, POLLIN, 0};
  int ms = timeoutMicros <= 0 ? 0 : int((timeoutMicros + 999) / 1000);
  int r;
  do { r = ::poll(&p, 1, ms); } while (r < 0 && errno == EINTR);
  return r > 0;
}

int WaitReadable(SocketHandle s, int64_t timeoutMicros, const WakeSignal* wake) {
  return Wait(s, POLLIN, timeoutMicros, wake ? wake->mHandle : -1);
}
int WaitWritable(SocketHandle s, int64_t timeoutMicros, const WakeSignal* wake) {
  return Wait(s, POLLOUT, timeoutMicros, wake ? wake->mHandle : -1);
}

int SendBytes(SocketHandle s, const void* data, int n) {
  ssize_t r;
  do { r = ::send(s, data, size_t(n), MSG_NOSIGNAL); } while (r < 0 && errno == EINTR);
  return int(r);
}

int SendDatagramNow(SocketHandle s, const void* data, int n, const NetAddress& to) {
  sockaddr_in sa = ToSockaddr(to);
  ssize_t r;
  do {
    r = ::sendto(s, data, size_t(n), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  } while (r < 0 && errno == EINTR);
  return int(r);
}

int SendDatagram(SocketHandle s, const void* data, int n, const NetAddress& to) {
  if (DatagramFilter* f = gFilter.load()) return f->Filter(s, data, n, to);
  return SendDatagramNow(s, data, n, to);
}

int ReceiveBytes(SocketHandle s, void* data, int n) {
  ssize_t r;
  do { r = ::recv(s, data, size_t(n), 0); } while (r < 0 && errno == EINTR);
  return int(r);
}

int ReceiveDatagram(SocketHandle s, void* data, int n, NetAddress* from, int* fullLength) {
  sockaddr_in sa;
  std::memset(&sa, 0, sizeof sa);
  socklen_t len = sizeof sa;
  ssize_t r;
  // MSG_TRUNC: the whole datagram is consumed and its real length reported.
  do {
    r = ::recvfrom(s, data, size_t(n), MSG_TRUNC, reinterpret_cast<sockaddr*>(&sa), &len);
  } while (r < 0 && errno == EINTR);
  if (r < 0) return -1;
  if (from) *from = FromSockaddr(sa);
  if (fullLength) *fullLength = int(r);
  return r > n ? n : int(r);
}

DatagramFilter* SetDatagramFilter(DatagramFilter* filter) { return gFilter.exchange(filter); }

}  // namespace plat
