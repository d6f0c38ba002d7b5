#pragma once
// The base of every thread the program starts: Run executes on a thread of its own and polls
// the run flag; Stop asks it to finish and waits at most the stop time-out. A thread that
// outlives the time-out is left running on its own: its task is never freed under it. Deleting
// such a task hands the object to its thread, which frees it once Run returns. Derive from
// VirtualThread first (as the first base class) so that hand-over sees the whole object.
// A task whose storage cannot be handed over (a member or a local) and whose thread still runs
// after the time-out cannot be left alive and must not hang the program: its destructor logs
// the fact and ends the process with exit code 1.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <new>
#include <string>

namespace DREV {

enum ThreadState { THREAD_IDLE = 0, THREAD_STARTING = 1, THREAD_RUNNING = 2 };

class VirtualThread {
 public:
  VirtualThread();
  // Stops the thread. A task not deleted through delete (a member or local) waits once more up
  // to the time-out for its thread, then ends the process rather than free what Run still
  // uses; such a task whose Run uses members of its own class calls Stop in its own
  // destructor, before they are gone.
  virtual ~VirtualThread();
  // delete: stops the thread first; one still running after the time-out frees the task itself.
  static void operator delete(VirtualThread* task, std::destroying_delete_t);

  // "Thread ID " and the thread's system id.
  virtual std::string Describe() const;

  // Starts Run on a new thread; false when no thread could be made.
  bool Spawn();
  // Clears the run flag and waits up to the stop time-out; after that the thread goes on alone
  // and the task is idle.
  void Stop();
  // Clears the run flag and waits up to the stop time-out; true once the thread has finished.
  bool WaitForStop();

  // Priority level 0 (idle) .. 6 (time critical); 3 (normal) while no thread runs.
  int GetPriority() const;
  // Sets the running thread's level; false when no thread runs or the system refuses.
  bool SetPriority(int level);

  // Clears the run flag of every task whose thread still runs and waits up to the longest of
  // their time-outs for all of them to return; true when no thread is left running.
  static bool StopAll();
  // Threads started through any task that have not yet returned from Run.
  static size_t LiveThreads();

  ThreadState GetState() const { return static_cast<ThreadState>(mState.load()); }
  bool IsRunFlagSet() const { return mRun.load(); }

 protected:
  // The task; return soon after the run flag is cleared.
  virtual void Run() = 0;

  std::atomic<bool> mRun{false};
  float mStopTimeout = 4.0f;
  std::atomic<int> mState{THREAD_IDLE};

 private:
  void Entry(unsigned generation);
  void Register();
  void Unregister();
  static void Free(VirtualThread* task);

  std::atomic<uint32_t> mThreadId{0};
  mutable std::mutex mLock;
  std::condition_variable mChanged;
  unsigned mGeneration = 0;  // the current thread's; older ones leave the state alone
  int mLiveThreads = 0;
  bool mOrphaned = false;  // deleted while a thread ran: the last thread out frees it
};

}  // namespace DREV
