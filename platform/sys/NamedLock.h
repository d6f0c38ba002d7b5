#pragma once
// Stands in for named Win32 mutexes (CreateMutexA / WaitForSingleObject / ReleaseMutex).
// Names are process-local: every lock of one name in this process is the same lock, made on
// first use and kept for the life of the process. A thread may take a lock it holds again; each
// take needs its own release. Nothing is shared with other processes.
#include <string>

namespace plat {

class NamedLock;

// The lock of that name (names are compared exactly), made on first use.
NamedLock* OpenNamedLock(const std::string& name);

// Waits, without time-out, until the calling thread holds the lock.
void AcquireNamedLock(NamedLock* lock);

// Gives back one take; false (and nothing changes) when the calling thread does not hold it.
bool ReleaseNamedLock(NamedLock* lock);

}  // namespace plat
