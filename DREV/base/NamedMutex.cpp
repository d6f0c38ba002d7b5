#include "DREV/base/NamedMutex.h"

#include "platform/sys/NamedLock.h"

namespace DREV {

NamedMutex::NamedMutex(const std::string& name) { Lock(name); }

NamedMutex::~NamedMutex() { Unlock(); }

void NamedMutex::Lock(const std::string& name) {
  Unlock();
  plat::NamedLock* lock = plat::OpenNamedLock(name);
  plat::AcquireNamedLock(lock);
  mHandle = lock;
}

void NamedMutex::Relock(const std::string& name) {
  Unlock();
  Lock(name);
}

void NamedMutex::Unlock() {
  if (mHandle) plat::ReleaseNamedLock(mHandle);
  mHandle = nullptr;
}

void NamedMutex::TakeOver(NamedMutex& other) {
  if (&other == this) return;
  // Each holder stands for one take of its lock, so the own take is given back even when both
  // hold the same lock.
  Unlock();
  mHandle = other.mHandle;
  other.mHandle = nullptr;
}

}  // namespace DREV
