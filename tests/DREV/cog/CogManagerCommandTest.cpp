// The cog manager's console commands and the console's cog prefix.
#include <gtest/gtest.h>

#include "../CogTestSupport.h"

using namespace DREV;
using namespace cogtest;

// Drives the cog manager through lines typed at the console and checks the outcome in the log, the
// cog count and the destroy queue. A command line is parsed into typed arguments, reaches the
// manager or one cog's named function, and reports through the log. Destroy commands only queue,
// so a test calls DestroyQueued before it expects a cog to be gone. The expected IDs rely on
// CleanCogs, after which numbering starts at 1.
TEST(CogManagerCommands, DisplayListsCogsOrSaysNoneAreActive) {
  CleanCogs clean;
  MakeComposer("A", {});
  Console& console = Console::Instance();
  {
    LogSpy log;
    console.Execute("dis");
    EXPECT_TRUE(log.Has("No Cogs Active", LOG_GENERAL));
  }
  CogManager::Instance().Create("A");
  CogManager::Instance().Create("A");
  uint32_t third = CogManager::Instance().Create("A")->GetID();
  Cog* named = CogManager::Instance().Allocate("A");
  // The name is given between Allocate and Init, before the cog starts.
  named->SetName("Boss");
  named->Init();
  LogSpy log;
  console.Execute("dis");
  // Cog 3 has no name, so its line ends after the type; cog 4 shows the extra Name part.
  EXPECT_TRUE(log.Has("cog: 3 Type: A", LOG_ENGINE));
  EXPECT_TRUE(log.Has("cog: 4 Type: A Name: Boss", LOG_ENGINE));
  console.Execute("des -3");  // no unsigned number: reported, nothing destroyed
  EXPECT_EQ(CogManager::Instance().GetQueuedCount(), 0u);
  console.Execute("des 3");  // a whole number reaches the unsigned parameter
  console.Execute("des 99u");
  // No cog 99 exists, so only the request for cog 3 is counted.
  EXPECT_EQ(CogManager::Instance().GetQueuedCount(), 1u);
  CogManager::Instance().DestroyQueued();
  EXPECT_EQ(third, 3u);
  EXPECT_EQ(CogManager::Instance().AccessCog(3), nullptr);
}

TEST(CogManagerCommands, CreateAndGroupCommandsByName) {
  CleanCogs clean;
  MakeComposer("Wall", {}, "Level");
  MakeComposer("Tower", {});
  Console& console = Console::Instance();
  LogSpy log;
  console.Execute("Create \"Wall\"");
  // Both spellings, Create and create, reach the same command.
  console.Execute("create \"Wall\"");
  console.Execute("Create \"Tower\"");
  EXPECT_TRUE(log.Has("Creating Cog From Archetype TypeName: \"Wall\" ID: 1", LOG_ENGINE));
  EXPECT_EQ(CogManager::Instance().GetCogCount(), 3u);
  console.Execute("dg \"Level\"");
  // The two Walls belong to Level and are queued; the Tower has no group, so one of the three cogs
  // is left.
  EXPECT_EQ(CogManager::Instance().GetQueuedCount(), 2u);
  CogManager::Instance().DestroyQueued();
  EXPECT_EQ(CogManager::Instance().GetCogCount(), 1u);
  console.Execute("Create \"Nothing\"");
  EXPECT_TRUE(log.Has("Failed to Create: Nothing", LOG_ERROR));
}

TEST(CogManagerCommands, CogPrefixCallsANamedFunctionByIDOrName) {
  CleanCogs clean;
  MakeComposer("PrefixProbe", {{kProbeID, &Probes()}});
  Cog* a = CogManager::Instance().Create("PrefixProbe");
  Cog* b = CogManager::Instance().Allocate("PrefixProbe");
  b->SetName("Camera");
  b->Init();
  Console& console = Console::Instance();
  // Both prefixes, c and cog, are tried, once with an ID and once with a name in the same place.
  console.Execute("c 1 SetText \"byid\"");
  console.Execute("cog Camera SetText \"byname\"");
  EXPECT_EQ(static_cast<Probe*>(a->GetComponent(kProbeID))->Text, "byid");
  EXPECT_EQ(static_cast<Probe*>(b->GetComponent(kProbeID))->Text, "byname");
  LogSpy log;
  console.Execute("c 99 SetText \"x\"");
  EXPECT_TRUE(log.Has("Invalid Command: No Cog with given ID", LOG_ERROR));
}
