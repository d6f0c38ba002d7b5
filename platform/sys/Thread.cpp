// Threads on std::thread (started detached), sleeping and nice values on POSIX.
#include "platform/sys/Thread.h"

#include <unistd.h>
#include <sys/resource.h>
#include <sys/syscall.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace plat {

bool StartThread(std::function<void()> body, uint32_t* id) {
  // The new thread reports its id before running the body, so the caller has it at once.
  std::mutex m;
  std::condition_variable cv;
  bool ready = false;
  uint32_t tid = 0;
  try {
    std::thread t([&, body = std::move(body)]() mutable {
      {
        std::lock_guard<std::mutex> lock(m);
        tid = CurrentThreadId();
        ready = true;
        cv.notify_one();
      }
      body();
    });
    t.detach();
  } catch (const std::system_error&) { return false; }
  std::unique_lock<std::mutex> lock(m);
  cv.wait(lock, [&] { return ready; });
  if (id) *id = tid;
  return true;
}

uint32_t CurrentThreadId() { return static_cast<uint32_t>(::syscall(SYS_gettid)); }

void SleepMilliseconds(unsigned ms) {
  if (ms == 0) {
    std::this_thread::yield();
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
}

bool GetThreadNice(uint32_t id, int* nice) {
  errno = 0;
  int v = ::getpriority(PRIO_PROCESS, static_cast<id_t>(id));
  if (v == -1 && errno != 0) return false;
  if (nice) *nice = v;
  return true;
}

bool SetThreadNice(uint32_t id, int nice) { return ::setpriority(PRIO_PROCESS, static_cast<id_t>(id), nice) == 0; }

}  // namespace plat
