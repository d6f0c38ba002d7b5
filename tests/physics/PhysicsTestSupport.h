#pragma once
// A physics drev on a test clock with a built quad tree, a flat test terrain, a component that
// records the collision calls its cog receives, and helpers that make bodies.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "DREV/base/Assert.h"
#include "DREV/base/GameClock.h"
#include "DREV/cog/Archetype.h"
#include "DREV/cog/BoundComponentMethod.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogComposer.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Component.h"
#include "DREV/cog/ComponentFactory.h"
#include "DREV/cog/Positional.h"
#include "DREV/cog/QTree.h"
#include "DREV/console/Console.h"
#include "common/TempDir.h"
#include "physics/CollisionComp.h"
#include "physics/PhysicsComp.h"
#include "physics/PhysicsDrev.h"

namespace phystest {

// A number the CompID list leaves unused.
constexpr uint32_t kRecorderID = 15;

// One collision call a cog received.
struct Hit {
  uint32_t cog = 0;     // the receiver
  bool object = false;  // "CollideObj" (else "CollideMap")
  uint32_t other = 0;
  DREV::CollisionData data;
};

inline std::vector<Hit>& Hits() {
  static std::vector<Hit> hits;
  return hits;
}

// Runs after each recorded call, with it; tests set it to act inside the step.
inline std::function<void(const Hit&)>& OnHit() {
  static std::function<void(const Hit&)> hook;
  return hook;
}

class Recorder : public DREV::Component {
 public:
  std::string GetTypeName() const override { return "Recorder"; }
  int GetCompID() const override { return kRecorderID; }
  void CollideMap(DREV::CollisionData d) { Record({mOwner->GetID(), false, 0, d}); }
  void CollideObj(uint32_t other, DREV::CollisionData d) { Record({mOwner->GetID(), true, other, d}); }

 private:
  static void Record(const Hit& h) {
    Hits().push_back(h);
    if (OnHit()) OnHit()(h);
  }
};

class RecorderFactory : public DREV::TypedComponentFactory<Recorder> {
 public:
  void RegisterFunctions(DREV::Archetype& a) override {
    a.AddFunction("CollideMap", DREV::BindComponentMethod(kRecorderID, &Recorder::CollideMap));
    a.AddFunction("CollideObj", DREV::BindComponentMethod(kRecorderID, &Recorder::CollideObj));
  }
  static RecorderFactory& Instance() {
    static RecorderFactory f;
    return f;
  }
};

// Registers a composer of the given components under name (a Positional comes first).
inline void MakeComposer(const std::string& name, std::initializer_list<uint32_t> compIDs) {
  auto* c = new DREV::CogComposer;
  c->SetName(name);
  c->AddComponent(DREV::COMP_POSITIONAL, &DREV::PositionalFactory::Instance());
  for (uint32_t id : compIDs) {
    DREV::ComponentFactory* f =
        id == kRecorderID ? &RecorderFactory::Instance() : DREV::CogManager::Instance().FindFactory(id);
    c->AddComponent(id, f);
  }
  DREV::CogManager::Instance().RegisterArchetype(name, c);
}

// A flat terrain at height h over [0, size]: one upward plane per vertex under the square.
class FlatTerrain : public DREV::TerrainPlanes {
 public:
  explicit FlatTerrain(float h = 0, float size = 1024, float cell = 8) : mHeight(h), mSize(size), mCell(cell) {}
  void GetCollisionPlanes(const DREV::Vector3& c, std::vector<DREV::WorldPlane>& out, float r) const override {
    int last = int(mSize / mCell) - 2;
    auto cellOf = [&](float v) { return std::max(0, std::min(last, int(std::floor(v / mCell)))); };
    for (int i = cellOf(c.x - r); i <= cellOf(c.x + r); ++i) {
      for (int j = cellOf(c.z - r); j <= cellOf(c.z + r); ++j) out.push_back({0, 1, 0, -mHeight});
    }
    ++calls;
  }
  mutable int calls = 0;

 private:
  float mHeight, mSize, mCell;
};

inline void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// The shipped settings file.
inline std::string ShippedSettings() { return std::string(DREV_SOURCE_DIR) + "/data/Config/Physics.xml"; }

// Physics on a quad tree of the game's world, stepped by hand.
class PhysicsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    DREV::CogManager::Instance().DestroyAll();
    Hits().clear();
    OnHit() = nullptr;
    tree = std::make_unique<DREV::QTree>();
    tree->SetDepth(5);
    tree->BuildTree(1024);
    drev = std::make_unique<DREV::PhysicsDrev>();
    DREV::CogManager::Instance().RegisterFactory(DREV::COMP_POSITIONAL, &DREV::PositionalFactory::Instance());
    drev->RegisterTypes();
    drev->SetGameClock(&clock);
    drev->SetSettingsFile(ShippedSettings());
    drev->Init();
    clock.mDeltaSeconds = 1.0 / 60.0;
  }
  void TearDown() override {
    OnHit() = nullptr;
    DREV::CogManager::Instance().DestroyAll();
    drev.reset();
    tree.reset();
  }

  // A cog of the archetype at p with a sphere of radius r, filed in the tree.
  DREV::Cog* Body(const std::string& archetype, DREV::Vector3 p, float r = 1, DREV::Vector3 v = {}) {
    DREV::Cog* cog = DREV::CogManager::Instance().CreateAt(archetype, p);
    if (!cog) return nullptr;
    DREV::Positional* pos = PosOf(cog);
    pos->SetRadius(r);
    pos->Velocity = v;
    pos->UpdateTree();
    return cog;
  }
  static DREV::Positional* PosOf(DREV::Cog* cog) {
    return static_cast<DREV::Positional*>(cog->GetComponent(DREV::COMP_POSITIONAL));
  }
  static DREV::PhysicsComp* PhysOf(DREV::Cog* cog) {
    return static_cast<DREV::PhysicsComp*>(cog->GetComponent(DREV::COMP_PHYSICSCOMP));
  }
  static DREV::CollisionComp* CollOf(DREV::Cog* cog) {
    return static_cast<DREV::CollisionComp*>(cog->GetComponent(DREV::COMP_COLLISIONCOMP));
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) drev->Step();
  }

  DREV::GameClock clock;
  std::unique_ptr<DREV::QTree> tree;
  std::unique_ptr<DREV::PhysicsDrev> drev;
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
    DREV::SetAssertHandler([this](const std::string&, const std::string&, const std::string& m) {
      reports.push_back(m);
      return false;
    });
  }
  ~AssertSpy() { DREV::SetAssertHandler(nullptr); }
  std::vector<std::string> reports;
};

}  // namespace phystest
