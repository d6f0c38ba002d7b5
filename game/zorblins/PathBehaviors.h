#pragma once
// How Zorblins choose their tiles: the base tile step (look one tile ahead, walk, climb,
// attack, special or go round), the variants by path key, and the obstacle approach of state 8.
#include "game/core/Behaviors.h"
#include "game/zorblins/BaseZorblin.h"

namespace DREV {

class BasePathBehavior : public ZorblinPathBehavior {
 public:
  void Evaluate(BaseZorblin& z, int x, int zt, int& result) override;
  void ChooseGoal(BaseZorblin&, int&) override {}
  void Expand(BaseZorblin& z, int x, int zt, int& result) override;
  void Step(BaseZorblin& z) override;

 protected:
  // The base evaluation, for the variants that build on it.
  void BaseEvaluate(BaseZorblin& z, TilePair t, int& result);
};

// Key 1: stands still.
class StandStillPath : public BasePathBehavior {
 public:
  void Step(BaseZorblin& z) override;
};

// Key 2: digs under what stands in its way.
class DrillerPath : public BasePathBehavior {
 public:
  void Evaluate(BaseZorblin& z, int x, int zt, int& result) override;
  void Step(BaseZorblin& z) override;
};

class PsychicPath : public BasePathBehavior {
 public:
  void Evaluate(BaseZorblin& z, int x, int zt, int& result) override;
};

class BomberPath : public BasePathBehavior {
 public:
  void Evaluate(BaseZorblin& z, int x, int zt, int& result) override;
};

// Key 6: recruits followers and gives its neighbours the aura.
class SquadPath : public BasePathBehavior {
 public:
  void ChooseGoal(BaseZorblin& z, int& result) override;
  void Step(BaseZorblin& z) override;
};

class NinjaPath : public BasePathBehavior {
 public:
  void Evaluate(BaseZorblin& z, int x, int zt, int& result) override;
};

// Key 8: seeks the nearest tall object or the tower.
class MinerPath : public BasePathBehavior {
 public:
  void ChooseGoal(BaseZorblin& z, int& result) override;
};

class SpikerPath : public BasePathBehavior {
 public:
  void Evaluate(BaseZorblin& z, int x, int zt, int& result) override;
};

class StackerPath : public BasePathBehavior {
 public:
  void Evaluate(BaseZorblin& z, int x, int zt, int& result) override;
};

// Keys 11 (Dumb: wanders and attacks its neighbours) and 12 (Blind: wanders).
class WanderPath : public BasePathBehavior {
 public:
  explicit WanderPath(bool attacks) : mAttacks(attacks) {}
  void Step(BaseZorblin& z) override;

 private:
  bool mAttacks;
};

// State 8 of every kind: follows the obstacle's edge until the way to the tower is free.
void ApproachTowerStep(BaseZorblin& z);
// The shared first step while held or airborne: the climb push, the squad left or released.
void HeldOrAirborneStep(BaseZorblin& z);
// Changes state keeping TargetTile (a change out of state 0 would reset it).
void ChangeStateKeepingTarget(BaseZorblin& z, int state);
// Counts the Zorblin on its current tile when it stands on the ground.
void SyncTileCount(BaseZorblin& z);

// The one instance of each key, in registration order.
void RegisterPathInstances(class BehaviorRegistry& registry);

}  // namespace DREV
