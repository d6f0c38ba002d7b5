#pragma once
// A datagram filter for tests: drops, repeats and holds back datagrams by a fixed seed, so that
// a run on loopback meets loss, duplication, delay and reordering the same way every time.
// A held datagram goes out after a number of later datagrams have passed, or at Release.
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/net/Sockets.h"

namespace plat {

struct FaultRates {
  double drop = 0;       // share of datagrams never sent
  double duplicate = 0;  // share sent twice
  double hold = 0;       // share held back (delayed, and so reordered)
  int maxHold = 4;       // a held datagram waits for 1..maxHold later ones
};

class FaultyDatagrams : public DatagramFilter {
 public:
  FaultyDatagrams(FaultRates rates, uint32_t seed) : mRates(rates), mState(seed ? seed : 1) {}
  int Filter(SocketHandle s, const void* data, int n, const NetAddress& to) override;
  // Sends every held datagram now.
  void Release();

  // Counts of what was done.
  int Passed() const { return mPassed; }
  int Dropped() const { return mDropped; }
  int Duplicated() const { return mDuplicated; }
  int Held() const { return mHeld; }

 private:
  struct Pending {
    SocketHandle s;
    NetAddress to;
    std::vector<uint8_t> bytes;
    int wait;
  };
  double Next();

  FaultRates mRates;
  uint32_t mState;
  std::mutex mLock;
  std::vector<Pending> mPending;
  int mPassed = 0, mDropped = 0, mDuplicated = 0, mHeld = 0;
};

// Installs a filter for the life of a scope; held datagrams are released when it ends.
class ScopedDatagramFilter {
 public:
  explicit ScopedDatagramFilter(FaultyDatagrams* f) : mFilter(f), mPrevious(SetDatagramFilter(f)) {}
  ~ScopedDatagramFilter() {
    SetDatagramFilter(mPrevious);
    mFilter->Release();
  }
  ScopedDatagramFilter(const ScopedDatagramFilter&) = delete;
  ScopedDatagramFilter& operator=(const ScopedDatagramFilter&) = delete;

 private:
  FaultyDatagrams* mFilter;
  DatagramFilter* mPrevious;
};

}  // namespace plat
