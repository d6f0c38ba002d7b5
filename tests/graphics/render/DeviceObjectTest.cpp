/*
 * Checks the order in which a device object list tells its members of a lost and a reset device,
 * first on bare lists and then through the settings changes of a running renderer. Recorders write
 * each call into one shared journal, so a single comparison covers the order, the number of calls
 * and who was left out.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/GraphicsFixture.h"
#include "graphics/render/DeviceObject.h"

namespace {

// Records what it hears into a shared journal; may remove another object when told.
struct Recorder : DREV::DeviceObject {
  // The journal is held by reference and must outlive the recorder.
  Recorder(std::string n, std::vector<std::string>& j) : name(std::move(n)), journal(j) {}
  void OnLostDevice() override {
    journal.push_back(name + " lost");
    // Removes from inside the callback, while LostAll is still walking the list.
    if (list && victim) list->Remove(victim);
  }
  void OnResetDevice() override { journal.push_back(name + " reset"); }
  std::string name;
  std::vector<std::string>& journal;
  DREV::DeviceObjectList* list = nullptr;
  DREV::DeviceObject* victim = nullptr;
};

TEST(DeviceObjectList, ResetInOrderAddedLostInReverseOnceEach) {
  std::vector<std::string> journal;
  Recorder a("a", journal), b("b", journal), c("c", journal);
  DREV::DeviceObjectList list;
  list.Add(&a);
  list.Add(&b);
  list.Add(&b);  // a second add is ignored
  list.Add(&c);
  list.LostAll();
  list.ResetAll();
  EXPECT_EQ(journal, (std::vector<std::string>{"c lost", "b lost", "a lost", "a reset", "b reset", "c reset"}));
  EXPECT_EQ(list.Size(), 3u);
}

TEST(DeviceObjectList, AnObjectRemovedDuringTheWalkIsNotToldAfterwards) {
  std::vector<std::string> journal;
  Recorder a("a", journal), b("b", journal), c("c", journal);
  DREV::DeviceObjectList list;
  list.Add(&a);
  list.Add(&b);
  list.Add(&c);
  c.list = &list;
  c.victim = &a;  // c is told first and removes a
  // The walk runs backwards, so a would have come last; b is still told although the list shrank
  // under the walk.
  list.LostAll();
  EXPECT_EQ(journal, (std::vector<std::string>{"c lost", "b lost"}));
  EXPECT_EQ(list.Size(), 2u);
}

using drevtest::GraphicsTest;

TEST_F(GraphicsTest, ARegisteredObjectHearsEverySettingsReset) {
  Start();
  std::vector<std::string> journal;
  Recorder probe("probe", journal);
  drev->DeviceObjects.Add(&probe);
  drev->SetVSync(!drev->GetVSync());
  drev->SetResolution(0, 0);  // refused: rolled back, still one loss and one reset
  drev->ToggleFullscreen();
  // The list holds plain pointers, so the local probe has to leave before it is destroyed.
  drev->DeviceObjects.Remove(&probe);
  EXPECT_EQ(journal, (std::vector<std::string>{"probe lost", "probe reset", "probe lost", "probe reset", "probe lost",
                                               "probe reset"}));
}

}  // namespace
