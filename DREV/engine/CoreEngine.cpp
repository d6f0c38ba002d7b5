#include "DREV/engine/CoreEngine.h"

#include <ctime>
#include <exception>
#include <vector>

#include "DREV/asset/AssetRegistry.h"
#include "DREV/base/Assert.h"
#include "DREV/base/Files.h"
#include "DREV/base/RunningAverage.h"
#include "DREV/base/SystemInfo.h"
#include "DREV/base/VirtualThread.h"
#include "DREV/call/ArgumentBuffer.h"
#include "DREV/cog/BoundCogFunction.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogHooks.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "DREV/cog/QTree.h"
#include "DREV/console/Console.h"
#include "DREV/console/ForwardCommand.h"
#include "DREV/console/MemberCommand.h"
#include "DREV/engine/EngineConfig.h"
#include "DREV/engine/MainWindow.h"
#include "DREV/script/ScriptSystem.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Random.h"
#include "platform/sys/TestSettings.h"

namespace DREV {

namespace {

CoreEngine* gEngine = nullptr;

// Smoothed statistics; they live beside the engine for the whole run.
RunningAverage gFrameRate;
RunningAverage gGraphicsTime;
RunningAverage gPhysicsTime;
RunningAverage gSeventhTime;

void Init(const std::string& text) { Console::Instance().Log(text, LOG_INIT); }

// The drev orders, as slot lists.
using S = CoreEngine::Slot;
constexpr S kRegisterOrder[] = {S::SLOT_AUDIO,   S::SLOT_IO,      S::SLOT_GRAPHICS, S::SLOT_LOGIC,
                                S::SLOT_PHYSICS, S::SLOT_NETWORK, S::SLOT_SEVENTH};
constexpr S kStopOrder[] = {S::SLOT_AUDIO, S::SLOT_LOGIC,   S::SLOT_GRAPHICS,
                            S::SLOT_IO,    S::SLOT_SEVENTH, S::SLOT_PHYSICS};
constexpr S kDeleteOrder[] = {S::SLOT_GRAPHICS, S::SLOT_IO,      S::SLOT_NETWORK, S::SLOT_PHYSICS,
                              S::SLOT_AUDIO,    S::SLOT_SEVENTH, S::SLOT_LOGIC};
constexpr S kUntimedUpdateOrder[] = {S::SLOT_LOGIC, S::SLOT_AUDIO, S::SLOT_IO, S::SLOT_NETWORK};

// The engine's commands are registered once per process and reach the current engine, so an
// engine made again (tests, a second run) does not register them twice.
void RegisterEngineCommands() {
  Console& console = Console::Instance();
  constexpr auto engine = &CoreEngine::Instance;
  console.AddCommandOnce("exit", MakeForwardCommand<engine, &CoreEngine::Exit>(), "Exits the Engine");
  console.AddCommandOnce("pause", MakeForwardCommand<engine, &CoreEngine::TogglePause>(), "Pauses the Engine");
  console.AddCommandOnce("restart", MakeForwardCommand<engine, &CoreEngine::HardRestart>(), "Restarts the Engine");
  console.AddCommandOnce("SoftRestart", MakeForwardCommand<engine, &CoreEngine::SoftRestart>(),
                         "Soft Restarts the Engine");
  console.AddCommandOnce("SetPause", MakeForwardCommand<engine, &CoreEngine::SetPause>(), "Pauses the Engine");
  console.AddCommandOnce("IsPaused", MakeForwardCommand<engine, &CoreEngine::IsPaused>(), "Pause status");
}

// Which creator makes each drev, in the order they are made, and the line each start logs.
struct DrevMaker {
  S slot;
  std::function<Drev*()> DrevCreators::*creator;
};
constexpr DrevMaker kCreateOrder[] = {
    {S::SLOT_AUDIO, &DrevCreators::audio},       {S::SLOT_IO, &DrevCreators::io},
    {S::SLOT_NETWORK, &DrevCreators::network},   {S::SLOT_PHYSICS, &DrevCreators::physics},
    {S::SLOT_GRAPHICS, &DrevCreators::graphics}, {S::SLOT_LOGIC, &DrevCreators::logic},
};
struct DrevStart {
  S slot;
  const char* active;
};
constexpr DrevStart kStartOrder[] = {
    {S::SLOT_AUDIO, "Audio Active"}, {S::SLOT_NETWORK, "Network Active"},   {S::SLOT_PHYSICS, "Physics Active"},
    {S::SLOT_IO, "IO Active"},       {S::SLOT_GRAPHICS, "Graphics Active"}, {S::SLOT_LOGIC, "Logic Active"},
};

}  // namespace

// What the cog manager asks of the engine: timed messages, script globals of named cogs, and
// forgetting everything keyed by cog ID when every cog goes.
class EngineHooks : public CogHooks {
 public:
  explicit EngineHooks(CoreEngine& engine) : mEngine(engine) {}
  void SetGlobalCog(const std::string& name, uint32_t cogID) override {
    ScriptSystem::Instance().SetGlobalCogID(name, cogID);
  }
  void ClearGlobal(const std::string& name) override { ScriptSystem::Instance().ClearGlobal(name); }
  void AddTimedMessage(uint32_t cogID, uint32_t intervalMs, const std::string& message, uint32_t repeat) override {
    mEngine.AddTimedMessage(cogID, intervalMs, message, static_cast<int>(repeat));
  }
  void OnDestroyAll() override { mEngine.ClearTimedMessages(); }
  void OnQueuedCogDeleted(Cog&) override {}

 private:
  CoreEngine& mEngine;
};

CoreEngine* CoreEngine::Instance() { return gEngine; }

CoreEngine::CoreEngine(MainWindow* window, DrevCreators creators) : mWindow(window), mCreators(std::move(creators)) {
  gEngine = this;
  RegisterEngineCommands();
  Console& console = Console::Instance();
  console.SetHooks(ConsoleHooks{[this] { return static_cast<uint32_t>(mTimer.Milliseconds()); },
                                [this] { SoftRestart(); }, [this] { Exit(); }});
  ScriptSystem::Instance().SetTimeSource([this] {
    ScriptTimes t;
    t.coreTimeDiff = mTimer.DeltaSeconds();
    t.coreMillis = static_cast<uint32_t>(mTimer.MillisecondsSinceStart());
    t.gameTimeDiff = mGameClock.DeltaSeconds();
    t.gameMillis = static_cast<uint32_t>(mGameClock.GameMilliseconds());
    t.gamePaused = mGameClock.IsPaused();
    return t;
  });
  mHooks = new EngineHooks(*this);
  CogManager::Instance().SetHooks(mHooks);
  CogManager::Instance().AddCallGroups(&mCallGroups);
  SetAssertClock(&mGameClock);
  SetAssertDialog(&MainWindow::RunErrorDialog);
}

CoreEngine::~CoreEngine() {
  Shutdown();
  for (S s : kDeleteOrder) {
    delete mDrevs[s];
    mDrevs[s] = nullptr;
  }
  if (mQTree) {
    delete mQTree;
    mQTree = nullptr;
  }
  ClearTimedMessages();
  mCallGroups.ClearAll();
  CogManager::Instance().RemoveCallGroups(&mCallGroups);
  CogManager::Instance().SetHooks(nullptr);
  if (CogManager::Instance().GetGameHook() == mGameHook) CogManager::Instance().SetGameHook(nullptr);
  delete mHooks;
  SetAssertClock(nullptr);
  SetAssertDialog(nullptr);
  Console& console = Console::Instance();
  console.SetHooks({});
  ScriptSystem::Instance().SetTimeSource(nullptr);
  if (gEngine == this) gEngine = nullptr;
  ArgumentBuffer::FreeAll();
}

void CoreEngine::Start() {
  // A restart asked for by a start-up script would run the same script again from inside
  // itself: like one asked for in a turn, it waits for the end of the first turn.
  mInTurn = true;
  struct EndOfStart {
    bool& inTurn;
    ~EndOfStart() { inTurn = false; }
  } endOfStart{mInTurn};
  EngineConfig& config = EngineConfig::Instance();
  Console& console = Console::Instance();
  if (!config.LogFile.empty()) console.OpenLog(config.LogFile);
  SystemInfo info;
  if (mWindow) mWindow->GetSystemInfo(info);
  console.WriteLogHeader(info);
  Init("Starting Core Engine");
  mRunning = true;
  CogManager::Instance().ExportDocs = config.ExportDocs;
  if (mWindow) mWindow->AddKeyListener(&console);
  ArgumentBuffer::Allocate(kInitialArgumentBlocks);
  FrameSeconds = 0;
  ShowDebugInfo = config.ShowDebugInfo;
  if (mWindow && config.WindowX > 0 && config.WindowY > 0) mWindow->ResizeClient(config.WindowX, config.WindowY);
  console.SetUserName(config.UserName);
  // An empty folder means the working folder, not the root.
  console.SetConfigFolder(config.ConfigFolder.empty() ? std::string() : config.ConfigFolder + "\\");
  console.Log(config.MotD, LOG_GENERAL);
  AssetRegistry::Instance();
  CogManager::Instance().RegisterTestFunctions();
  CogManager::Instance().RegisterFactory(COMP_POSITIONAL, &PositionalFactory::Instance());
  CreateDrevs();
  RegisterTypes();
  CogManager::Instance().RegisterMappedFunction("AutoSelectEditor", BindCogFunction(&AutoSelectEditor));
  Init("Initializing Quad Tree");
  mQTree = new QTree();
  mQTree->Init();
  ScriptSystem::Instance().Init();
  StartDrevs();
  if (config.PreExport) CogManager::Instance().Export();
  CogManager::Instance().CacheBinaryArchetypes = config.CacheBinaryArchetypes;
  CogManager::Instance().SetGameHook(mGameHook);
  if (config.ProcessCompFolder) {
    Init("Reading Compositions");
    std::vector<std::string> files;
    ListFiles(files, "Compositions", "xml");
    for (const std::string& name : files) CogManager::Instance().LoadFile("Compositions\\" + name);
    Init("Reading Compositions Complete");
  }
  Init("Running Start Scripts");
  // Test runs fix the seed so that they repeat; the game draws a new sequence each run.
  uint32_t seed = 0;
  if (!plat::TestRandomSeed(&seed)) seed = static_cast<uint32_t>(std::time(nullptr));
  plat::SeedRandom(seed);
  ScriptSystem::Instance().RunFile(config.StartupScript);
}

void CoreEngine::CreateDrevs() {
  for (const DrevMaker& m : kCreateOrder) {
    const std::function<Drev*()>& create = mCreators.*m.creator;
    mDrevs[m.slot] = create ? create() : nullptr;
  }
}

void CoreEngine::RegisterTypes() {
  Init("Registering Types");
  for (S s : kRegisterOrder) {
    if (mDrevs[s]) mDrevs[s]->RegisterTypes();
  }
  Init("Registering Complete");
}

void CoreEngine::StartDrev(Drev* drev, const std::string& text) {
  if (!drev) return;
  drev->Init();
  Init(text);
}

void CoreEngine::StartDrevs() {
  Init("Starting Drevs");
  for (const DrevStart& d : kStartOrder) StartDrev(mDrevs[d.slot], d.active);
  Init("Drevs Started");
}

void CoreEngine::Loop() {
  Init("Starting Core Engine Loop");
  if (mWindow) mWindow->ShowMain();
  // Start-up time is not a frame: both clocks count from here.
  mTimer.Update();
  mGameClock.RestartCounter();
  while (Turn()) {}
  Init("Control Loop Terminated");
}

bool CoreEngine::Turn() {
  if (!mRunning) return false;
  if (mFixedClock) mFixedClock->StepSeconds(mFixedStep);
  // Keys from the pump (F11, a typed restart) belong to this turn too.
  mInTurn = true;
  if (mWindow && !mWindow->PumpMessage()) {
    mInTurn = false;
    return false;
  }
  mGameClock.Update();
  UpdateDrevs();
  ProcessTimedMessages();
  CogManager::Instance().UpdateCogs();
  ScriptSystem::Instance().Update();
  CogManager::Instance().DestroyQueued();
  if (mGameHook) mGameHook->EndOfTurn();
  UpdateStatistics();
  mInTurn = false;
  RunPendingRestart();
  return mRunning;
}

void CoreEngine::UpdateDrevs() {
  const S timed[] = {SLOT_GRAPHICS, SLOT_PHYSICS, SLOT_SEVENTH};
  RunningAverage* averages[] = {&gGraphicsTime, &gPhysicsTime, &gSeventhTime};
  for (int i = 0; i < 3; ++i) {
    if (Drev* d = mDrevs[timed[i]]) {
      double t0 = mTimer.Seconds();
      d->Update();
      averages[i]->AddSample(static_cast<float>(mTimer.Seconds() - t0));
    }
  }
  double t0 = mTimer.Seconds();
  for (S s : kUntimedUpdateOrder) {
    if (mDrevs[s]) mDrevs[s]->Update();
  }
  OtherDrevsTime = static_cast<float>(mTimer.Seconds() - t0);
}

void CoreEngine::UpdateStatistics() {
  mTimer.Update();
  FrameSeconds = static_cast<float>(mTimer.DeltaSeconds());
  // A turn shorter than the clock's resolution would give an infinite rate.
  if (FrameSeconds > 0) gFrameRate.AddSample(1.0f / FrameSeconds);
  FrameRate = gFrameRate.Average();
  GraphicsTime = gGraphicsTime.Average();
  PhysicsTime = gPhysicsTime.Average();
  SeventhTime = gSeventhTime.Average();
  LiveCogs = static_cast<int>(CogManager::Instance().GetCogCount());
  RunTime = mTimer.Milliseconds();
}

void CoreEngine::AddTimedMessage(uint32_t cogID, uint32_t intervalMs, const std::string& message, int repeatCount) {
  TimedMessage m;
  m.repeatCount = repeatCount;
  m.interval = intervalMs;
  m.lastFired = mGameClock.GameMilliseconds();
  m.message = message;
  m.target = cogID;
  mTimedMessages.push_back(std::move(m));
}

void CoreEngine::ProcessTimedMessages() {
  // A called function may remove its own entry or every entry (RemoveTimedMessage,
  // ClearTimedMessages, DestroyAll): while the pass runs those only mark entries, and the
  // marked ones are erased once no iterator points at them.
  if (mProcessingTimed) return;
  mProcessingTimed = true;
  const int now = mGameClock.GameMilliseconds();
  for (auto it = mTimedMessages.begin(); it != mTimedMessages.end(); ++it) {
    if (it->removed || static_cast<uint32_t>(now - it->lastFired) <= it->interval) continue;
    it->lastFired = now;
    Cog* cog = CogManager::Instance().AccessCog(it->target);
    if (!cog) {
      it->removed = true;
      continue;
    }
    std::string message = it->message;
    cog->CallFunctionNoArgs(message);
    if (it->removed) continue;
    if (it->repeatCount == 1) {
      it->removed = true;
    } else if (it->repeatCount > 1) {
      --it->repeatCount;
    }
  }
  mTimedMessages.remove_if([](const TimedMessage& m) { return m.removed; });
  mProcessingTimed = false;
}

void CoreEngine::RemoveTimedMessage(uint32_t cogID) {
  for (auto it = mTimedMessages.begin(); it != mTimedMessages.end(); ++it) {
    if (it->target == cogID && !it->removed) {
      if (mProcessingTimed) {
        it->removed = true;
      } else {
        mTimedMessages.erase(it);
      }
      return;
    }
  }
}

void CoreEngine::ClearTimedMessages() {
  if (!mProcessingTimed) {
    mTimedMessages.clear();
    return;
  }
  for (TimedMessage& m : mTimedMessages) m.removed = true;
}

size_t CoreEngine::TimedMessageCount() const {
  size_t n = 0;
  for (const TimedMessage& m : mTimedMessages) n += m.removed ? 0 : 1;
  return n;
}

void CoreEngine::Exit() { mRunning = false; }

void CoreEngine::TogglePause() {
  mGameClock.TogglePause();
  Console::Instance().Log(mGameClock.IsPaused() ? "Game Paused" : "Game Unpaused", LOG_GENERAL);
}

void CoreEngine::SetPause(bool paused) { mGameClock.SetPaused(paused); }

bool CoreEngine::IsPaused() { return mGameClock.IsPaused(); }

void CoreEngine::SoftRestart() {
  if (mPendingRestart == Restart::NONE) mPendingRestart = Restart::SOFT;
  if (!mInTurn) RunPendingRestart();
}

void CoreEngine::HardRestart() {
  mPendingRestart = Restart::HARD;
  if (!mInTurn) RunPendingRestart();
}

void CoreEngine::RunPendingRestart() {
  Restart r = mPendingRestart;
  mPendingRestart = Restart::NONE;
  if (r == Restart::NONE) return;
  // A start-up script that asks for a restart again gets it at the end of the next turn,
  // not from inside this one.
  bool wasInTurn = mInTurn;
  mInTurn = true;
  if (r == Restart::SOFT) DoSoftRestart();
  if (r == Restart::HARD) DoHardRestart();
  mInTurn = wasInTurn;
}

void CoreEngine::DoSoftRestart() {
  Console::Instance().Log("Soft Restarting", LOG_INIT);
  CogManager::Instance().DestroyAll();
  ScriptSystem::Instance().Close();
  ScriptSystem::Instance().Init();
  ScriptSystem::Instance().RunFile(EngineConfig::Instance().StartupScript);
}

void CoreEngine::DoHardRestart() {
  Shutdown();
  Console::Instance().Log("Hard Restarting", LOG_INIT);
  // The Lua state exists before the drevs start, as at the first start.
  ScriptSystem::Instance().Init();
  try {
    StartDrevs();
  } catch (const std::exception& e) {
    // Outside start-up nothing else would catch this: report it and end with an error code.
    Console::Instance().Log(std::string("Restart failed: ") + e.what(), LOG_ERROR);
    if (mWindow) mWindow->ShowError(e.what(), "Loading Error");
    Console::Instance().CloseLog();
    std::exit(1);
  }
  ScriptSystem::Instance().RunFile(EngineConfig::Instance().StartupScript);
}

void CoreEngine::Shutdown() {
  Init("Destroying All Cogs");
  CogManager::Instance().DestroyAll();
  ClearTimedMessages();
  ScriptSystem::Instance().Close();
  Init("Shutting Down Drevs");
  for (S s : kStopOrder) {
    if (mDrevs[s]) mDrevs[s]->Shutdown();
  }
}

void AutoSelectEditor(Cog* cog) {
  CoreEngine* engine = CoreEngine::Instance();
  if (cog && engine && engine->GetGameHook()) engine->GetGameHook()->SelectEditor(cog->GetID());
}

int RunEngine(MainWindow* window, DrevCreators creators) {
  // A test run's fixed step: its clock is installed before the engine's clocks start, and it
  // stays installed until the process ends (a failed start-up leaves the engine in place).
  static plat::SteppedTimeSource* fixedClock = new plat::SteppedTimeSource();
  double step = 0;
  bool fixed = plat::TestFixedStep(&step);
  plat::TimeSource* realTime = fixed ? plat::SetTimeSource(fixedClock) : nullptr;
  CoreEngine* engine = nullptr;
  try {
    InitWorkingFolder();
    engine = new CoreEngine(window, std::move(creators));
    if (fixed) engine->SetFixedStep(fixedClock, step);
    EngineConfig::Instance().Load("config.xml");
    engine->Start();
  } catch (const std::exception& e) {
    Console::Instance().Log(std::string("Start-up failed: ") + e.what(), LOG_ERROR);
    if (window) window->ShowError(e.what(), "Loading Error");
    // The engine and the drevs already started are left as they are, but no thread of theirs
    // may go on into the static objects' destruction (it could log into a closed console).
    if (!VirtualThread::StopAll()) {
      Console::Instance().Log("Threads still running at exit: " + std::to_string(VirtualThread::LiveThreads()),
                              LOG_ERROR);
      Console::Instance().CloseLog();
      std::_Exit(1);
    }
    Console::Instance().CloseLog();
    return 1;
  }
  engine->Loop();
  if (GameHook* hook = engine->GetGameHook()) hook->EndOfLoop();
  delete engine;
  if (fixed) plat::SetTimeSource(realTime);
  return 0;
}

}  // namespace DREV
