/*
 * Drives CoreEngine through whole lives, from construction and Start over turns, pauses and
 * restarts to deletion, and checks the order in which things happen. Recording drevs append their
 * calls to one process-wide list, scripts and cog functions raise counters or leave marks, and the
 * run-time log is read back from its XML file. The fixture gives a test its own data folder and
 * fresh settings, since EngineConfig, the console and the engine are singletons. A test therefore
 * deletes its engine before it ends, and a test that builds several engines closes the log between
 * them.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "../CogTestSupport.h"
#include "DREV/base/VirtualThread.h"
#include "DREV/cog/BoundCogFunction.h"
#include "DREV/console/FreeCommand.h"
#include "DREV/engine/CoreEngine.h"
#include "DREV/engine/EngineConfig.h"
#include "DREV/engine/MainWindow.h"
#include "DREV/script/ScriptSystem.h"
#include "DREV/stream/XMLWriter.h"
#include "common/TempDir.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Thread.h"

using namespace DREV;

namespace {

// Built on first use and kept for the life of the process, so entries stay from one test to the
// next until SetUp clears them.
std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

// A drev that records every call the engine makes on it.
class RecordingDrev : public Drev {
 public:
  RecordingDrev(std::string name, bool throwOnInit = false) : mName(std::move(name)), mThrow(throwOnInit) {
    Calls().push_back("create " + mName);
  }
  ~RecordingDrev() override { Calls().push_back("delete " + mName); }
  void Init() override {
    Calls().push_back("init " + mName);
    // Thrown after the entry is written, so the drev that fails is still the last name in the init
    // list.
    if (mThrow) throw std::runtime_error(mName + " device failed");
  }
  void Shutdown() override { Calls().push_back("stop " + mName); }
  void RegisterTypes() override { Calls().push_back("register " + mName); }
  void Update() override { Calls().push_back("update " + mName); }
  void Reset() override {}
  std::string GetDescription() override { return mName; }
  std::string GetName() override { return mName; }

 private:
  std::string mName;
  bool mThrow;
};

DrevCreators Recorders(const std::string& failing = "") {
  DrevCreators c;
  // The outer lambda binds a name and returns the creator the engine calls later. n may stay a
  // bare pointer because the names are string literals, and failing == n compares the text, not
  // the pointers.
  auto make = [failing](const char* n) { return [n, failing] { return new RecordingDrev(n, failing == n); }; };
  c.audio = make("Audio");
  c.io = make("IO");
  c.network = make("Network");
  c.physics = make("Physics");
  c.graphics = make("Graphics");
  c.logic = make("Logic");
  return c;
}

// The calls of one kind ("init", "stop", ...) in the order they happened.
std::vector<std::string> Of(const std::string& kind, size_t from = 0) {
  std::vector<std::string> out;
  for (size_t i = from; i < Calls().size(); ++i) {
    const std::string& c = Calls()[i];
    // rfind with position 0 can only match at the start, so this is a prefix test. For the kind
    // init the entry "init Audio" matches and substr(5) leaves "Audio"; the space keeps a kind
    // from matching a longer word.
    if (c.rfind(kind + " ", 0) == 0) out.push_back(c.substr(kind.size() + 1));
  }
  return out;
}

using Names = std::vector<std::string>;

// A data folder with the files start-up reads, run in for the test's life.
class EngineFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Calls().clear();
    std::filesystem::create_directories(mDir.File("Config"));
    std::filesystem::create_directories(mDir.File("Scripts"));
    std::filesystem::copy_file(std::string(DREV_SOURCE_DIR) + "/data/Config/QTree.xml", mDir.File("Config/QTree.xml"));
    Write("Scripts/Init.lua", "InitRan = true\n");
    Write("Scripts/Start.lua", "StartRuns = (StartRuns or 0) + 1\n");
    mFolder = std::make_unique<drevtest::InFolder>(mDir.Path());
    EngineConfig& c = EngineConfig::Instance();
    // Settings are global, so assigning a fresh object drops whatever an earlier test put there.
    c = EngineConfig();
    c.LogFile = "log.xml";
    c.StartupScript = "Scripts/Start.lua";
  }
  void TearDown() override {
    EngineConfig::Instance() = EngineConfig();
    Console::Instance().CloseLog();
    mFolder.reset();
  }
  // The temporary stream is closed at the end of the statement, so the whole text is written
  // before an engine reads it. An existing file is replaced, which is how tests swap in their own
  // Start.lua.
  void Write(const std::string& name, const std::string& text) { std::ofstream(mDir.File(name)) << text; }
  // The messages of the run-time log, in order.
  std::vector<std::string> LogMessages() {
    std::ifstream in(mDir.File("log.xml"));
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    std::vector<std::string> out;
    const std::string open = "<Message>", close = "</Message>";
    for (size_t at = text.find(open); at != std::string::npos; at = text.find(open, at)) {
      at += open.size();
      size_t end = text.find(close, at);
      if (end == std::string::npos) break;
      // Text counts only when the next tag after it is the closing one, so a message with elements
      // inside is skipped. For a text that begins with the 9-character opening tag and the message
      // Audio Active, at is 9 and end is 21.
      if (text.find('<', at) == end) out.push_back(text.substr(at, end - at));
      at = end;
    }
    return out;
  }
  bool Logged(const std::string& message) {
    for (const auto& m : LogMessages()) {
      if (m == message) return true;
    }
    return false;
  }
  // The position of each message in the log, -1 when absent.
  int IndexOf(const std::string& message) {
    auto msgs = LogMessages();
    for (size_t i = 0; i < msgs.size(); ++i) {
      if (msgs[i] == message) return static_cast<int>(i);
    }
    return -1;
  }

  drevtest::TempDir mDir;
  std::unique_ptr<drevtest::InFolder> mFolder;
  cogtest::AssertSpy mAsserts;
};

}  // namespace

TEST_F(EngineFixture, DrevsAreDrivenInTheirFixedOrders) {
  auto* engine = new CoreEngine(nullptr, Recorders());
  engine->Start();
  EXPECT_EQ(Of("create"), (Names{"Audio", "IO", "Network", "Physics", "Graphics", "Logic"}));
  EXPECT_EQ(Of("register"), (Names{"Audio", "IO", "Graphics", "Logic", "Physics", "Network"}));
  EXPECT_EQ(Of("init"), (Names{"Audio", "Network", "Physics", "IO", "Graphics", "Logic"}));

  // From here on only the restart's calls count. It stops and starts the same drev objects:
  // nothing is created or registered a second time.
  size_t mark = Calls().size();
  engine->HardRestart();
  // Five names against six at the start: the engine does not call Shutdown on Network, neither
  // here nor on deletion.
  EXPECT_EQ(Of("stop", mark), (Names{"Audio", "Logic", "Graphics", "IO", "Physics"}));
  EXPECT_EQ(Of("init", mark), (Names{"Audio", "Network", "Physics", "IO", "Graphics", "Logic"}));
  EXPECT_TRUE(Of("register", mark).empty());
  EXPECT_TRUE(Of("create", mark).empty());

  mark = Calls().size();
  delete engine;
  EXPECT_EQ(Of("stop", mark), (Names{"Audio", "Logic", "Graphics", "IO", "Physics"}));
  EXPECT_EQ(Of("delete", mark), (Names{"Graphics", "IO", "Network", "Physics", "Audio", "Logic"}));
  EXPECT_EQ(CoreEngine::Instance(), nullptr);
}

TEST_F(EngineFixture, StartLogsEachStepInOrder) {
  EngineConfig::Instance().MotD = "";
  auto* engine = new CoreEngine(nullptr, Recorders());
  engine->Start();
  const char* sequence[] = {"Starting Core Engine",   "",
                            "Registering Types",      "Registering Complete",
                            "Initializing Quad Tree", "Starting Drevs",
                            "Audio Active",           "Network Active",
                            "Physics Active",         "IO Active",
                            "Graphics Active",        "Logic Active",
                            "Drevs Started",          "Running Start Scripts"};
  // Position of the last message found. The search for the next one begins just past it, so other
  // messages may stand between, but an earlier occurrence does not count.
  int last = -1;
  for (const char* m : sequence) {
    int at = -1;
    auto msgs = LogMessages();
    for (size_t i = last + 1; i < msgs.size(); ++i) {
      if (msgs[i] == m) {
        at = static_cast<int>(i);
        break;
      }
    }
    EXPECT_GT(at, last) << "missing or out of order: \"" << m << "\"";
    if (at > last) last = at;
  }
  delete engine;
  EXPECT_GT(IndexOf("Shutting Down Drevs"), IndexOf("Destroying All Cogs"));
}

TEST_F(EngineFixture, ADrevThatThrowsAtStartEndsWithoutTheLoop) {
  {
    // Leaves a config.xml in the working folder for RunEngine, with the log and script names the
    // fixture uses. The block ends first, so the writer is destroyed before RunEngine is called.
    EngineConfig c;
    c.LogFile = "log.xml";
    c.StartupScript = "Scripts/Start.lua";
    XMLWriter w(mDir.File("config.xml"));
    if (w.StartElement("EngineConfig", nullptr, false, 1, &c)) {
      c.Serialize(w);
      w.EndElement("EngineConfig", false);
    }
  }
  int code = RunEngine(nullptr, Recorders("Physics"));
  EXPECT_NE(code, 0);
  EXPECT_EQ(Of("init"), (Names{"Audio", "Network", "Physics"}));
  EXPECT_TRUE(Logged("Network Active"));
  EXPECT_FALSE(Logged("Physics Active"));
  EXPECT_FALSE(Logged("Starting Core Engine Loop"));
  // RunEngine returns without taking the engine down, so no cogs have been destroyed yet.
  EXPECT_FALSE(Logged("Destroying All Cogs"));
  EXPECT_TRUE(Logged("Start-up failed: Physics device failed"));
  // The engine is left as it was; clean up here so the next test starts fresh.
  delete CoreEngine::Instance();
}

namespace {

// The turn count is kept in C++ because a restart runs the script from its top again. Counting on
// across restarts makes each turn number come up only once in a test.
int gTurn = 0;
std::vector<std::string> gMarks;
int TestTurn() { return ++gTurn; }
void TestMark(std::string mark) { gMarks.push_back(mark); }

// Runs turns as the loop does, but never more than max of them.
int RunTurns(CoreEngine& engine, int max) {
  // Counts only the turns that returned true, so the turn that ends the loop is not in the result.
  // At max the loop stops without calling Turn again.
  int n = 0;
  while (n < max && engine.Turn()) ++n;
  return n;
}

}  // namespace

TEST_F(EngineFixture, TurnsRunUntilExitFromAScript) {
  Write("Scripts/Start.lua",
        "Turns = 0\n"
        "function DUpdate() Turns = Turns + 1; if Turns == 5 then D.exit() end end\n");
  auto* engine = new CoreEngine(nullptr, Recorders());
  engine->Start();
  EXPECT_EQ(RunTurns(*engine, 50), 4);  // the fifth turn ends the loop
  // The turn that asks to exit is still played to its end, so there are 5 x 6 = 30 updates
  // although RunTurns counted 4 turns.
  Names updates = Of("update");
  ASSERT_EQ(updates.size(), 5u * 6u);
  // Graphics and Physics first (timed), then Logic, Audio, IO, Network.
  EXPECT_EQ(Names(updates.begin(), updates.begin() + 6),
            (Names{"Graphics", "Physics", "Logic", "Audio", "IO", "Network"}));
  delete engine;
}

// The console is a singleton that keeps its commands between tests, so the flag lets them be added
// once per process. Call this before running a script that uses D.TestTurn or D.TestMark.
void RegisterMarks() {
  static bool registered = false;
  if (!registered) {
    registered = true;
    Console::Instance().AddCommand("TestTurn", MakeCommand(&TestTurn), "");
    Console::Instance().AddCommand("TestMark", MakeCommand(&TestMark), "");
  }
}

// Turn 2 asks for a soft restart, still leaves its mark, and the script starts again at the end of
// that turn; turn 4 does the same with a hard one. Turn 6 exits and returns false, so RunTurns
// gives 5.
TEST_F(EngineFixture, RestartsAskedForInATurnRunAtItsEnd) {
  RegisterMarks();
  gTurn = 0;
  gMarks.clear();
  Write("Scripts/Start.lua",
        "D.TestMark('start')\n"
        "function DUpdate()\n"
        "  local t = D.TestTurn()\n"
        "  if t == 2 then D.SoftRestart(); D.TestMark('after soft') end\n"
        "  if t == 4 then D.restart(); D.TestMark('after hard') end\n"
        "  if t == 6 then D.exit() end\n"
        "end\n");
  auto* engine = new CoreEngine(nullptr, Recorders());
  engine->Start();
  // Taken after Start, so the init list below can only come from the restarts. It holds each drev
  // once: the hard restart starts the drevs again, the soft one does not.
  size_t mark = Calls().size();
  EXPECT_EQ(RunTurns(*engine, 50), 5);
  // Each restart ran after the rest of its turn, and started the scripts again.
  EXPECT_EQ(gMarks, (Names{"start", "after soft", "start", "after hard", "start"}));
  EXPECT_TRUE(Logged("Soft Restarting"));
  EXPECT_TRUE(Logged("Hard Restarting"));
  EXPECT_EQ(Of("init", mark), (Names{"Audio", "Network", "Physics", "IO", "Graphics", "Logic"}));
  delete engine;
}

// With 1 s played, 2 s paused and 0.5 s played, the game clock reads 1000, 1000 and 1500 ms. The
// paused time is dropped; a jump would show as 3500.
TEST_F(EngineFixture, PauseStopsGameTimeWithoutAJump) {
  plat::SteppedTimeSource clock;
  // In place before the engine is built, so no real time slips into its game clock. Being declared
  // after clock, it is gone before clock is destroyed.
  plat::ScopedTimeSource use(&clock);
  auto* engine = new CoreEngine(nullptr, Recorders());
  GameClock& game = engine->GetGameClock();
  clock.StepSeconds(1.0);
  game.Update();
  EXPECT_EQ(game.GameMilliseconds(), 1000);
  engine->SetPause(true);
  clock.StepSeconds(2.0);
  game.Update();
  EXPECT_EQ(game.GameMilliseconds(), 1000);
  EXPECT_TRUE(engine->IsPaused());
  engine->TogglePause();  // unpause restarts the counter
  clock.StepSeconds(0.5);
  game.Update();
  EXPECT_EQ(game.GameMilliseconds(), 1500);
  delete engine;
}

namespace {

int gPings = 0;
void Ping(Cog*) { ++gPings; }

}  // namespace

TEST_F(EngineFixture, TimedMessagesFireByGameTime) {
  plat::SteppedTimeSource clock;
  plat::ScopedTimeSource use(&clock);
  cogtest::CleanCogs clean;
  auto* engine = new CoreEngine(nullptr, {});
  CogManager& m = CogManager::Instance();
  m.RegisterMappedFunction("Ping", BindCogFunction(&Ping));
  auto* c = cogtest::MakeComposer("TMProbe", {{cogtest::kProbeID, &cogtest::Probes()}});
  c->AddMappedFunction("Ping", m.FindMappedFunction("Ping"));

  struct Case {
    const char* what;
    // In ms of game time; 0 fires each time the list is processed. With 25 and turns of 10 ms the
    // message is due after 30 ms and again by 60 ms, which makes two in six turns.
    uint32_t interval;
    // The number of firings before the entry is done; 0 sets no limit.
    int repeat;
    int steps;  // turns, each 10 ms of game time
    bool paused;
    bool killed;
    int expected;
  } cases[] = {
      {"interval 0 fires every turn", 0, 0, 5, false, false, 5},
      {"repeat 3 fires three times", 0, 3, 6, false, false, 3},
      {"interval longer than a turn", 25, 0, 6, false, false, 2},
      {"paused never fires", 0, 0, 4, true, false, 0},
      {"dead target is dropped", 0, 0, 3, false, true, 0},
  };
  for (const Case& k : cases) {
    gPings = 0;
    engine->ClearTimedMessages();
    engine->SetPause(k.paused);
    Cog* cog = m.Create("TMProbe");
    engine->AddTimedMessage(cog->GetID(), k.interval, "Ping", k.repeat);
    if (k.killed) {
      // The message holds the cog's ID, not the cog. Once the cog is gone the entry has to leave
      // the list, not just stay silent.
      m.QueueDestroy(cog);
      m.DestroyQueued();
    }
    for (int i = 0; i < k.steps; ++i) {
      clock.StepSeconds(0.010);
      engine->GetGameClock().Update();
      engine->ProcessTimedMessages();
    }
    EXPECT_EQ(gPings, k.expected) << k.what;
    if (k.killed) { EXPECT_EQ(engine->TimedMessageCount(), 0u) << k.what; }
    m.DestroyAll();
  }
  // Destroying every cog forgets their timed messages.
  Cog* cog = m.Create("TMProbe");
  engine->SetPause(false);
  engine->AddTimedMessage(cog->GetID(), 0, "Ping", 0);
  m.DestroyAll();
  EXPECT_EQ(engine->TimedMessageCount(), 0u);
  delete engine;
}

namespace {
int gSelfCalls = 0;
std::function<void(Cog*)> gSelfAction;
void SelfAct(Cog* cog) {
  ++gSelfCalls;
  if (gSelfAction) gSelfAction(cog);
}
}  // namespace

// A timed message's function may take its own entry (and others) out of the list while the
// list is being walked; the walk goes on with what is left and reads no freed entry.
TEST_F(EngineFixture, TimedMessageRemovedByItsOwnCallStopsCleanly) {
  plat::SteppedTimeSource clock;
  plat::ScopedTimeSource use(&clock);
  cogtest::CleanCogs clean;
  auto* engine = new CoreEngine(nullptr, {});
  CogManager& m = CogManager::Instance();
  m.RegisterMappedFunction("Ping", BindCogFunction(&Ping));
  m.RegisterMappedFunction("SelfAct", BindCogFunction(&SelfAct));
  auto* c = cogtest::MakeComposer("TMSelf", {{cogtest::kProbeID, &cogtest::Probes()}});
  c->AddMappedFunction("Ping", m.FindMappedFunction("Ping"));
  c->AddMappedFunction("SelfAct", m.FindMappedFunction("SelfAct"));

  // SelfAct's entry is queued ahead of Ping's, so the action runs while Ping's is still to be
  // visited. If only its own entry goes, Ping fires in each of three turns and one entry is left;
  // if the list is cleared or the cogs are destroyed, Ping is gone before its first call.
  struct Case {
    const char* what;
    std::function<void(Cog*)> action;
    int selfCalls;  // over three turns
    int pings;      // of a second message queued after it
    size_t left;
  } cases[] = {
      {"removes its own entry", [engine](Cog* cog) { engine->RemoveTimedMessage(cog->GetID()); }, 1, 3, 1},
      {"clears the whole list", [engine](Cog*) { engine->ClearTimedMessages(); }, 1, 0, 0},
      {"destroys every cog", [&m](Cog*) { m.DestroyAll(); }, 1, 0, 0},
      {"removes its entry twice",
       [engine](Cog* cog) {
         engine->RemoveTimedMessage(cog->GetID());
         engine->RemoveTimedMessage(cog->GetID());
       },
       1, 3, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    gPings = gSelfCalls = 0;
    gSelfAction = k.action;
    engine->ClearTimedMessages();
    Cog* self = m.Create("TMSelf");
    Cog* other = m.Create("TMSelf");
    engine->AddTimedMessage(self->GetID(), 0, "SelfAct", 0);
    engine->AddTimedMessage(other->GetID(), 0, "Ping", 0);
    for (int i = 0; i < 3; ++i) {
      clock.StepSeconds(0.010);
      engine->GetGameClock().Update();
      engine->ProcessTimedMessages();
    }
    EXPECT_EQ(gSelfCalls, k.selfCalls);
    EXPECT_EQ(gPings, k.pings);
    EXPECT_EQ(engine->TimedMessageCount(), k.left);
    // The stored action holds a pointer to the engine, so it is dropped before the engine is
    // deleted.
    gSelfAction = nullptr;
    m.DestroyAll();
  }
  delete engine;
}

namespace {

// A window without a display whose pump delivers the given keys on its first call.
class KeyPumpWindow : public MainWindow {
 public:
  explicit KeyPumpWindow(std::vector<int> keys) : mKeys(std::move(keys)) {}
  bool PumpMessage() override {
    // The keys are swapped out before the first is dispatched, so a later pump finds none.
    // Otherwise F11 would ask for a restart again in each turn.
    std::vector<int> keys;
    keys.swap(mKeys);
    for (int k : keys) DispatchKey(k);
    return true;
  }
  void ShowMain() override {}
  void ShowError(const std::string&, const std::string&) override {}

 private:
  std::vector<int> mKeys;
};

// Enter opens the line, the letters type it, Enter runs it.
std::vector<int> TypedLine(const std::string& line) {
  // Braces make this one element of value 13, where parentheses would make 13 zeros. "restart"
  // becomes nine keys: 13, the seven letters and 13 again.
  std::vector<int> keys{13};
  for (char c : line) keys.push_back(c);
  keys.push_back(13);
  return keys;
}

}  // namespace

// Keys are pumped at the start of a turn; a restart they ask for still waits for its end.
TEST_F(EngineFixture, RestartsFromKeysRunAtTheEndOfTheTurn) {
  RegisterMarks();
  struct Case {
    const char* what;
    std::vector<int> keys;
    const char* logged;
  } cases[] = {
      {"F11", {211}, "Soft Restarting"},
      {"typed SoftRestart", TypedLine("SoftRestart"), "Soft Restarting"},
      {"typed restart", TypedLine("restart"), "Hard Restarting"},
  };
  Write("Scripts/Start.lua",
        "D.TestMark('start')\n"
        "function DUpdate() D.TestMark('update') end\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gMarks.clear();
    KeyPumpWindow window(c.keys);
    auto* engine = new CoreEngine(&window, Recorders());
    engine->Start();
    EXPECT_EQ(RunTurns(*engine, 1), 1);
    // A restart run straight from the key would give start, start, update. The update in the
    // middle shows that the turn went on and the restart came last.
    EXPECT_EQ(gMarks, (Names{"start", "update", "start"}));
    EXPECT_TRUE(Logged(c.logged));
    delete engine;
    // TearDown closes the log only after the last case, so each pass closes it for the engine that
    // follows.
    Console::Instance().CloseLog();
  }
}

// A start-up script that asks for a restart gets one at the end of each turn, never a
// restart inside the start-up that asked for it.
TEST_F(EngineFixture, RestartsAskedForDuringStartUpWaitForTheFirstTurn) {
  RegisterMarks();
  const char* commands[] = {"SoftRestart", "restart"};
  for (const char* command : commands) {
    SCOPED_TRACE(command);
    gMarks.clear();
    Write("Scripts/Start.lua", std::string("D.TestMark('start')\nD.") + command + "()\n");
    auto* engine = new CoreEngine(nullptr, Recorders());
    engine->Start();
    // A restart done inside Start would run the script again, which asks again, and would never
    // end.
    EXPECT_EQ(gMarks, (Names{"start"}));
    EXPECT_EQ(RunTurns(*engine, 1), 1);
    EXPECT_EQ(gMarks, (Names{"start", "start"}));
    EXPECT_EQ(RunTurns(*engine, 2), 2);
    // The script asks anew at each run, so each turn ends in one restart: one mark from Start, one
    // from the first turn and two from these.
    EXPECT_EQ(gMarks.size(), 4u);
    delete engine;
    Console::Instance().CloseLog();
  }
}

namespace {

// Records the hook's call points.
class RecordingHook : public GameHook {
 public:
  void SelectEditor(uint32_t cogID) override { calls.push_back("select " + std::to_string(cogID)); }
  void EndOfTurn() override { calls.push_back("turn"); }
  void EndOfLoop() override { calls.push_back("loop"); }
  void DeletingQueuedCog(Cog& cog) override { calls.push_back("delete " + std::to_string(cog.GetID())); }
  std::vector<std::string> calls;
};

}  // namespace

// The hook set before start-up reaches the cog manager, which tells it of each queued cog it
// deletes at the end of the turn, but not of the cogs DestroyAll deletes.
TEST_F(EngineFixture, GameHookIsToldOfQueuedCogsBeingDeleted) {
  cogtest::CleanCogs clean;
  RecordingHook hook;
  auto* engine = new CoreEngine(nullptr, {});
  engine->SetGameHook(&hook);
  engine->Start();
  EXPECT_EQ(CogManager::Instance().GetGameHook(), &hook);
  cogtest::MakeComposer("HookProbe", {});
  CogManager& m = CogManager::Instance();
  Cog* a = m.Create("HookProbe");
  Cog* b = m.Create("HookProbe");
  // Read now, because a is deleted during the turn and must not be touched after it.
  uint32_t aID = a->GetID();
  a->Destroy();
  a->Destroy();
  EXPECT_EQ(RunTurns(*engine, 1), 1);
  // Destroy was called twice but the deletion is reported once, and before EndOfTurn. EndOfLoop is
  // absent, as a single turn does not reach the end of the loop.
  EXPECT_EQ(hook.calls, (Names{"delete " + std::to_string(aID), "turn"}));
  hook.calls.clear();
  m.DestroyAll();
  EXPECT_TRUE(hook.calls.empty());
  (void)b;
  delete engine;
  EXPECT_EQ(CogManager::Instance().GetGameHook(), nullptr);
}

namespace {

// A drev that starts a thread of its own in Init, as the network drev does.
class ThreadedDrev : public RecordingDrev {
 public:
  ThreadedDrev() : RecordingDrev("Audio") {}
  void Init() override {
    RecordingDrev::Init();
    mTask.Spawn();
  }
  class Task : public VirtualThread {
   protected:
    // Runs until mRun turns false, which nothing in this class does, so the thread has to be
    // stopped from outside.
    void Run() override {
      while (mRun) plat::SleepMilliseconds(1);
    }
  } mTask;
};

}  // namespace

// A drev that fails at start-up ends the program; the thread an earlier drev started is
// stopped before RunEngine returns.
TEST_F(EngineFixture, StartUpFailureStopsTheThreadsDrevsStarted) {
  {
    EngineConfig c;
    c.LogFile = "log.xml";
    c.StartupScript = "Scripts/Start.lua";
    XMLWriter w(mDir.File("config.xml"));
    if (w.StartElement("EngineConfig", nullptr, false, 1, &c)) {
      c.Serialize(w);
      w.EndElement("EngineConfig", false);
    }
  }
  // Graphics is fifth in the start order, so the Audio drev has already spawned its thread when it
  // throws.
  DrevCreators creators = Recorders("Graphics");
  creators.audio = [] { return new ThreadedDrev(); };
  int code = RunEngine(nullptr, creators);
  EXPECT_NE(code, 0);
  EXPECT_EQ(Of("init"), (Names{"Audio", "Network", "Physics", "IO", "Graphics"}));
  // The engine and its drevs still exist here, being deleted on the next line, so the thread was
  // stopped by the failed start-up and not by a destructor.
  EXPECT_EQ(VirtualThread::LiveThreads(), 0u);
  delete CoreEngine::Instance();
}
