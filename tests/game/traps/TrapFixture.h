#pragma once
// The arena with traps: traps made from their archetypes on free tiles, stand-in Zorblins (a
// cog with a body and a component under the Zorblin's CompID that records the blows, effects
// and state changes it is given), turns stepped until something happens.
#include <functional>
#include <string>
#include <vector>

#include "../GameTestSupport.h"
#include "../WorldFixture.h"
#include "DREV/call/EnumArgument.h"
#include "DREV/cog/Archetype.h"
#include "DREV/cog/BoundComponentMethod.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "game/core/DamageInfo.h"
#include "game/core/DataController.h"
#include "game/traps/TrapData.h"
#include "physics/PhysicsComp.h"

namespace gametest {

// What the traps do to a Zorblin, recorded.
class StandInZorblin : public DREV::Component {
 public:
  std::string GetTypeName() const override { return "BaseZorblin"; }
  int GetCompID() const override { return DREV::COMP_BASEZORBLIN; }
  void Serialize(DREV::Stream& s) override { DREV::Component::Serialize(s); }
  void Damage(DREV::DamageInfo d) {
    blows.push_back(d);
    hp += d.Amount;
  }
  void ChangeEffect(DREV::EnumArg effect, float duration) {
    effects.push_back(effect.value);
    lastDuration = duration;
  }
  void ChangeState(DREV::EnumArg state) { states.push_back(state.value); }
  float Taken() const {
    float t = 0;
    for (const auto& b : blows) t -= b.Amount;
    return t;
  }
  std::vector<DREV::DamageInfo> blows;
  std::vector<int> effects;
  std::vector<int> states;
  float lastDuration = 0;
  float hp = 10;
};

class StandInZorblinFactory : public DREV::TypedComponentFactory<StandInZorblin> {
 public:
  void RegisterFunctions(DREV::Archetype& a) override {
    using DREV::BindComponentMethod;
    a.AddFunction("Damage", BindComponentMethod(DREV::COMP_BASEZORBLIN, &StandInZorblin::Damage));
    a.AddFunction("ChangeEffect", BindComponentMethod(DREV::COMP_BASEZORBLIN, &StandInZorblin::ChangeEffect));
    a.AddFunction("ChangeState", BindComponentMethod(DREV::COMP_BASEZORBLIN, &StandInZorblin::ChangeState));
  }
  static StandInZorblinFactory& Instance() {
    static StandInZorblinFactory f;
    return f;
  }
};

class TrapFixture : public ArenaFixture {
 protected:
  void SetUp() override {
    ArenaFixture::SetUp();
    auto* c = new DREV::CogComposer;
    c->SetName("StandInZorblin");
    c->AddComponent(DREV::COMP_POSITIONAL, &DREV::PositionalFactory::Instance());
    c->AddComponent(DREV::COMP_PHYSICSCOMP, DREV::CogManager::Instance().FindFactory(DREV::COMP_PHYSICSCOMP));
    c->AddComponent(DREV::COMP_BASEZORBLIN, &StandInZorblinFactory::Instance());
    DREV::CogManager::Instance().RegisterArchetype("StandInZorblin", c);
    // One that also meets the ground, for what the pit does to the ground under it.
    auto* f = new DREV::CogComposer;
    f->SetName("StandInFaller");
    f->AddComponent(DREV::COMP_POSITIONAL, &DREV::PositionalFactory::Instance());
    f->AddComponent(DREV::COMP_PHYSICSCOMP, DREV::CogManager::Instance().FindFactory(DREV::COMP_PHYSICSCOMP));
    f->AddComponent(DREV::COMP_COLLISIONCOMP, DREV::CogManager::Instance().FindFactory(DREV::COMP_COLLISIONCOMP));
    f->AddComponent(DREV::COMP_BASEZORBLIN, &StandInZorblinFactory::Instance());
    DREV::CogManager::Instance().RegisterArchetype("StandInFaller", f);
    RestoreArchetypes();
  }

  // Other tests of the process register their own "tower", "wall", "Pit", ... and a composition
  // loaded later keeps a name already taken: the shipped archetypes are put back.
  static void RestoreArchetypes();

  // The centre of tile (x, z) on the ground.
  DREV::Vector3 TileCentre(int x, int z);
  // A trap of the archetype on the tiles about (x, z); fails the test when none is made.
  DREV::TrapData* MakeTrap(const std::string& archetype, int x, int z);
  // A stand-in Zorblin resting at the point, held in place (no gravity) unless told otherwise.
  DREV::Cog* MakeZorblin(const DREV::Vector3& at, bool floating = true, const char* archetype = "StandInZorblin");
  // Console lines "Popup: <text>" among the last shown.
  static int Popups(const std::string& text);
  static StandInZorblin* Stand(DREV::Cog* cog);
  static DREV::Positional* Pos(DREV::Cog* cog);
  // Steps turns until done answers true, at most n; whether it did.
  bool StepUntil(const std::function<bool()>& done, int n);
  bool Alive(uint32_t id) const;
};

}  // namespace gametest
