#pragma once
// Stands in for CreateThread, Sleep and the thread-priority calls on std::thread and POSIX.
// Threads start detached: their owner learns of their end through its own state, so a thread
// that outlives a stop time-out can be left to finish without anything joining it.
// Priorities are nice values of the thread; raising one needs privileges and is refused without.
#include <cstdint>
#include <functional>

namespace plat {

// Starts body on a new detached thread; writes the thread's system id to id once it runs.
// False when the system refuses a new thread (body then never runs).
bool StartThread(std::function<void()> body, uint32_t* id);

// The system id of the calling thread.
uint32_t CurrentThreadId();

// Gives up the processor for at least ms milliseconds (0 yields the rest of the time slice).
void SleepMilliseconds(unsigned ms);

// Nice value (-20 .. 19) of a thread by system id; false when it cannot be read.
bool GetThreadNice(uint32_t id, int* nice);
// Sets a thread's nice value; false when refused.
bool SetThreadNice(uint32_t id, int nice);

}  // namespace plat
