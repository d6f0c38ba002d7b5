// Channel choice, stealing and handles of the sound layer.
#include <gtest/gtest.h>

#include <vector>

#include "platform/sound/ChannelTable.h"

namespace {

using plat::ChannelTable;

// The size of priorities sets how many channels the table has. An expected value of -1 means that
// Pick may not use any channel.
struct PickRow {
  const char* what;
  std::vector<int> priorities;  // of the sounds playing on channels 0.. (-1: channel free)
  std::vector<int> reserved;
  int request;
  int priority;
  int expected;
};

TEST(ChannelTableTest, PicksAFreeChannelOrStealsTheOldestLowest) {
  const PickRow rows[] = {
      {"first free", {5, -1, 5, -1}, {}, plat::kFreeChannel, 0, 1},
      {"reserved is never free", {-1, 5, 5, 5}, {0}, plat::kFreeChannel, 9, 1},
      {"lowest is stolen", {5, 3, 7, 3}, {}, plat::kFreeChannel, 9, 1},
      {"equal may steal", {5, 5, 5, 5}, {}, plat::kFreeChannel, 5, 0},
      {"higher ones are kept", {6, 7, 8, 9}, {}, plat::kFreeChannel, 5, -1},
      {"reserved is never stolen", {1, 5, 5, 5}, {0}, plat::kFreeChannel, 9, 1},
      {"a requested index is taken as it is", {5, 5, 5, 5}, {3}, 3, 0, 3},
      {"an index out of range", {5, 5, 5, 5}, {}, 4, 0, -1},
      {"another negative request", {-1, -1, -1, -1}, {}, -2, 0, -1},
  };
  for (const PickRow& r : rows) {
    ChannelTable t;
    t.Resize(int(r.priorities.size()));
    for (size_t i = 0; i < r.priorities.size(); ++i) {
      // Begin runs in index order, so a lower channel is also the older one. In the row 5, 3, 7, 3
      // the channels 1 and 3 share the lowest priority, and 1 is expected because it was begun
      // first.
      if (r.priorities[i] >= 0) t.Begin(int(i), 1, 0, r.priorities[i]);
    }
    for (int i : r.reserved) t.Slot(i).reserved = true;
    // What is playing comes from this callback, so the table can be tested without any sound being
    // played.
    int got = t.Pick(r.request, r.priority, [&](int i) { return r.priorities[size_t(i)] >= 0; });
    EXPECT_EQ(got, r.expected) << r.what;
  }
}

// A handle stands for one use of a channel. The second Begin on channel 0 gives a new handle, and
// the first must then resolve to -1 instead of reaching the sound that took its place.
TEST(ChannelTableTest, HandlesGoStaleWhenTheirChannelIsReused) {
  ChannelTable t;
  t.Resize(32);
  int first = t.Begin(0, 7, 0, 1);
  EXPECT_GE(first, plat::kMaxChannels);  // never 0, so 0 can mean "no channel"
  EXPECT_EQ(t.Resolve(first), 0);
  EXPECT_EQ(t.Resolve(0), 0);
  // Plain indexes resolve to themselves, even on a channel that was never begun; 31 is the last of
  // the 32.
  EXPECT_EQ(t.Resolve(31), 31);
  int second = t.Begin(0, 8, 0, 1);
  EXPECT_NE(first, second);
  EXPECT_EQ(t.Resolve(first), -1);
  EXPECT_EQ(t.Resolve(second), 0);
  EXPECT_EQ(t.Resolve(32), -1);
  EXPECT_EQ(t.Resolve(plat::kAllChannels), -1);
  EXPECT_EQ(t.Resolve(plat::kFreeChannel), -1);
}

}  // namespace
