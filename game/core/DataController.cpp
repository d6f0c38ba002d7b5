/*
 * Keeps the level's score, credits and kill tallies together with the trap and Zorblin
 * definitions, and carries out the console commands that act on them. Definitions come in through
 * LoadFile and last across levels; Reset clears the running figures and starts a new epoch. Each
 * Zorblin is counted in by ZorblinBorn and counted out by ZorblinLeft or ZorblinKilled with the
 * epoch it was given, so leftovers of an earlier level change nothing. Rewarded kills flow into
 * EarnPoints, which also tells the cursor. Trap availability flows to the HUD's buttons and the
 * placer.
 */
#include "game/core/DataController.h"

#include <algorithm>
#include <limits>

#include "DREV/base/Assert.h"
#include "DREV/base/Files.h"
#include "DREV/base/GameClock.h"
#include "DREV/base/Log.h"
#include "DREV/call/ArgumentBuffer.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/CompID.h"
#include "DREV/cog/Component.h"
#include "DREV/console/Console.h"
#include "DREV/console/ForwardCommand.h"
#include "DREV/engine/CoreEngine.h"
#include "DREV/stream/Serialization.h"
#include "DREV/stream/XMLLoader.h"
#include "DREV/stream/XMLWriter.h"
#include "game/core/TrapCursor.h"

namespace DREV {

namespace {
DataController* gCurrent = nullptr;
constexpr int kLogicDataSize = 404;
}  // namespace

DataController* DataController::Current() { return gCurrent; }
void DataController::SetCurrent(DataController* controller) { gCurrent = controller; }

// The name table is indexed by kind number, so its order matters; kinds 0 and 1 share the name
// "Basic" but are still tallied separately.
DataController::DataController() {
  Reset();
  mKindNames = {"Basic", "Basic", "Driller", "Kamikaze", "Psychic", "Bomber",
                "Squad", "Ninja", "Miner",   "Spiker",   "Stacker", "Random"};
}

DataController::~DataController() {
  // Clears the global pointer only if it is this controller, so destroying an old one does not
  // unset its successor.
  if (gCurrent == this) gCurrent = nullptr;
}

void DataController::RegisterCommands() {
  Console& c = Console::Instance();
  // The commands are bound to the accessor, not to one controller object, so registration needs no
  // controller to exist yet.
  constexpr auto cur = &DataController::Current;
  c.AddCommandOnce("EnableTrap", MakeForwardProcedure<cur, &DataController::EnableTrap>(),
                   "Enables dropping of the given trap");
  c.AddCommandOnce("DisableTrap", MakeForwardProcedure<cur, &DataController::DisableTrap>(),
                   "Disables dropping of the given trap");
  c.AddCommandOnce("DisableTrapAll", MakeForwardProcedure<cur, &DataController::DisableTrapAll>(),
                   "Disables dropping of all traps");
  c.AddCommandOnce("SetZorSpeed", MakeForwardProcedure<cur, &DataController::SetZorSpeed>(),
                   "Sets the base speed of zorblins");
  c.AddCommandOnce("ActivateTrapDrop", MakeForwardProcedure<cur, &DataController::ActivateTrapDrop>(),
                   "Allow trap dropping");
  c.AddCommandOnce("DeactivateTrapDrop", MakeForwardProcedure<cur, &DataController::DeactivateTrapDrop>(),
                   "Disallow trap dropping");
  c.AddCommandOnce("SetMaxKills", MakeForwardProcedure<cur, &DataController::SetMaxKills>(),
                   "Sets max kills displayed at top");
  c.AddCommandOnce("KillAllZorblins", MakeForwardProcedure<cur, &DataController::KillAllZorblins>(),
                   "Kills all zorblins (unknown means)");
  c.AddCommandOnce("DestroyAllTraps", MakeForwardProcedure<cur, &DataController::DestroyAllTraps>(),
                   "Destroys all traps");
  c.AddCommandOnce("DestroyAllWalls", MakeForwardProcedure<cur, &DataController::DestroyAllWalls>(),
                   "Destroys all walls");
  c.AddCommandOnce("EarnPoints", MakeForwardProcedure<cur, &DataController::CmdEarnPoints>(),
                   "Earn a number of points");
}

// Reading and writing share this one routine, so the element names and their order stay the same
// in both directions.
void DataController::Serialize(Stream& s) {
  if (s.StartElement("list", "trapInfoMap", false, 1, &trapInfoMap)) {
    SerializeMap(s, trapInfoMap, kTrapInfoSize, [](Stream& st, TrapInfo& t) { SerializeTrapInfo(st, t); });
    s.EndElement("list", false);
  }
  if (s.StartElement("list", "trapOrder", false, 1, &trapOrder)) {
    SerializeList(s, trapOrder);
    s.EndElement("list", false);
  }
  if (s.StartElement("list", "zorblinInfoMap", false, 1, &zorblinInfoMap)) {
    SerializeMap(s, zorblinInfoMap, kZorblinInfoSize, [](Stream& st, ZorblinInfo& z) { SerializeZorblinInfo(st, z); });
    s.EndElement("list", false);
  }
}

// A missing file leaves the present definitions untouched. A name in trapOrder without a
// definition is logged but does not make the load fail.
bool DataController::LoadFile(const std::string& fileName) {
  if (!FileExists(fileName)) {
    Log("Logic data file missing: " + fileName + "; no trap or Zorblin definitions", LOG_ERROR);
    return false;
  }
  XMLLoader loader(fileName);
  bool found = loader.StartElement("serializable", nullptr, false, kLogicDataSize, this);
  if (found) {
    Serialize(loader);
    loader.EndElement("serializable", false);
  }
  const bool valid = found && loader.IsValid();
  loader.Close();
  if (!valid) Log("Logic data file malformed: " + fileName + "; definitions read before the fault are kept", LOG_ERROR);
  for (const std::string& name : trapOrder) {
    if (!IsTrapKnown(name)) Log("Logic data: trap \"" + name + "\" in trapOrder has no definition", LOG_ERROR);
  }
  return valid;
}

bool DataController::SaveFile(const std::string& fileName) {
  XMLWriter writer(fileName);
  if (writer.StartElement("serializable", nullptr, false, kLogicDataSize, this)) {
    Serialize(writer);
    writer.EndElement("serializable", false);
  }
  const bool ok = writer.IsValid();
  writer.Close();
  return ok;
}

// Returns a reference into the map, so edits change the stored definition. For an unknown name,
// after the assertion report, that is the first entry in the map; check IsTrapKnown before
// writing.
TrapInfo& DataController::GetTrapInfo(const std::string& name) {
  auto it = trapInfoMap.find(name);
  if (it != trapInfoMap.end()) return it->second;
  ReportAssert("false", "DataController", 348, "Request for data on unknown trapName");
  if (trapInfoMap.empty()) {
    mDefaultTrap = TrapInfo();
    return mDefaultTrap;
  }
  return trapInfoMap.begin()->second;
}

ZorblinInfo& DataController::GetZorblinInfo(const std::string& name) {
  auto it = zorblinInfoMap.find(name);
  if (it != zorblinInfoMap.end()) return it->second;
  ReportAssert("false", "DataController", 359, "Request for data on unknown zorblinName");
  if (zorblinInfoMap.empty()) {
    mDefaultZorblin = ZorblinInfo();
    return mDefaultZorblin;
  }
  return zorblinInfoMap.begin()->second;
}

std::string DataController::GetKindName(int kind) const {
  if (kind < 0 || size_t(kind) >= mKindNames.size()) return "";
  return mKindNames[size_t(kind)];
}

// Null when there is no cog named "Cursor" or its component is not a TrapCursor; callers must test
// for it.
TrapCursor* HandOnCursor() {
  Cog* cursor = CogManager::Instance().FindCogByName("Cursor");
  return cursor ? dynamic_cast<TrapCursor*>(cursor->GetComponent(COMP_CURSORCOMP)) : nullptr;
}

namespace {
// a + b, held at the ends of int.
int SaturatingAdd(int a, int64_t b) {
  // The sum is taken in 64 bits so it cannot overflow before the clamp: 2147483647 + 1 gives
  // 2147483647.
  const int64_t sum = int64_t(a) + b;
  return int(std::clamp<int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
}  // namespace

void DataController::EarnPoints(uint32_t n) {
  // A negative amount turned unsigned lands above the int maximum: -5 arrives as 4294967291 and is
  // refused, and the cast back makes the log show -5.
  if (n > uint32_t(std::numeric_limits<int>::max())) {
    Log("EarnPoints: refused " + std::to_string(int32_t(n)) + ": earnings cannot be negative", LOG_ERROR);
    return;
  }
  mCredits = SaturatingAdd(mCredits, n);
  pointsEarned = SaturatingAdd(pointsEarned, n);
  if (TrapCursor* hand = HandOnCursor()) hand->ShowEarnedCredits(n);
}

void DataController::SelectTrapOnCursor(const std::string& trapName) {
  if (TrapCursor* hand = HandOnCursor()) hand->SelectTrap(trapName);
}

// Spends at most what is there: with 30 credits, a cost of 50 takes 30 and adds 30 to pointsUsed.
// Callers that need the full price must check the balance first.
void DataController::SpendCredits(int n) {
  if (n <= 0) return;
  // SetCredits accepts negative balances; without the inner max, spending at -10 would give a
  // negative amount and raise the credits.
  const int spent = std::min(n, std::max(mCredits, 0));
  mCredits -= spent;
  pointsUsed += spent;
}

// Sets the balance without touching pointsEarned or pointsUsed, so it does not show up as earnings
// or spending.
void DataController::SetCredits(int n) {
  mCredits = n;
  if (mGameState == kInLevel) RefreshTrapButtons();
}

// The caller must keep the returned epoch and hand it back when the Zorblin leaves or is killed.
DataController::LevelEpoch DataController::ZorblinBorn() {
  ++mLiveZorblins;
  return mEpoch;
}

void DataController::ZorblinLeft(LevelEpoch epoch) {
  // A Zorblin born in epoch 3 that goes after Reset has moved to 4 is ignored; otherwise it would
  // lower the new level's live count.
  if (epoch != mEpoch) return;
  mLiveZorblins = std::max(mLiveZorblins - 1, 0);
}

// Takes the Zorblin off the live count itself, so ZorblinLeft must not be called for the same one.
// Cause 0 counts as a kill and nothing more; suicide adds only its own tally. Other causes credit
// the kind and the points: cause 4 with 50 points adds one explosion kill, one for the kind and 50
// credits.
void DataController::ZorblinKilled(int kind, uint32_t points, int cause, LevelEpoch epoch) {
  if (epoch != mEpoch) return;
  mLiveZorblins = std::max(mLiveZorblins - 1, 0);
  mKills = SaturatingAdd(mKills, 1);
  if (cause == 0) return;
  if (cause == 5) {
    ++suicideKills;
    return;
  }
  switch (cause) {
    case 4:
    case 8: ++explosionKills; break;
    case 1: ++physicsKills; break;
    case 3: ++statusKills; break;
    case 2: ++trapKills; break;
    // Causes without a tally, such as 6, 7 and 9, still go on to earn points below.
    default: break;
  }
  ++killsByKind[kind];
  EarnPoints(points);
}

void DataController::TrapPlaced(const std::string&) { ++trapsPlaced; }

void DataController::TrapDestroyed(const std::string&, int counted) {
  if (counted != 0) ++trapsDestroyed;
}

std::string DataController::GetGameStateText() const {
  switch (mGameState) {
    case kInLevel: return "YOU ARE STILL PLAYING!";
    case kQuitLevel: return "YOU QUIT!";
    case kVictory: return "YOU WON!";
    case kDefeat: return "YOU LOST!";
    case kDisconnected: return "YOU WERE DISCONNECTED!";
    default: return "ERROR Invalid Exit";
  }
}

std::string DataController::GetFavoriteTarget() const {
  std::string best = "None";
  int bestCount = 0;
  for (const auto& [kind, count] : killsByKind) {
    // The strict comparison lets the kind visited first win a tie, and leaves "None" when nothing
    // was tallied.
    if (count > bestCount) {
      bestCount = count;
      best = GetKindName(kind);
    }
  }
  return best;
}

void DataController::Reset() {
  mKillTarget = 0;
  pointsEarned = pointsUsed = trapsPlaced = trapsDestroyed = 0;
  trapKills = statusKills = physicsKills = suicideKills = explosionKills = 0;
  killsByKind.clear();
  mBaseSpeed = 10.0f;
  mLiveZorblins = mKills = mCredits = 0;
  mCursorActive = false;
  mGameState = kQuitLevel;
  GameClock* clock = mClock;
  // A clock set on the controller takes precedence over the engine's; with neither, the clock step
  // is skipped.
  if (!clock) {
    if (CoreEngine* engine = CoreEngine::Instance()) clock = &engine->GetGameClock();
  }
  if (clock) clock->Reset();
  mEditMode = false;
  // Lifts the bans made by DisableTrap and DisableTrapAll, so they do not outlast the level.
  for (auto& [name, info] : trapInfoMap) info.enabled = true;
  ++mEpoch;
}

void DataController::RefreshTrapButtons() {
  if (Cog* hud = CogManager::Instance().FindCogByName("HUD")) {
    ArgumentCursor args = ArgumentBuffer::Acquire();
    hud->CallFunction("CreateTrapButtons", args);
  }
}

void DataController::EnableTrap(std::string name) {
  // Set before the lookup, so even an unknown or already enabled name allows dropping again.
  mPlacer.DropAllowed = true;
  auto it = trapInfoMap.find(name);
  if (it == trapInfoMap.end() || it->second.enabled) return;
  it->second.enabled = true;
  if (mGameState == kInLevel) RefreshTrapButtons();
}

void DataController::DisableTrap(std::string name) {
  auto it = trapInfoMap.find(name);
  if (it == trapInfoMap.end() || !it->second.enabled) return;
  it->second.enabled = false;
  if (mGameState == kInLevel) RefreshTrapButtons();
  // Cancels the placement only if the placer holds this very trap; another trap in hand stays.
  if (mPlacer.GetTrapName() == name) mPlacer.Cancel();
}

void DataController::DisableTrapAll() {
  for (auto& [name, info] : trapInfoMap) info.enabled = false;
  RefreshTrapButtons();
}

void DataController::DeactivateTrapDrop() {
  mPlacer.DropAllowed = false;
  mPlacer.Cancel();
}

void DataController::DamageAll(const std::vector<LiveUnit*>& list) {
  // A unit that dies leaves the list; walk a copy and skip those already gone.
  const std::vector<LiveUnit*> units = list;
  for (LiveUnit* unit : units) {
    // Compares addresses only, so a unit already destroyed is not dereferenced. Units added during
    // the walk are not in the copy and are spared.
    if (std::find(list.begin(), list.end(), unit) == list.end()) continue;
    // Amounts are added to hit points, hence the minus sign. Source 0 means no dealer, and cause 0
    // is the one ZorblinKilled books without reward.
    unit->ApplyDamage({0, -10000.0f, 0});
  }
}

void DataController::KillAllZorblins() { DamageAll(mZorblins); }
void DataController::DestroyAllTraps() { DamageAll(mTraps); }
void DataController::DestroyAllWalls() { DamageAll(mWalls); }

// Ignores null and units already listed, so DamageAll strikes each unit once.
void DataController::AddUnit(std::vector<LiveUnit*>& list, LiveUnit* unit) {
  if (unit && std::find(list.begin(), list.end(), unit) == list.end()) list.push_back(unit);
}

// Keeps the order of the remaining units and does nothing if the unit is not listed.
void DataController::RemoveUnit(std::vector<LiveUnit*>& list, LiveUnit* unit) {
  list.erase(std::remove(list.begin(), list.end(), unit), list.end());
}

}  // namespace DREV
