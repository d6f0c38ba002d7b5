// Registration: every game CompID makes its own component and binds its named functions, and
// the behaviour registry answers by kind, path key and trap name with its fall-backs.
#include <map>
#include <memory>
#include <set>

#include "DREV/cog/CompID.h"
#include "GameTestSupport.h"
#include "game/core/BehaviorRegistry.h"
#include "game/core/Behaviors.h"

using namespace DREV;
using namespace gametest;

namespace {

class RegistrationTest : public GameFixture {};

TEST_F(RegistrationTest, EveryFactoryMakesItsComponentAndBindsItsFunctions) {
  const std::map<uint32_t, std::set<std::string>> functions = {
      {COMP_TILEMAP, {"SaveLevelFile", "LoadLevelFile", "LoadLevelData"}},
      {COMP_TILECOMP, {"LimitBounding"}},
      {COMP_GAMECAMERA,
       {"SetEnableCamera", "EnableCamera", "LookAtPosition", "RegularMove", "CinemaMove", "EnterCinemaMode",
        "ExitCinemaMode", "CinemaLookAt", "EndCinemaLookAt", "CinemaRotate", "CameraShake", "ZoomToTower"}},
      {COMP_CURSORCOMP, {"AnimationCallback", "SetGrabMode"}},
      {COMP_MENUCOMP,
       {"ChangeAnimation", "NextZorblin", "PreviousZorblin", "ZorblinTextureSelect", "ResetZorblin", "AnimateMenu",
        "UpdateGameOver", "OpenInGameMenuRequest"}},
      {COMP_HUDCOMP,
       {"TrapSelect", "EnterLevel", "HideLevelVictoryWindow", "CreateTrapButtons", "MiniMapMove", "ZoomToTower",
        "OpenInGameButton"}},
      {COMP_BASEZORBLIN,
       {"Damage", "CollideObj", "CollideMap", "Hop", "ChangeState", "ChangeStateScript", "ChangeEffect", "TurnOffAI",
        "TurnOnAI", "ExitIntroAction"}},
      {COMP_SPAWNER, {}},
      {COMP_TIMEDDEATHCOMP, {"ResetDeathTime", "Pause"}},
      {COMP_FOLLOWERCOMP, {"SetFollowedObj"}},
      {COMP_PHRASECOMP, {}},
      {COMP_BASETOWER, {"AnimationCallback", "Damage", "GetTowerLevel", "TakeDamage"}},
      {COMP_WALL, {"Damage"}},
      {COMP_TRAPDATA, {"Damage", "CollideMap", "SetBehavior"}},
      {COMP_REGIONEXPLOSIONDAMAGE, {"ResetStartTime"}},
      {COMP_STATUSREGION, {}},
      {COMP_BOMBCOMP, {"CollideObj", "CollideMap"}},
      {COMP_DAMAGABLE, {"Damage"}},
      {COMP_HOMINGBULLETCOMP, {"SetTarget"}},
  };
  const std::vector<uint32_t> ids = GameFactoryIDs();
  ASSERT_EQ(ids.size(), functions.size());
  for (uint32_t id : ids) {
    ComponentFactory* f = CogManager::Instance().FindFactory(id);
    ASSERT_NE(f, nullptr) << id;
    std::unique_ptr<unsigned char[]> memory(new unsigned char[f->GetSize()]);
    Component* c = f->Construct(memory.get());
    EXPECT_EQ(c->GetCompID(), int(id));
    EXPECT_EQ(c->GetTypeName(), CompTypeNameOf(CompID(id)));
    c->~Component();
    EXPECT_EQ(f->Construct(nullptr), nullptr);
    CogComposer composer;
    composer.SetName("Probe");
    composer.AddComponent(id, f);
    std::set<std::string> bound;
    for (auto& [name, binding] : composer.GetFunctions()) bound.insert(name);
    EXPECT_EQ(bound, functions.at(id)) << id;
  }
}

// The engine registers the game's factories in one fixed order (a later CompID replaces an
// earlier one), built or not; what is built is registered in that order.
TEST_F(RegistrationTest, FactoriesComeInTheGamesOrder) {
  const std::vector<uint32_t> order = {102, 103, 405, 104, 100, 101, 115, 120, 121, 130,
                                       501, 125, 126, 123, 127, 128, 129, 131, 132};
  EXPECT_EQ(GameFactoryOrder(), order);
  std::vector<uint32_t> built = GameFactoryIDs();
  size_t at = 0;
  for (uint32_t id : built) {
    while (at < order.size() && order[at] != id) ++at;
    ASSERT_LT(at, order.size()) << id << " out of order";
  }
}

// Behaviours that do nothing: the registry only keeps and answers them.
struct Kind : ZorblinBehavior {
  void Update(BaseZorblin&) override {}
  void Die(BaseZorblin&) override {}
  void Walk(BaseZorblin&) override {}
  void Attack(BaseZorblin&) override {}
  void Special(BaseZorblin&) override {}
  void Celebrate(BaseZorblin&) override {}
  void Climb(BaseZorblin&) override {}
  void ApproachTower(BaseZorblin&) override {}
  bool IsNearGround(BaseZorblin&) override { return false; }
  void Land(BaseZorblin&) override {}
  void Spawn(BaseZorblin&) override {}
  void OnStateChange(BaseZorblin&, int) override {}
};
struct Path : ZorblinPathBehavior {
  void Evaluate(BaseZorblin&, int, int, int&) override {}
  void ChooseGoal(BaseZorblin&, int&) override {}
  void Expand(BaseZorblin&, int, int, int&) override {}
  void Step(BaseZorblin&) override {}
};
struct Trap : TrapBehavior {
  void Update(TrapData&) override {}
  bool ShouldActivate(TrapData&) override { return false; }
  void Activate(TrapData&) override {}
  void ActiveUpdate(TrapData&) override {}
  void Deactivate(TrapData&) override {}
  void Destroyed(TrapData&) override {}
  void Setup(TrapData&) override {}
  void IdleUpdate(TrapData&) override {}
};

TEST_F(RegistrationTest, LookupsFallBackToKindZeroKeyZeroAndBasic) {
  BehaviorRegistry r;  // a registry of its own, so the game's is left as it is
  static Kind kinds[16];
  static Path paths[16];
  static Trap traps[16];
  // The entries the kinds will bring, registered in the tables' order.
  for (size_t i = 0; i < kKindBehaviorKeys.size(); ++i) r.RegisterKind(kKindBehaviorKeys[i], &kinds[i]);
  for (size_t i = 0; i < kPathBehaviorKeys.size(); ++i) r.RegisterPath(kPathBehaviorKeys[i], &paths[i]);
  for (size_t i = 0; i < kTrapBehaviorNames.size(); ++i) r.RegisterTrap(kTrapBehaviorNames[i], &traps[i]);
  ZorblinBehavior* kind0 = r.GetKindBehavior(0);
  ASSERT_NE(kind0, nullptr);
  EXPECT_EQ(r.GetKindBehavior(8), kind0);   // Miner has no behaviour of its own
  EXPECT_EQ(r.GetKindBehavior(11), kind0);  // nor has Random
  EXPECT_NE(r.GetKindBehavior(1), kind0);
  EXPECT_EQ(r.GetPathBehavior(13), r.GetPathBehavior(0));
  EXPECT_EQ(r.GetPathBehavior(-1), r.GetPathBehavior(0));
  EXPECT_NE(r.GetPathBehavior(12), r.GetPathBehavior(0));
  TrapBehavior* basic = r.GetTrapBehavior("Basic");
  EXPECT_EQ(r.GetTrapBehavior("basic"), basic);
  EXPECT_EQ(r.GetTrapBehavior(""), basic);
  EXPECT_NE(r.GetTrapBehavior("None"), basic);
  // Every name of the tables resolves to an entry of its own.
  std::set<TrapBehavior*> distinct;
  for (const char* name : kTrapBehaviorNames) distinct.insert(r.GetTrapBehavior(name));
  EXPECT_EQ(distinct.size(), kTrapBehaviorNames.size());
  EXPECT_EQ(kNeighbourOffsets[1], std::make_pair(0, 1));
}

}  // namespace
