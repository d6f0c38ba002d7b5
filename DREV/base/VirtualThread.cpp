#include "DREV/base/VirtualThread.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <set>

#include "DREV/base/Assert.h"
#include "DREV/base/Log.h"
#include "platform/sys/Thread.h"

namespace DREV {

namespace {
// Nice values standing for the seven priority levels.
const int kLevelNice[7] = {19, 10, 5, 0, -5, -10, -20};

// Every task once per thread of it still inside Run. A thread leaves it before its task can be
// freed, so a task found here is alive. Never destroyed: threads may outlive static objects.
struct Registry {
  std::mutex lock;
  std::condition_variable changed;
  std::multiset<VirtualThread*> tasks;
};
Registry& Threads() {
  static Registry* registry = new Registry;
  return *registry;
}
}  // namespace

VirtualThread::VirtualThread() = default;

VirtualThread::~VirtualThread() {
  Stop();
  std::unique_lock<std::mutex> lock(mLock);
  auto limit = std::chrono::duration<double>(mStopTimeout);
  if (mChanged.wait_for(lock, limit, [&] { return mLiveThreads == 0; })) return;
  lock.unlock();
  Log(Describe() + " did not stop within its time-out; ending the process", LOG_ERROR);
  CloseLogFile();
  std::_Exit(1);
}

void VirtualThread::Register() {
  Registry& r = Threads();
  std::lock_guard<std::mutex> lock(r.lock);
  r.tasks.insert(this);
}

void VirtualThread::Unregister() {
  Registry& r = Threads();
  std::lock_guard<std::mutex> lock(r.lock);
  auto it = r.tasks.find(this);
  if (it != r.tasks.end()) r.tasks.erase(it);
  r.changed.notify_all();
}

bool VirtualThread::StopAll() {
  Registry& r = Threads();
  std::unique_lock<std::mutex> lock(r.lock);
  float timeout = 0;
  for (VirtualThread* t : r.tasks) {
    t->mRun = false;
    timeout = std::max(timeout, t->mStopTimeout);
  }
  r.changed.wait_for(lock, std::chrono::duration<double>(timeout), [&] { return r.tasks.empty(); });
  return r.tasks.empty();
}

size_t VirtualThread::LiveThreads() {
  Registry& r = Threads();
  std::lock_guard<std::mutex> lock(r.lock);
  return r.tasks.size();
}

void VirtualThread::operator delete(VirtualThread* task, std::destroying_delete_t) {
  task->Stop();
  {
    std::lock_guard<std::mutex> lock(task->mLock);
    if (task->mLiveThreads > 0) {
      task->mOrphaned = true;
      return;
    }
  }
  Free(task);
}

void VirtualThread::Free(VirtualThread* task) {
  // The block starts at the most derived object, which need not be this base.
  void* block = dynamic_cast<void*>(task);
  task->~VirtualThread();
  ::operator delete(block);
}

std::string VirtualThread::Describe() const { return "Thread ID " + std::to_string(mThreadId.load()); }

bool VirtualThread::Spawn() {
  DREV_ASSERT(mState != THREAD_RUNNING, "The thread task is already spawned");
  unsigned generation;
  {
    std::lock_guard<std::mutex> lock(mLock);
    generation = ++mGeneration;
    mState = THREAD_STARTING;
    mRun = true;
    ++mLiveThreads;
  }
  Register();
  uint32_t id = 0;
  if (!plat::StartThread([this, generation] { Entry(generation); }, &id)) {
    Unregister();
    std::lock_guard<std::mutex> lock(mLock);
    --mLiveThreads;
    if (generation == mGeneration) {
      mState = THREAD_IDLE;
      mRun = false;
    }
    mChanged.notify_all();
    return false;
  }
  mThreadId = id;
  return true;
}

void VirtualThread::Entry(unsigned generation) {
  {
    std::lock_guard<std::mutex> lock(mLock);
    if (generation == mGeneration) mState = THREAD_RUNNING;
  }
  Run();
  // Out of the registry first: past this point the owner may free the task.
  Unregister();
  bool freeNow;
  {
    std::lock_guard<std::mutex> lock(mLock);
    if (generation == mGeneration) {
      mRun = false;
      mState = THREAD_IDLE;
    }
    --mLiveThreads;
    freeNow = mOrphaned && mLiveThreads == 0;
    mChanged.notify_all();
  }
  if (freeNow) Free(this);
}

bool VirtualThread::WaitForStop() {
  mRun = false;
  std::unique_lock<std::mutex> lock(mLock);
  auto limit = std::chrono::duration<double>(mStopTimeout);
  mChanged.wait_for(lock, limit, [&] { return mState == THREAD_IDLE; });
  return mState == THREAD_IDLE;
}

void VirtualThread::Stop() {
  mRun = false;
  if (WaitForStop()) return;
  std::lock_guard<std::mutex> lock(mLock);
  if (mState != THREAD_IDLE) {
    // Leave the thread to finish alone; it no longer speaks for this task's state.
    ++mGeneration;
    mState = THREAD_IDLE;
  }
}

int VirtualThread::GetPriority() const {
  if (mState != THREAD_RUNNING) return 3;
  int nice = 0;
  if (!plat::GetThreadNice(mThreadId, &nice)) return 3;
  for (int level = 0; level < 7; ++level) {
    if (kLevelNice[level] == nice) return level;
  }
  return 3;
}

bool VirtualThread::SetPriority(int level) {
  if (mState != THREAD_RUNNING) return false;
  int nice = (level >= 0 && level <= 6) ? kLevelNice[level] : 0;
  return plat::SetThreadNice(mThreadId, nice);
}

}  // namespace DREV
