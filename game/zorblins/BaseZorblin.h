#pragma once
// The component that makes a cog a Zorblin: kind, hit points, movement and attack figures, its
// state and status effect, and the two shared strategy objects that drive it (by kind and by
// path key). Traps, explosions, the hand and scripts act on it through its named functions
// ("Damage", "ChangeEffect", "ChangeState", "Hop", ...) or these members directly. It books its
// birth, its kill or its departure with the data controller.
#include <cstdint>
#include <string>
#include <utility>

#include "DREV/cog/CompID.h"
#include "DREV/cog/Component.h"
#include "DREV/cog/ComponentFactory.h"
#include "DREV/math/Color.h"
#include "DREV/math/Quat.h"
#include "game/core/DataController.h"
#include "game/core/GameRecords.h"
#include "game/core/LevelObject.h"

namespace DREV {

class Cog;
class PhysicsComp;
class SkinModel;
class TileMap;
class ZorblinBehavior;
class ZorblinPathBehavior;
struct CollisionData;
struct SquadRecord;

// Zorblin states; named functions take it as an enumeration (signature code 4).
enum ZorblinState : int32_t {
  kZorDeciding = 0,
  kZorWalking = 1,
  kZorAttacking = 2,
  kZorHeld = 3,
  kZorAirborne = 4,
  kZorSpecial = 5,
  kZorCelebrating = 6,
  kZorClimbing = 7,
  kZorApproaching = 8,
  kZorDropping = 9,
};

// Status effects; the same numbers are a phrase's statusEffect.
enum EffectState : int32_t {
  kEffectNone = 0,
  kEffectDumb = 1,
  kEffectBlind = 2,
  kEffectMetallic = 3,
  kEffectOnFire = 4,
  kEffectPoisoned = 5,
  kEffectAura = 6,
};

// Kind numbers (ZorID).
enum ZorblinKind {
  kZorBasic = 0,
  kZorBasicStill = 1,
  kZorDriller = 2,
  kZorKamikaze = 3,
  kZorPsychic = 4,
  kZorBomber = 5,
  kZorSquad = 6,
  kZorNinja = 7,
  kZorMiner = 8,
  kZorSpiker = 9,
  kZorStacker = 10,
  kZorRandom = 11,
};

// Path keys that are not kind numbers.
constexpr int kPathStandStill = 1;
constexpr int kPathDumb = 11;
constexpr int kPathBlind = 12;

using TilePair = std::pair<int, int>;  // tile x, tile z

// Hit points burning and poison take per game second.
constexpr float kEffectBurnRate = 12.0f;
// How long after its last ground contact a Zorblin still counts as on the ground.
constexpr float kGroundContactSeconds = 0.06f;
// The flash colour of a hit, faded back over half a game second.
constexpr float kFlashSeconds = 0.5f;

class BaseZorblin : public Component, public LiveUnit, public LevelObject {
 public:
  BaseZorblin();  // joins the data controller's Zorblin list
  ~BaseZorblin() override;
  BaseZorblin(const BaseZorblin&) = delete;
  BaseZorblin& operator=(const BaseZorblin&) = delete;
  void Serialize(Stream& stream) override;
  void OnAttach() override;
  std::string GetTypeName() const override { return "BaseZorblin"; }
  int GetCompID() const override { return COMP_BASEZORBLIN; }

  // The named functions.
  void Damage(DamageInfo damage);
  void CollideObj(uint32_t otherID, CollisionData record);
  void CollideMap(CollisionData record);
  void Hop(float height);
  void ChangeState(ZorblinState state);
  void ChangeStateScript(int state);
  void ChangeEffect(EffectState effect, float duration);
  void TurnOffAI();
  void TurnOnAI();
  void ExitIntroAction() {}

  // The per-turn life.
  void Update();

  // The state change every part uses: StateTime, the kind's OnStateChange (which still sees
  // the old state), then State.
  void SetState(int state);
  // The path behaviour of the key; unless dropping in, back to deciding and aimed at the tower.
  void SetPathKey(int key);
  // Removes the running effect's changes; destroying leaves materials and path keys alone.
  void RemoveEffect(bool destroying);
  // The material of the effect (0: the kind's own), on the model.
  void ApplyKindMaterial(const std::string& suffix);
  void SetModelMaterial(const std::string& file);
  // Creates the effect cog from the file following this Zorblin; its ID, or -1.
  int32_t CreateFollowingCog(const std::string& file);
  // Catches fire from a burning Zorblin (not for a permanent effect).
  void CatchFire(float duration);
  // Takes the aura for the duration, as the aura step gives it.
  void TakeAura(float duration);
  // The tile count: each Zorblin counts on at most one tile at a time.
  void CountOnTile(TilePair tile);
  void UncountTile();
  bool IsCountedOn(TilePair tile) const { return mCounted && mCountedTile == tile; }
  // Whether a killing blow of damage has brought it to 0 or below.
  bool IsKilled() const { return mKilled; }
  bool IsFollower() const;
  bool IsLeader() const;
  // The kind name of the data controller's list, "" without one.
  std::string KindName() const;
  Cog* Owner() const { return mOwner; }

  // LiveUnit: the rule commands' damage.
  void ApplyDamage(const DamageInfo& damage) override { Damage(damage); }
  // LevelObject: saved under its archetype's name.
  std::string GetLevelObjName() const override;

  // Serialized, in stream order.
  int32_t ZorID = 0;
  float CurHP = 10.0f;
  float MaxHP = 10.0f;
  float MoveHeight = 5.0f;
  float MoveSpeed = 10.0f;
  float AttackStrength = 10.0f;
  float AttackSpeed = 10.0f;
  float AttackDistance = 10.0f;
  float CreditWorth = 5.0f;
  float RotationResetRate = 1.0f;
  bool PermanentStatusEffect = false;
  bool AvoidWall = false;
  bool AvoidTrap = false;

  // Run-time.
  int State = kZorDropping;
  float StateTime = 0;
  int SubStep = 0;
  float HitTime = -0.25f;
  float AttackTime = -1.0f;
  ZorblinBehavior* KindBehavior = nullptr;
  ZorblinPathBehavior* PathBehavior = nullptr;
  TilePair CurrentTile{0, 0};
  TilePair TargetTile{0, 0};
  TilePair LastTile{0, 0};
  TilePair DetourTile{0, 0};
  int32_t ParachuteID = -1;
  int TowerSteps = 0;
  bool TurnRight = true;
  int TowerDistance = 0;
  bool Climbing = false;
  bool HighClimb = false;
  SquadRecord* CurrentSquad = nullptr;
  float FollowerSpeed = 10.0f;
  SkinModel* CachedModel = nullptr;
  PhysicsComp* CachedPhysics = nullptr;
  bool ReactsToCollision = true;
  int CurrentEffect = kEffectNone;
  float EffectDuration = 0;
  float EffectStartTime = 0;
  int32_t EffectCogID = -1;
  DamageInfo KillingBlow;
  float FlashStartTime = 0;
  bool Flashing = false;
  Color SavedColor{1, 1, 1, 1};
  float LastGroundTime = 0;
  bool Righting = false;
  Quat RightingFrom;
  Quat RightingTo;
  float RightingStartTime = -1.0f;
  // Kind-specific: the Driller's sound mark and the Bomber's fuse, the Driller's tunnel flag,
  // the Miner's scan radius.
  float KindTimer = -1.0f;
  bool Undermined = false;
  int ScanRadius = 0;

  // The booking epoch the Zorblin was counted live in.
  DataController::LevelEpoch Epoch = 0;

 private:
  void EffectTick();
  void FlashFade();
  void RightingCheck();
  // The turn upright; true when done.
  bool RightingTurn();
  void KnockCheck(const CollisionData& record);
  float Speed() const;

  bool mAttached = false;
  bool mBorn = false;    // counted live with the data controller
  bool mKilled = false;  // brought to 0 hit points or below by damage
  bool mInList = false;  // in the data controller's Zorblin list
  bool mDying = false;   // its death has played
  bool mCounted = false;
  TilePair mCountedTile{0, 0};
  TileMap* mCountMap = nullptr;
};

// The Zorblin component of a cog, or null.
BaseZorblin* ZorblinOf(const Cog* cog);

class BaseZorblinFactory : public TypedComponentFactory<BaseZorblin> {
 public:
  void RegisterFunctions(Archetype& archetype) override;
  static BaseZorblinFactory& Instance();
};

}  // namespace DREV
