#pragma once
// Fixtures of the game tests: a clean cog manager with the game's factories, stand-ins for the
// Zorblin, trap, wall and doodad components that the level save reads, a ground with a slope,
// and spies on the log and the assertion report.
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DREV/base/Assert.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogComposer.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Component.h"
#include "DREV/cog/ComponentFactory.h"
#include "DREV/cog/Positional.h"
#include "DREV/console/Console.h"
#include "DREV/stream/Serialization.h"
#include "game/Registration.h"
#include "game/core/Ground.h"
#include "game/core/LevelObject.h"
#include "game/tiles/TileComp.h"
#include "game/tiles/TileMap.h"

namespace gametest {

// A game component that only names itself for the level save.
template <int ID>
class NamedUnit : public DREV::Component, public DREV::LevelObject {
 public:
  std::string GetTypeName() const override { return "NamedUnit"; }
  int GetCompID() const override { return ID; }
  std::string GetLevelObjName() const override { return Name; }
  void Serialize(DREV::Stream& s) override {
    DREV::Component::Serialize(s);
    DREV::SerializeLeaf(s, "Name", Name);
  }
  std::string Name;
};

template <int ID>
class NamedUnitFactory : public DREV::TypedComponentFactory<NamedUnit<ID>> {
 public:
  static NamedUnitFactory& Instance() {
    static NamedUnitFactory f;
    return f;
  }
};

inline DREV::ComponentFactory* FactoryFor(uint32_t id) {
  switch (id) {
    case DREV::COMP_BASEZORBLIN: return &NamedUnitFactory<DREV::COMP_BASEZORBLIN>::Instance();
    case DREV::COMP_TRAPDATA: return &NamedUnitFactory<DREV::COMP_TRAPDATA>::Instance();
    case DREV::COMP_WALL: return &NamedUnitFactory<DREV::COMP_WALL>::Instance();
    case DREV::COMP_DAMAGABLE: return &NamedUnitFactory<DREV::COMP_DAMAGABLE>::Instance();
    default: return DREV::CogManager::Instance().FindFactory(id);
  }
}

// One factory per component class, for the stand-ins of a single test.
template <class T>
DREV::ComponentFactory& TypedComponentFactoryOf() {
  static DREV::TypedComponentFactory<T> f;
  return f;
}

// Registers a composer of a Positional and the given components under name, in a group.
inline void MakeComposer(const std::string& name, std::initializer_list<uint32_t> ids, const std::string& group = "") {
  auto* c = new DREV::CogComposer;
  c->SetName(name);
  c->SetGroupName(group);
  c->AddComponent(DREV::COMP_POSITIONAL, &DREV::PositionalFactory::Instance());
  for (uint32_t id : ids) c->AddComponent(id, FactoryFor(id));
  DREV::CogManager::Instance().RegisterArchetype(name, c);
}

// A plane rising along x: height = slope * x + base, flattened nowhere.
class SlopeGround : public DREV::Ground {
 public:
  explicit SlopeGround(float slope = 0, float base = 0) : mSlope(slope), mBase(base) {}
  float GetHeight(float x, float) const override { return mSlope * x + mBase; }
  float SampleHeight(float x, float) const override { return mSlope * x + mBase; }
  bool FlattenAt(const DREV::Vector3&) override {
    ++flattened;
    return true;
  }
  float GetBaseHeight() const override { return mBase; }
  float GetWorldWidth() const override { return 512; }
  float GetWorldDepth() const override { return 512; }
  int flattened = 0;

 private:
  float mSlope, mBase;
};

// The log entries made since it was constructed (the console keeps the last 20).
class LogSpy {
 public:
  LogSpy() {
    auto lines = DREV::Console::Instance().DisplayLines(DREV::Console::kDisplayLines);
    mAfter = lines.empty() ? 0 : lines.back().id + 1;
  }
  int CountContaining(const std::string& text) const {
    int n = 0;
    for (auto& l : DREV::Console::Instance().DisplayLines(DREV::Console::kDisplayLines)) {
      if (l.id >= mAfter && l.message.find(text) != std::string::npos) ++n;
    }
    return n;
  }

 private:
  uint32_t mAfter = 0;
};

// Records assertion reports instead of ending the process.
struct AssertSpy {
  AssertSpy() {
    DREV::SetAssertHandler([this](const std::string&, const std::string& where, const std::string& m) {
      reports.push_back(m);
      locations.push_back(where);
      return false;
    });
  }
  ~AssertSpy() { DREV::SetAssertHandler(nullptr); }
  std::vector<std::string> reports;
  std::vector<std::string> locations;
};

// A clean cog manager with the game's factories; no ground unless a test sets one.
class GameFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    DREV::CogManager::Instance().DestroyAll();
    DREV::CogManager::Instance().RegisterFactory(DREV::COMP_POSITIONAL, &DREV::PositionalFactory::Instance());
    DREV::RegisterGameFactories(DREV::CogManager::Instance());
    DREV::Ground::SetCurrent(nullptr);
  }
  void TearDown() override {
    DREV::CogManager::Instance().DestroyAll();
    DREV::Ground::SetCurrent(nullptr);
  }
  static DREV::Positional* PosOf(DREV::Cog* cog) {
    return static_cast<DREV::Positional*>(cog->GetComponent(DREV::COMP_POSITIONAL));
  }
  static DREV::TileComp* TilesOf(DREV::Cog* cog) {
    return static_cast<DREV::TileComp*>(cog->GetComponent(DREV::COMP_TILECOMP));
  }
  static DREV::TileMap* MapOf(DREV::Cog* cog) {
    return static_cast<DREV::TileMap*>(cog->GetComponent(DREV::COMP_TILEMAP));
  }
  // Destroys the cog at once, as the end of a turn does.
  static void DestroyNow(DREV::Cog* cog) {
    DREV::CogManager::Instance().DestroyCog(cog->GetID());
    DREV::CogManager::Instance().DestroyQueued();
  }
  // A level cog named "Level" with a map of w x d tiles, attached.
  DREV::Cog* MakeLevel(uint32_t w = 10, uint32_t d = 10, DREV::Vector3 offset = {50, 0, 50}) {
    if (!DREV::CogManager::Instance().FindArchetype("LevelBase")) MakeComposer("LevelBase", {DREV::COMP_TILEMAP});
    DREV::Cog* cog = DREV::CogManager::Instance().Allocate("LevelBase");
    DREV::TileMap* map = MapOf(cog);
    map->width = w;
    map->depth = d;
    map->WorldOffset = offset;
    cog->SetName("Level");
    cog->Init();
    DREV::CogManager::Instance().RegisterName(cog);
    return cog;
  }
  // An object of w x d tiles at p, placed on init.
  DREV::Cog* MakeObject(DREV::Vector3 p, int w, int d, bool passable = true, const std::string& archetype = "Block") {
    if (!DREV::CogManager::Instance().FindArchetype(archetype)) MakeComposer(archetype, {DREV::COMP_TILECOMP});
    DREV::Cog* cog = DREV::CogManager::Instance().Allocate(archetype);
    PosOf(cog)->Position = p;
    TilesOf(cog)->widthSize = w;
    TilesOf(cog)->depthSize = d;
    TilesOf(cog)->IsPassable = passable;
    cog->Init();
    return cog;
  }
};

}  // namespace gametest
