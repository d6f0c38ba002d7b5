#include "platform/net/FaultyDatagrams.h"

namespace plat {

namespace {
// Marks the copies of the datagram being filtered among those going out.
constexpr int kThisOne = -1;
}  // namespace

double FaultyDatagrams::Next() {
  // xorshift32: small, fast and the same on every machine.
  mState ^= mState << 13;
  mState ^= mState >> 17;
  mState ^= mState << 5;
  return double(mState) / 4294967296.0;
}

int FaultyDatagrams::Filter(SocketHandle s, const void* data, int n, const NetAddress& to) {
  std::vector<Pending> due;
  int result = n;
  {
    std::lock_guard<std::mutex> hold(mLock);
    // Datagrams held back move one step closer to going out.
    for (size_t i = 0; i < mPending.size();) {
      if (--mPending[i].wait <= 0) {
        due.push_back(std::move(mPending[i]));
        mPending.erase(mPending.begin() + long(i));
      } else {
        ++i;
      }
    }
    double r = Next();
    const uint8_t* b = static_cast<const uint8_t*>(data);
    if (r < mRates.drop) {
      ++mDropped;
    } else if (r < mRates.drop + mRates.hold) {
      ++mHeld;
      int wait = 1 + int(Next() * (mRates.maxHold > 0 ? mRates.maxHold : 1));
      mPending.push_back({s, to, std::vector<uint8_t>(b, b + n), wait});
    } else {
      int copies = 1;
      if (r < mRates.drop + mRates.hold + mRates.duplicate) {
        ++mDuplicated;
        copies = 2;
      }
      ++mPassed;
      for (int i = 0; i < copies; ++i) due.push_back({s, to, std::vector<uint8_t>(b, b + n), kThisOne});
    }
  }
  // Held datagrams released now share the fate of their own sends; only this one's is returned.
  for (const Pending& p : due) {
    int sent = SendDatagramNow(p.s, p.bytes.data(), int(p.bytes.size()), p.to);
    if (p.wait == kThisOne && sent < 0) result = sent;
  }
  return result;
}

void FaultyDatagrams::Release() {
  std::vector<Pending> due;
  {
    std::lock_guard<std::mutex> hold(mLock);
    due.swap(mPending);
  }
  for (const Pending& p : due) SendDatagramNow(p.s, p.bytes.data(), int(p.bytes.size()), p.to);
}

}  // namespace plat
