// The rule book: kills by cause, credits earned and spent, the favourite target, resets, the
// logic data file (shipped, truncated, missing), unknown names and the commands.
#include <fstream>

#include "DREV/base/GameClock.h"
#include "DREV/call/ArgumentBuffer.h"
#include "DREV/console/Console.h"
#include "GameTestSupport.h"
#include "common/TempDir.h"
#include "game/core/DataController.h"
#include "game/core/TrapCursor.h"

using namespace DREV;
using namespace gametest;

namespace {

// Built from the source directory given at compile time, so the tests find the file whatever
// directory they are started in.
std::string Shipped() { return std::string(DREV_SOURCE_DIR) + "/data/Config/LogicData.xml"; }

// One controller, dc, is made the current one for the length of a test, because the console
// commands reach their controller through that static pointer. Tests with a table build a fresh
// controller for each row instead, so that no count carries over from one row to the next.
class DataControllerTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    dc.SetGameClock(&clock);
    DataController::SetCurrent(&dc);
  }
  // The pointer is cleared while dc still exists, so the base teardown runs with no current
  // controller.
  void TearDown() override {
    DataController::SetCurrent(nullptr);
    GameFixture::TearDown();
  }
  GameClock clock;
  DataController dc;
};

// Each row books one birth and one kill of kind 3 worth 7 points. Every row counts as a kill and
// takes the Zorblin off the live count, but causes 0 and 5 pay nothing and leave the kind tally
// alone. Causes 4 and 8 share the explosion counter, and cause 6 pays without having a counter.
TEST_F(DataControllerTest, KillsCountByCause) {
  struct Case {
    int cause;
    int credits, earned, kindKills;
    // Points at the counter this cause must raise. With nullptr no cause counter may move, which
    // the sum at the end of the loop checks.
    int DataController::*counter;
  } cases[] = {
      {0, 0, 0, 0, nullptr},
      {1, 7, 7, 1, &DataController::physicsKills},
      {2, 7, 7, 1, &DataController::trapKills},
      {3, 7, 7, 1, &DataController::statusKills},
      {4, 7, 7, 1, &DataController::explosionKills},
      {8, 7, 7, 1, &DataController::explosionKills},
      {5, 0, 0, 0, &DataController::suicideKills},
      {6, 7, 7, 1, nullptr},
  };
  for (const Case& c : cases) {
    DataController fresh;
    fresh.SetGameClock(&clock);
    fresh.ZorblinBorn();
    fresh.ZorblinKilled(3, 7, c.cause);
    EXPECT_EQ(fresh.GetKills(), 1) << c.cause;
    EXPECT_EQ(fresh.GetLiveZorblins(), 0);
    EXPECT_EQ(fresh.GetCredits(), c.credits) << c.cause;
    EXPECT_EQ(fresh.pointsEarned, c.earned);
    // Asks count first, since operator[] would add a zero entry for a kind that was never booked.
    EXPECT_EQ(fresh.killsByKind.count(3) ? fresh.killsByKind[3] : 0, c.kindKills);
    if (c.counter) { EXPECT_EQ(fresh.*c.counter, 1) << c.cause; }
    // The counter named by the row already reads 1, so a sum of 1 shows that the same kill was not
    // booked under a second cause.
    int causeTotal =
        fresh.physicsKills + fresh.trapKills + fresh.statusKills + fresh.explosionKills + fresh.suicideKills;
    EXPECT_EQ(causeTotal, c.counter ? 1 : 0);
  }
}

// What each way of leaving the level books: only a death by damage is a kill, and nothing a
// Zorblin of an earlier level does reaches the level now running.
TEST_F(DataControllerTest, BookingsByHowAZorblinLeaves) {
  struct Case {
    const char* name;
    int born;         // Zorblins counted into the first level
    int killed;       // of those, killed by a trap
    int left;         // of those, destroyed without a kill (script, fall)
    int levelStarts;  // level starts after that, before the old cogs go
    int live, kills, credits;
  } cases[] = {
      {"killed by damage", 3, 3, 0, 0, 0, 3, 15},
      {"destroyed by a script", 3, 0, 1, 0, 2, 0, 0},
      {"killed and left", 4, 1, 2, 0, 1, 1, 5},
      {"level change with ten alive", 10, 0, 10, 1, 0, 0, 0},
      {"level change, old ones killed late", 10, 10, 0, 1, 0, 0, 0},
      {"two level starts in a row", 10, 5, 5, 2, 0, 0, 0},
      {"more departures than births", 1, 0, 3, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    DataController fresh;
    fresh.SetGameClock(&clock);
    // Each birth hands back the epoch of the level it was counted into. Passing it in again at the
    // departure is how the controller tells a Zorblin of the running level from one of an earlier
    // level.
    std::vector<DataController::LevelEpoch> epochs;
    for (int i = 0; i < c.born; ++i) epochs.push_back(fresh.ZorblinBorn());
    // The resets come after the births, so the epochs held here are out of date by the time they
    // are used. With 10 born, one reset and 10 late kills, the live count, kills and credits all
    // stay 0.
    for (int i = 0; i < c.levelStarts; ++i) fresh.Reset();
    size_t next = 0;
    // next runs on into the loop below, so the kills use up the first epochs and the other
    // departures the following ones. For "killed and left", 4 births less 1 kill and 2 departures
    // leave 1 alive, with 1 kill and 5 credits. The modulo serves the row with 3 departures for 1
    // birth, where the live count must stop at 0; it needs at least one birth in every row.
    for (int i = 0; i < c.killed; ++i) fresh.ZorblinKilled(0, 5, 2, epochs[next++ % epochs.size()]);
    for (int i = 0; i < c.left; ++i) fresh.ZorblinLeft(epochs[next++ % epochs.size()]);
    EXPECT_EQ(fresh.GetLiveZorblins(), c.live) << c.name;
    EXPECT_EQ(fresh.GetKills(), c.kills) << c.name;
    EXPECT_EQ(fresh.GetCredits(), c.credits) << c.name;
    EXPECT_EQ(fresh.trapKills, c.kills) << c.name;
  }
}

// Credits stop at the ends of int and a negative amount through the unsigned parameter is
// refused, whether it comes from a script, the console or a kill.
TEST_F(DataControllerTest, EarningsSaturateAndNegativeOnesAreRefused) {
  // Credits and the earned total are clamped separately: 2147483640 + 100 stops at 2147483647 in
  // the credits, while the earned total still takes the full 100. uint32_t(-5) is 4294967291,
  // above the largest int, so it changes neither. 2147483647 is the largest amount accepted and
  // 0x80000000 the smallest one refused.
  struct Case {
    int start;
    uint32_t earn;
    int credits, earned;
  } cases[] = {
      {10, 5, 15, 5},
      {2147483647, 5, 2147483647, 5},
      {2147483640, 100, 2147483647, 100},
      {10, uint32_t(-5), 10, 0},
      {10, 0x80000000u, 10, 0},
      {10, 2147483647u, 2147483647, 2147483647},
  };
  for (const Case& c : cases) {
    DataController fresh;
    fresh.SetGameClock(&clock);
    fresh.SetCredits(c.start);
    fresh.EarnPoints(c.earn);
    EXPECT_EQ(fresh.GetCredits(), c.credits) << c.start << "+" << c.earn;
    EXPECT_EQ(fresh.pointsEarned, c.earned) << c.start << "+" << c.earn;
  }
  // The earned total is clamped as well: the second amount meets a total that is already full and
  // must not wrap it to a negative number.
  DataController fresh;
  fresh.SetGameClock(&clock);
  fresh.EarnPoints(2147483647u);
  fresh.EarnPoints(2147483647u);
  EXPECT_EQ(fresh.pointsEarned, 2147483647);
}

// Spending more than there is takes what is there: 4 credits less 10 leave 0, and 4, not 10, are
// booked as used. A negative amount is ignored, so spending -3 cannot raise the credits.
TEST_F(DataControllerTest, SpendingTakesOnlyWhatTheCreditsCover) {
  struct Case {
    int have, spend, left, used;
  } cases[] = {{10, 4, 6, 4}, {4, 10, 0, 4}, {0, 5, 0, 0}, {5, 0, 5, 0}, {5, -3, 5, 0}};
  for (const Case& c : cases) {
    DataController fresh;
    fresh.SetGameClock(&clock);
    fresh.SetCredits(c.have);
    fresh.SpendCredits(c.spend);
    EXPECT_EQ(fresh.GetCredits(), c.left) << c.have << "-" << c.spend;
    EXPECT_EQ(fresh.pointsUsed, c.used);
  }
}

// Kind 7 gets its two kills before kind 4 does, so the answer "Psychic" shows that the lower kind
// number decides a tie and not the order of the kills. Three kills of kind 1 then beat both. The
// kills need no births before them.
TEST_F(DataControllerTest, FavouriteTargetIsTheMostKilledKindAndTiesKeepTheLower) {
  EXPECT_EQ(dc.GetFavoriteTarget(), "None");
  for (int i = 0; i < 2; ++i) dc.ZorblinKilled(7, 1, 2);
  for (int i = 0; i < 2; ++i) dc.ZorblinKilled(4, 1, 2);
  EXPECT_EQ(dc.GetFavoriteTarget(), "Psychic");
  dc.ZorblinKilled(1, 1, 2);
  dc.ZorblinKilled(1, 1, 2);
  dc.ZorblinKilled(1, 1, 2);
  EXPECT_EQ(dc.GetFavoriteTarget(), "Basic");
  // 11 is the last kind with a name; a number past either end of the names gives an empty string.
  EXPECT_EQ(dc.GetKindName(11), "Random");
  EXPECT_EQ(dc.GetKindName(12), "");
  EXPECT_EQ(dc.GetKindName(-1), "");
}

// States 0 to 4 have their own text. The rows 5 and -1 lie just outside on either side and share
// the error text.
TEST_F(DataControllerTest, StateTextsCoverEveryStateAndOthers) {
  std::pair<int, const char*> cases[] = {
      {0, "YOU ARE STILL PLAYING!"}, {1, "YOU QUIT!"},          {2, "YOU WON!"},           {3, "YOU LOST!"},
      {4, "YOU WERE DISCONNECTED!"}, {5, "ERROR Invalid Exit"}, {-1, "ERROR Invalid Exit"}};
  for (auto [state, text] : cases) {
    dc.SetGameState(state);
    EXPECT_EQ(dc.GetGameStateText(), text);
  }
}

// Each value is moved away from its reset value first, or the checks below would pass without a
// reset. Before the call the credits stand at 50 - 20 + 5 = 35, with 20 used and one trap kill.
// The state is set to 0 because a reset leaves 1.
TEST_F(DataControllerTest, ResetZeroesTheLevelAndKeepsTheDefinitions) {
  ASSERT_TRUE(dc.LoadFile(Shipped()));
  dc.DisableTrap("Axe");
  dc.SetGameState(0);
  dc.SetCredits(50);
  dc.SpendCredits(20);
  dc.ZorblinKilled(2, 5, 2);
  dc.SetKillTarget(30);
  dc.SetBaseSpeed(3);
  dc.SetCursorActive(true);
  dc.SetEditMode(true);
  clock.mGameSeconds = 12;
  dc.Reset();
  EXPECT_EQ(dc.GetCredits(), 0);
  EXPECT_EQ(dc.GetKills(), 0);
  EXPECT_EQ(dc.pointsUsed, 0);
  EXPECT_EQ(dc.trapKills, 0);
  EXPECT_TRUE(dc.killsByKind.empty());
  EXPECT_EQ(dc.GetKillTarget(), 0);
  EXPECT_FLOAT_EQ(dc.GetBaseSpeed(), 10);
  EXPECT_EQ(dc.GetGameState(), 1);
  EXPECT_FALSE(dc.IsCursorActive());
  EXPECT_FALSE(dc.IsEditMode());
  EXPECT_EQ(clock.GameSeconds(), 0);
  // The enabled flag sits in the trap's record but belongs to the level, so the reset turns the
  // Axe on again while all 16 definitions stay loaded.
  EXPECT_TRUE(dc.GetTrapInfo("Axe").enabled);
  EXPECT_EQ(dc.trapInfoMap.size(), 16u);
}

TEST_F(DataControllerTest, TheShippedFileDefinesEveryTrapAndKindTheGameNames) {
  ASSERT_TRUE(dc.LoadFile(Shipped()));
  for (const char* trap : {"Fan", "Axe", "Pit", "Hammer", "Spring", "satellite", "Missile", "PoisonMist", "BugZapper",
                           "LaserTurret", "LightBulb", "Flame", "Vortex", "StatusEffect", "wall", "bomb"}) {
    EXPECT_TRUE(dc.IsTrapKnown(trap)) << trap;
  }
  for (const char* kind : {"Basic", "Driller", "Kamikaze", "Psychic", "Bomber", "Squad", "Ninja", "Miner", "Spiker",
                           "Stacker", "Random"}) {
    EXPECT_TRUE(dc.IsZorblinKnown(kind)) << kind;
  }
  // The order list and the map are separate lists in the file; unequal sizes mean that a trap was
  // added to only one of them.
  EXPECT_EQ(dc.trapOrder.size(), dc.trapInfoMap.size());
  EXPECT_EQ(dc.GetZorblinInfo("Driller").zorblinIndex, 2);
  EXPECT_TRUE(dc.GetTrapInfo("Fan").MustOrient);
  EXPECT_EQ(dc.GetTrapInfo("wall").widthTileSize, 1);
  // The keys the camera, the edit keys, the sun and the hand read are left free.
  for (auto& [name, info] : dc.trapInfoMap) {
    // npos means the key is not in the list of taken ones. The list ends with a space, so the
    // space bar counts as taken too.
    EXPECT_EQ(std::string("WASDQERFTGBYUIOLK ").find(info.trapKey), std::string::npos) << name;
  }
  // Written back, the file reads the same.
  drevtest::TempDir dir;
  ASSERT_TRUE(dc.SaveFile(dir.File("copy.xml")));
  DataController copy;
  copy.SetGameClock(&clock);
  ASSERT_TRUE(copy.LoadFile(dir.File("copy.xml")));
  // The three comparisons sample each list of the file once: the order, a number from a trap and a
  // text from a Zorblin.
  EXPECT_EQ(copy.trapOrder, dc.trapOrder);
  EXPECT_EQ(copy.GetTrapInfo("Missile").creditCost, dc.GetTrapInfo("Missile").creditCost);
  EXPECT_EQ(copy.GetZorblinInfo("Ninja").zorblinDescription, dc.GetZorblinInfo("Ninja").zorblinDescription);
}

TEST_F(DataControllerTest, BadFilesAreReportedByNameAndKeepWhatWasRead) {
  drevtest::TempDir dir;
  std::string text;
  {
    std::ifstream in(Shipped(), std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  // Cut inside the Zorblin list: the traps and the order are read, the cut is reported.
  const size_t cut = text.find("<list name=\"zorblinInfoMap\"");
  // Has to stop the test here: with npos, cut + 200 would wrap round to 199 and the file would be
  // cut near its start, long before the trap list is complete.
  ASSERT_NE(cut, std::string::npos);
  {
    std::ofstream out(dir.File("cut.xml"), std::ios::binary);
    out << text.substr(0, cut + 200);
  }
  {
    // Well formed but with three lists of size 0. This is a successful load with no traps, unlike
    // the missing file, which also leaves 0 traps but returns false.
    std::ofstream out(dir.File("empty.xml"), std::ios::binary);
    out << "<?xml version=\"1.0\"?>\n<Stream version=\"2.0\">\n<serializable>\n<list name=\"trapInfoMap\" size=\"0\" "
           "type=\"pair\">\n</list>\n<list name=\"trapOrder\" size=\"0\" type=\"string\">\n</list>\n"
           "<list name=\"zorblinInfoMap\" size=\"0\" type=\"pair\">\n</list>\n</serializable>\n</Stream>\n";
  }
  struct Case {
    std::string file;
    bool ok;
    size_t traps;
    const char* message;
  } cases[] = {
      {dir.File("cut.xml"), false, 16, "Logic data file malformed"},
      {dir.File("missing.xml"), false, 0, "Logic data file missing"},
      {dir.File("empty.xml"), true, 0, nullptr},
  };
  for (const Case& c : cases) {
    AssertSpy asserts;  // a tag out of place goes to the report first
    LogSpy log;
    DataController fresh;
    fresh.SetGameClock(&clock);
    EXPECT_EQ(fresh.LoadFile(c.file), c.ok) << c.file;
    // A false result does not mean an untouched controller: the cut file fails and still leaves
    // its 16 traps in the map.
    EXPECT_EQ(fresh.trapInfoMap.size(), c.traps) << c.file;
    if (c.message) {
      // The failure itself is logged once. The path may stand in further lines, so it is only
      // required to appear.
      EXPECT_EQ(log.CountContaining(c.message), 1) << c.file;
      EXPECT_GE(log.CountContaining(c.file), 1) << c.file;
    }
  }
}

// With nothing loaded, both lookups still return a record filled with default values and send one
// report each, in the order of the calls.
TEST_F(DataControllerTest, UnknownNamesAreReportedAndAnswerAUsableRecord) {
  AssertSpy asserts;
  TrapInfo& none = dc.GetTrapInfo("Nothing");
  EXPECT_EQ(none.creditCost, 5);
  EXPECT_EQ(none.trapDescription, "Fear the Power of the default Trap!");
  ZorblinInfo& nobody = dc.GetZorblinInfo("Nobody");
  EXPECT_EQ(nobody.zorblinDescription, "An zorblin");
  ASSERT_EQ(asserts.reports.size(), 2u);
  EXPECT_EQ(asserts.reports[0], "Request for data on unknown trapName");
  EXPECT_EQ(asserts.reports[1], "Request for data on unknown zorblinName");
  ASSERT_TRUE(dc.LoadFile(Shipped()));
  // Once traps are loaded, an unknown name answers with the first entry of the map. The addresses
  // are compared to show that it is that entry itself and not a copy.
  EXPECT_EQ(&dc.GetTrapInfo("Nothing"), &dc.trapInfoMap.begin()->second);
}

// A live unit that records the damage it gets and leaves the list when it dies.
struct Unit : LiveUnit {
  Unit(DataController& d, std::vector<LiveUnit*>& l) : dc(d), list(l) { dc.AddUnit(list, this); }
  void ApplyDamage(const DamageInfo& damage) override {
    got.push_back(damage);
    // Leaves the list while the kill command is still working through it. Two Zorblins are
    // registered in the command test, so a loop that skipped the neighbour of a removed unit would
    // leave one of them without damage.
    dc.RemoveUnit(list, this);
  }
  DataController& dc;
  std::vector<LiveUnit*>& list;
  std::vector<DamageInfo> got;
};

TEST_F(DataControllerTest, CommandsReachTheLiveControllerByName) {
  ASSERT_TRUE(dc.LoadFile(Shipped()));
  DataController::RegisterCommands();
  DataController::RegisterCommands();  // a second start adds nothing and breaks nothing
  Console& c = Console::Instance();
  Unit z1(dc, dc.Zorblins()), z2(dc, dc.Zorblins()), trap(dc, dc.Traps()), wall(dc, dc.Walls());
  c.Execute("SetZorSpeed 4.5");
  c.Execute("SetMaxKills 25");
  dc.CmdEarnPoints(12);  // its argument is unsigned, which a console line does not make
  c.Execute("DisableTrap Axe");
  c.Execute("DeactivateTrapDrop");
  EXPECT_FLOAT_EQ(dc.GetBaseSpeed(), 4.5f);
  EXPECT_EQ(dc.GetKillTarget(), 25);
  EXPECT_EQ(dc.GetCredits(), 12);
  EXPECT_FALSE(dc.GetTrapInfo("Axe").enabled);
  EXPECT_FALSE(dc.GetTrapPlacer().DropAllowed);
  c.Execute("EnableTrap Axe");
  EXPECT_TRUE(dc.GetTrapInfo("Axe").enabled);
  // DeactivateTrapDrop turned this off above; EnableTrap sets it again along with the trap's own
  // flag.
  EXPECT_TRUE(dc.GetTrapPlacer().DropAllowed);
  c.Execute("DisableTrapAll");
  for (auto& [name, info] : dc.trapInfoMap) EXPECT_FALSE(info.enabled) << name;
  c.Execute("KillAllZorblins");
  c.Execute("DestroyAllTraps");
  c.Execute("DestroyAllWalls");
  // Exactly one hit each shows that a command strikes its list once. Cause 0 is the one that
  // KillsCountByCause shows to pay nothing, so clearing a level this way earns no credits.
  for (Unit* u : {&z1, &z2, &trap, &wall}) {
    ASSERT_EQ(u->got.size(), 1u);
    EXPECT_EQ(u->got[0].Cause, 0);
    EXPECT_FLOAT_EQ(u->got[0].Amount, -10000.0f);
  }
  EXPECT_TRUE(dc.Zorblins().empty());
  // With no controller the commands do nothing.
  DataController::SetCurrent(nullptr);
  c.Execute("SetMaxKills 3");
  EXPECT_EQ(dc.GetKillTarget(), 25);
}

// A hand that records what the rules tell it.
class Hand : public Component, public TrapCursor {
 public:
  std::string GetTypeName() const override { return "CursorComp"; }
  int GetCompID() const override { return COMP_CURSORCOMP; }
  void ShowEarnedCredits(uint32_t amount) override { shown.push_back(amount); }
  void SelectTrap(const std::string& name) override { selected.push_back(name); }
  bool IsHolding(uint32_t) const override { return false; }
  void Release(bool) override {}
  std::vector<uint32_t> shown;
  std::vector<std::string> selected;
};

// Covers both sides of the hand's arrival: calls made before it exists must not fail, and they are
// not delivered to it later.
TEST_F(DataControllerTest, TheHandShowsEarnedCreditsAndTakesUpSelectedTraps) {
  dc.EarnPoints(4);  // no hand yet: only the credits change
  dc.SelectTrapOnCursor("Pit");
  auto* c = new CogComposer;
  c->SetName("HandBase");
  c->AddComponent(COMP_POSITIONAL, &PositionalFactory::Instance());
  c->AddComponent(COMP_CURSORCOMP, &TypedComponentFactoryOf<Hand>());
  CogManager::Instance().RegisterArchetype("HandBase", c);
  Cog* cog = CogManager::Instance().Allocate("HandBase");
  cog->SetName("Cursor");
  cog->Init();
  CogManager::Instance().RegisterName(cog);
  // The cast holds because the archetype above builds this component id with the factory for Hand.
  Hand* hand = static_cast<Hand*>(cog->GetComponent(COMP_CURSORCOMP));
  dc.EarnPoints(5);
  dc.ZorblinKilled(0, 3, 2);
  dc.ZorblinKilled(0, 9, 5);  // a suicide earns nothing and shows nothing
  dc.SelectTrapOnCursor("Axe");
  // The 4 points and "Pit" came before the hand existed and the suicide's 9 were never earned, so
  // only 5 and 3 are shown. The credits do include the early amount: 4 + 5 + 3 = 12.
  EXPECT_EQ(hand->shown, (std::vector<uint32_t>{5, 3}));
  EXPECT_EQ(hand->selected, (std::vector<std::string>{"Axe"}));
  EXPECT_EQ(dc.GetCredits(), 12);
}

// Disabling a different trap must leave the placement alone, so the Axe goes first and only the
// Pit, the trap being placed, ends it.
TEST_F(DataControllerTest, DisablingTheHeldTrapCancelsItsPlacement) {
  ASSERT_TRUE(dc.LoadFile(Shipped()));
  dc.GetTrapPlacer().Begin("Pit");
  dc.DisableTrap("Axe");
  EXPECT_TRUE(dc.GetTrapPlacer().IsPlacing());
  dc.DisableTrap("Pit");
  EXPECT_FALSE(dc.GetTrapPlacer().IsPlacing());
}

}  // namespace
