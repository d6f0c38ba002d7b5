#pragma once
// Holds a named lock for the length of a lock: every NamedMutex of one name in the process
// shares one lock, which the same thread may take again. The network code guards its send and
// receive sides with it.
#include <string>

namespace plat {
class NamedLock;
}

namespace DREV {

class NamedMutex {
 public:
  // Locks name at once.
  explicit NamedMutex(const std::string& name);
  // Gives back a lock still held, so no lock outlives its holder.
  ~NamedMutex();
  NamedMutex(const NamedMutex&) = delete;
  NamedMutex& operator=(const NamedMutex&) = delete;

  // Gives back what is held, then waits without time-out for name.
  void Lock(const std::string& name);
  // Gives back what is held (if anything), then locks name.
  void Relock(const std::string& name);
  // Gives back the lock held.
  void Unlock();
  bool IsLocked() const { return mHandle != nullptr; }
  // Lets go of the lock without giving it back.
  void Forget() { mHandle = nullptr; }
  // Takes the other holder's lock over, giving back its own; the other then holds nothing, so
  // every take is given back exactly once.
  void TakeOver(NamedMutex& other);

 private:
  plat::NamedLock* mHandle = nullptr;
};

}  // namespace DREV
