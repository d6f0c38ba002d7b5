// Process-local named locks: one re-entrant lock per name, never freed.
#include "platform/sys/NamedLock.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace plat {

class NamedLock {
 public:
  std::mutex m;
  std::condition_variable freed;
  std::thread::id owner;
  int count = 0;
};

namespace {

struct Registry {
  std::mutex m;
  std::map<std::string, std::unique_ptr<NamedLock>> locks;
};

// Never destroyed: threads may still take locks while the process exits.
Registry& TheRegistry() {
  static Registry* registry = new Registry;
  return *registry;
}

}  // namespace

NamedLock* OpenNamedLock(const std::string& name) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> guard(r.m);
  std::unique_ptr<NamedLock>& slot = r.locks[name];
  if (!slot) slot = std::make_unique<NamedLock>();
  return slot.get();
}

void AcquireNamedLock(NamedLock* lock) {
  if (!lock) return;
  std::thread::id self = std::this_thread::get_id();
  std::unique_lock<std::mutex> guard(lock->m);
  if (lock->count > 0 && lock->owner == self) {
    ++lock->count;
    return;
  }
  lock->freed.wait(guard, [&] { return lock->count == 0; });
  lock->owner = self;
  lock->count = 1;
}

bool ReleaseNamedLock(NamedLock* lock) {
  if (!lock) return false;
  std::lock_guard<std::mutex> guard(lock->m);
  if (lock->count == 0 || lock->owner != std::this_thread::get_id()) return false;
  if (--lock->count == 0) {
    lock->owner = std::thread::id();
    lock->freed.notify_one();
  }
  return true;
}

}  // namespace plat
