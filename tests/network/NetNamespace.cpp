// Each network test process runs in a network namespace of its own where the system lets one be
// made (a user namespace needs no privileges): its loopback is its own, so tests that run side
// by side never meet on a port or hear each other's adverts. Where none can be made, the tests
// run on the machine's loopback as they are.
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace {

bool WriteProc(const char* path, const std::string& text) {
  int f = ::open(path, O_WRONLY | O_CLOEXEC);
  if (f < 0) return false;
  bool ok = ::write(f, text.data(), text.size()) == ssize_t(text.size());
  ::close(f);
  return ok;
}

bool LoopbackUp() {
  int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (s < 0) return false;
  ifreq r;
  std::memset(&r, 0, sizeof r);
  std::strcpy(r.ifr_name, "lo");
  bool ok = ::ioctl(s, SIOCGIFFLAGS, &r) == 0;
  r.ifr_flags |= IFF_UP;
  ok = ok && ::ioctl(s, SIOCSIFFLAGS, &r) == 0;
  ::close(s);
  return ok;
}

// Runs before main, while the process has one thread (a namespace cannot be entered after).
struct OwnNetwork {
  OwnNetwork() {
    uid_t uid = ::getuid();
    gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) return;
    // The same user inside as outside, so files keep their owner.
    WriteProc("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1");
    WriteProc("/proc/self/setgroups", "deny");
    WriteProc("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1");
    if (!LoopbackUp()) std::fprintf(stderr, "network tests: own namespace without loopback\n");
  }
};
const OwnNetwork gOwnNetwork;

}  // namespace
