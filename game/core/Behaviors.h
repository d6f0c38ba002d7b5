#pragma once
// The game's stateless strategy objects: per Zorblin kind, per path key and per trap kind, and
// the control behaviours (free functions of one cog). One instance per class serves every
// Zorblin or trap; everything a behaviour changes lives in the component it is handed.
//
// Each gameplay area fills its own registration function below in its own source file, so the
// areas never edit one shared file: the Zorblins area the kinds and path keys, the traps area
// the trap kinds, the player area the control behaviours and developer commands.
#include <array>

namespace DREV {

class BaseZorblin;
class BehaviorRegistry;
class Cog;
class CogManager;
class TrapData;

// How one Zorblin kind acts out its states. The base behaviour implements every operation;
// kinds replace some. Every operation takes the Zorblin it acts for.
class ZorblinBehavior {
 public:
  virtual ~ZorblinBehavior() = default;
  // The per-turn dispatch on the Zorblin's state, after the path step.
  virtual void Update(BaseZorblin& zorblin) = 0;
  // Once, when its hit points are gone: death effect and phrase.
  virtual void Die(BaseZorblin& zorblin) = 0;
  // State 1: walk to the target tile.
  virtual void Walk(BaseZorblin& zorblin) = 0;
  // State 2: strike the occupant of the target tile.
  virtual void Attack(BaseZorblin& zorblin) = 0;
  // State 5: the kind's special action.
  virtual void Special(BaseZorblin& zorblin) = 0;
  // State 6: jump about when there is no tower.
  virtual void Celebrate(BaseZorblin& zorblin) = 0;
  // State 7: jump onto the tile ahead.
  virtual void Climb(BaseZorblin& zorblin) = 0;
  // State 8: walk round obstacles toward the tower.
  virtual void ApproachTower(BaseZorblin& zorblin) = 0;
  // Whether a dropping Zorblin is close enough to the terrain to land.
  virtual bool IsNearGround(BaseZorblin& zorblin) = 0;
  // End of the drop: parachute away, air drag off.
  virtual void Land(BaseZorblin& zorblin) = 0;
  // Nothing calls it and no kind replaces it.
  virtual void Hook(BaseZorblin&) {}
  // Set-up when the Zorblin is attached: the parachute drop.
  virtual void Spawn(BaseZorblin& zorblin) = 0;
  // Runs before the state takes newState, so the Zorblin still holds the old one.
  virtual void OnStateChange(BaseZorblin& zorblin, int newState) = 0;
};

// Result codes of the path operations; the step changes the Zorblin to the state of the number.
enum PathResult { kPathWalk = 1, kPathAttack = 2, kPathSpecial = 5, kPathApproach = 8 };

// How a Zorblin chooses its next tile, by path key.
class ZorblinPathBehavior {
 public:
  virtual ~ZorblinPathBehavior() = default;
  // Classifies the tile (x, z) into result.
  virtual void Evaluate(BaseZorblin& zorblin, int x, int z, int& result) = 0;
  // May change the result of the tile ahead (the base does nothing).
  virtual void ChooseGoal(BaseZorblin& zorblin, int& result) = 0;
  // Evaluates the two tiles beside the tile (x, z).
  virtual void Expand(BaseZorblin& zorblin, int x, int z, int& result) = 0;
  // The per-turn tile step, whenever the Zorblin is not dropping in.
  virtual void Step(BaseZorblin& zorblin) = 0;
};

// Trap states.
enum TrapState { kTrapRest = 0, kTrapTriggered = 1, kTrapActivating = 2, kTrapFiring = 3, kTrapResetting = 4 };

// How one trap kind works. "Basic" is the base behaviour whole; kinds replace some operations.
class TrapBehavior {
 public:
  virtual ~TrapBehavior() = default;
  // One turn of the trap.
  virtual void Update(TrapData& trap) = 0;
  // Charge full and a Zorblin in the region.
  virtual bool ShouldActivate(TrapData& trap) = 0;
  // Starts activating (state 2).
  virtual void Activate(TrapData& trap) = 0;
  // The timing of states 2, 3 and 4.
  virtual void ActiveUpdate(TrapData& trap) = 0;
  // The trap's effect; ends firing (state 4).
  virtual void Deactivate(TrapData& trap) = 0;
  // The break-up pieces when the trap is destroyed.
  virtual void Destroyed(TrapData& trap) = 0;
  // Once, when the trap is attached.
  virtual void Setup(TrapData& trap) = 0;
  // Recharge and charge display, every turn.
  virtual void IdleUpdate(TrapData& trap) = 0;
  // When the charge reaches 0 (the base does nothing).
  virtual void OutOfCharge(TrapData&) {}
};

// Kind numbers with a behaviour of their own, path keys and trap behaviour names, each in
// registration order. Kind 8 (Miner) and 11 (Random) use kind 0's behaviour.
constexpr std::array<int, 10> kKindBehaviorKeys{1, 0, 10, 3, 7, 9, 4, 2, 6, 5};
constexpr std::array<int, 13> kPathBehaviorKeys{1, 12, 11, 0, 8, 3, 10, 9, 4, 5, 7, 2, 6};
constexpr std::array<const char*, 16> kTrapBehaviorNames{
    "Fan",       "Axe",         "Pit",       "Hammer", "Spring", "Satellite", "Missile",      "PoisonMist",
    "BugZapper", "LaserTurret", "LightBulb", "Flame",  "Vortex", "Basic",     "StatusEffect", "None"};

// A control behaviour: runs once a turn on every cog whose composition lists it, or under a
// mapped name.
using ControlBehavior = void (*)(Cog& cog);
// The control behaviours by mapped name, in registration order.
constexpr std::array<const char*, 17> kControlBehaviorNames{
    "RotateWithMouse",      "MouseFPS",          "WASDMove",       "GameCameraRotate", "GameCameraMove",
    "GameCameraZoom",       "MouseGrabZorblin",  "AttractRegion",  "SmoothMistMotion", "FollowCursor",
    "MouseProjectPosition", "OutputCogPosition", "CursorTileEdit", "Gunify",           "TrapDrop",
    "DisplayQuadTreeNode",  "OutputPlayerStats"};

// Filled by the Zorblins area: one instance per entry of kPathBehaviorKeys, then of
// kKindBehaviorKeys, each entered in table order.
void RegisterPathBehaviors(BehaviorRegistry& registry);
void RegisterKindBehaviors(BehaviorRegistry& registry);
// Filled by the traps area: one instance per entry of kTrapBehaviorNames, in table order.
void RegisterTrapBehaviors(BehaviorRegistry& registry);
// Filled by the player area: the control behaviours of kControlBehaviorNames as mapped
// functions in table order, then the developer commands. Run last by the logic drev.
void RegisterGameControls(CogManager& cogs);

}  // namespace DREV
