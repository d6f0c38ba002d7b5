// The drev lists walked while handlers add and remove entries, and the contact record's packing.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "physics/CollisionData.h"
#include "physics/ComponentList.h"

using namespace DREV;

namespace {

// Each row walks a fresh list of entries 0 to 4 and changes it from inside the handler. Removing 3
// during visit 1 keeps it from being visited, while an entry added during visit 0 joins the list
// but has to wait for the next walk.
TEST(ComponentListTest, AWalkSeesEachEntryListedAtItsStartOnceUnlessItLeftFirst) {
  int items[6] = {0, 1, 2, 3, 4, 5};
  const struct {
    const char* what;
    int removeAt;  // the visit that removes an entry (-1: none)
    int removed;   // which entry it removes
    bool addNew;   // the visit adds entry 5
    std::vector<int> visited, after;
  } rows[] = {
      {"plain", -1, 0, false, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}},
      {"a later entry leaves", 1, 3, false, {0, 1, 2, 4}, {0, 1, 2, 4}},
      {"an earlier entry leaves", 3, 0, false, {0, 1, 2, 3, 4}, {1, 2, 3, 4}},
      {"the visited entry leaves", 2, 2, false, {0, 1, 2, 3, 4}, {0, 1, 3, 4}},
      {"an entry joins", 0, -1, true, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4, 5}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    ComponentList<int> list;
    for (int i = 0; i < 5; ++i) list.Add(&items[i]);
    std::vector<int> visited;
    list.ForEach([&](int* e) {
      // Index of this visit, taken before the push, so the first visit is 0 and matches removeAt.
      int at = int(visited.size());
      visited.push_back(*e);
      // The sign test keeps the joining row, where removed is -1, from indexing before the array.
      if (at == r.removeAt && r.removed >= 0) list.Remove(&items[r.removed]);
      if (at == 0 && r.addNew) list.Add(&items[5]);
      // Nested walks see the same entries and close up nothing under the outer one.
      if (at == 1) list.ForEach([](int*) {});
    });
    EXPECT_EQ(visited, r.visited);
    std::vector<int> after;
    for (int* e : list.Entries()) after.push_back(*e);
    EXPECT_EQ(after, r.after);
    // Size has to agree with Entries once the outer walk is over, so a removed entry may not
    // linger in the count.
    EXPECT_EQ(list.Size(), r.after.size());
  }
}

TEST(ComponentListTest, ClearDuringAWalkEndsIt) {
  int a = 1, b = 2;
  ComponentList<int> list;
  list.Add(&a);
  list.Add(&b);
  list.Add(&a);  // once only
  int visits = 0;
  list.ForEach([&](int*) {
    ++visits;
    // Clearing on the first visit must also drop b, which was listed when the walk began;
    // otherwise visits would reach 2.
    list.Clear();
  });
  EXPECT_EQ(visits, 1);
  EXPECT_TRUE(list.Empty());
  EXPECT_TRUE(list.Entries().empty());
}

TEST(CollisionDataTest, TravelsAsNineFloatsUnderItsTypeCode) {
  CollisionData d{{1, 2, 3}, {4, 5, 6}, {0, 1, 0}};
  ArgumentCursor c = ArgumentBuffer::AcquireWith(uint32_t(42), d);
  // The type word holds one code per byte, the first argument in the lowest.
  EXPECT_EQ(c.TypeWord(), uint32_t(TYPE_UINT) | uint32_t(TYPE_COLLISION) << 8);
  EXPECT_EQ(c.Position(), 4u + 36u);
  float raw[9];
  // Skips the 4 bytes of the leading uint32_t; the nine floats follow without padding.
  std::memcpy(raw, c.Buffer()->data + 4, sizeof raw);
  const float want[9] = {1, 2, 3, 4, 5, 6, 0, 1, 0};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(raw[i], want[i]);
  // After writing, the cursor stands at byte 40, so it has to be rewound before popping, and the
  // pops follow the order of writing.
  c.SeekStart();
  EXPECT_EQ(c.Pop<uint32_t>(), 42u);
  CollisionData back = c.Pop<CollisionData>();
  EXPECT_EQ(back.position, d.position);
  EXPECT_EQ(back.contact, d.contact);
  EXPECT_EQ(back.normal, d.normal);
}

}  // namespace
