/*
 * Runs a Zorblin from attachment to removal. Each Update finds its tile, ages its status effect
 * and hit flash, deals with death, and then hands movement to the path behaviour and the rest to
 * the kind behaviour. Damage and collisions arrive in between and mostly just change points or
 * state: a lethal hit is acted on by the next Update, and the destructor reports the kill. A
 * dropping Zorblin becomes airborne on contact, and an airborne one returns to deciding once it
 * lies still and has been turned upright.
 */
#include "game/zorblins/BaseZorblin.h"

#include <cmath>

#include "DREV/base/Files.h"
#include "DREV/call/EnumArgument.h"
#include "DREV/cog/Archetype.h"
#include "DREV/cog/BoundComponentMethod.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "DREV/stream/Serialization.h"
#include "game/core/BehaviorRegistry.h"
#include "game/core/Behaviors.h"
#include "game/tiles/TileMap.h"
#include "game/zorblins/FollowerComp.h"
#include "game/zorblins/PathHelpers.h"
#include "game/zorblins/PhraseBank.h"
#include "game/zorblins/Squads.h"
#include "game/zorblins/ZorblinBehaviors.h"
#include "game/zorblins/ZorblinWorld.h"
#include "graphics/model/SkinModel.h"
#include "graphics/particles/Emitter.h"
#include "graphics/particles/ParticleComp.h"
#include "physics/CollisionData.h"
#include "physics/PhysicsComp.h"

namespace DREV {

namespace {

const Color kFlashColor{1, 0.25f, 0.25f, 1};
constexpr float kFallDamageSpeed = 100.0f;
constexpr float kKnockSpeed = 25.0f;
constexpr float kKnockDamage = 5.0f;

// Effects without a following cog, such as metallic, give null. That must not reach
// CreateFollowingCog, whose std::string parameter cannot be built from a null pointer.
const char* EffectCogFile(int effect) {
  switch (effect) {
    case kEffectDumb: return "Data/DumbCog.xml";
    case kEffectBlind: return "Data/BlindCog.xml";
    case kEffectOnFire: return "Data/OnFireCog.xml";
    case kEffectPoisoned: return "Data/PoisonedCog.xml";
    case kEffectAura: return "Data/AuraCog.xml";
    default: return nullptr;
  }
}

}  // namespace

BaseZorblinFactory& BaseZorblinFactory::Instance() {
  static BaseZorblinFactory f;
  return f;
}

void BaseZorblinFactory::RegisterFunctions(Archetype& a) {
  a.AddUpdateFunction(BindComponentMethod(COMP_BASEZORBLIN, &BaseZorblin::Update));
  a.AddFunction("Damage", BindComponentMethod(COMP_BASEZORBLIN, &BaseZorblin::Damage));
  a.AddFunction("CollideObj", BindComponentMethod(COMP_BASEZORBLIN, &BaseZorblin::CollideObj));
  a.AddFunction("CollideMap", BindComponentMethod(COMP_BASEZORBLIN, &BaseZorblin::CollideMap));
  a.AddFunction("Hop", BindComponentMethod(COMP_BASEZORBLIN, &BaseZorblin::Hop));
  a.AddFunction("ChangeState", BindComponentMethod(COMP_BASEZORBLIN, &BaseZorblin::ChangeState));
  a.AddFunction("ChangeStateScript", BindComponentMethod(COMP_BASEZORBLIN, &BaseZorblin::ChangeStateScript));
  a.AddFunction("ChangeEffect", BindComponentMethod(COMP_BASEZORBLIN, &BaseZorblin::ChangeEffect));
  a.AddFunction("TurnOffAI", BindComponentMethod(COMP_BASEZORBLIN, &BaseZorblin::TurnOffAI));
  a.AddFunction("TurnOnAI", BindComponentMethod(COMP_BASEZORBLIN, &BaseZorblin::TurnOnAI));
  a.AddFunction("ExitIntroAction", BindComponentMethod(COMP_BASEZORBLIN, &BaseZorblin::ExitIntroAction));
}

BaseZorblin* ZorblinOf(const Cog* cog) {
  return cog ? static_cast<BaseZorblin*>(cog->GetComponent(COMP_BASEZORBLIN)) : nullptr;
}

BaseZorblin::BaseZorblin() {
  if (DataController* dc = DataController::Current()) {
    dc->AddUnit(dc->Zorblins(), this);
    // Remembered so that the destructor takes out only a unit that was really added.
    mInList = true;
  }
}

BaseZorblin::~BaseZorblin() {
  if (CurrentSquad) {
    if (IsLeader()) {
      // The followers are scattered while the squad still exists; the steps after this take the
      // squad itself apart.
      ScatterFollowers(*CurrentSquad);
      if (SquadList* list = SquadList::Current()) {
        RemoveSquad(*list, *this);
      } else {
        DissolveSquad(*CurrentSquad);
      }
    } else {
      RemoveMember(*CurrentSquad, *this);
    }
    CurrentSquad = nullptr;
  }
  TileMap* map = TileMap::Current();
  // A stacker in its special state has its tile's height put back to 0 as it goes. Only a height
  // of exactly 1 is reset, so other heights stay.
  if (ZorID == kZorStacker && map && State == kZorSpecial) {
    if (Tile* t = map->GetTile(CurrentTile.first, CurrentTile.second); t && t->height == 1) t->height = 0;
  }
  UncountTile();
  PermanentStatusEffect = false;
  // Passing true leaves model, mass and path alone and mainly removes the effect's cog.
  RemoveEffect(true);
  // Only a Zorblin that was counted in through ZorblinBorn is counted out, as killed or as having
  // left, with the epoch it was given at birth.
  if (mBorn) {
    if (DataController* dc = DataController::Current()) {
      if (mKilled) {
        const float worth = std::trunc(CreditWorth);
        // A negative float must not be cast to an unsigned type, hence the test: 12.9 credits give
        // 12 points, and -3 gives 0.
        const uint32_t points = worth > 0 ? uint32_t(worth) : 0;
        dc->ZorblinKilled(ZorID, points, KillingBlow.Cause, Epoch);
      } else {
        dc->ZorblinLeft(Epoch);
      }
    }
  }
  if (mInList) {
    if (DataController* dc = DataController::Current()) dc->RemoveUnit(dc->Zorblins(), this);
  }
  // Cog IDs start at 1, so any positive ID may be the parachute.
  if (ParachuteID > 0) CogManager::Instance().DestroyCog(uint32_t(ParachuteID));
  ParachuteID = -1;
}

void BaseZorblin::Serialize(Stream& s) {
  Component::Serialize(s);
  SerializeLeaf(s, "ZorID", ZorID);
  SerializeLeaf(s, "CurHP", CurHP);
  SerializeLeaf(s, "MaxHP", MaxHP);
  SerializeLeaf(s, "MoveHeight", MoveHeight);
  SerializeLeaf(s, "MoveSpeed", MoveSpeed);
  SerializeLeaf(s, "AttackStrength", AttackStrength);
  SerializeLeaf(s, "AttackSpeed", AttackSpeed);
  SerializeLeaf(s, "AttackDistance", AttackDistance);
  SerializeLeaf(s, "CreditWorth", CreditWorth);
  SerializeLeaf(s, "RotationResetRate", RotationResetRate);
  SerializeLeaf(s, "PermanentStatusEffect", PermanentStatusEffect);
  SerializeLeaf(s, "AvoidWall", AvoidWall);
  SerializeLeaf(s, "AvoidTrap", AvoidTrap);
}

std::string BaseZorblin::GetLevelObjName() const {
  // Every kind's archetype is a cog file of the one Zorblin composition, registered under the
  // kind's name; the standing Basic has its own.
  if (ZorID == kZorBasicStill) return "BasicStand";
  const std::string name = KindName();
  // Without a kind name the archetype's name stands in; with no owner either, the result is empty.
  return name.empty() && mOwner ? mOwner->GetArchetypeName() : name;
}

std::string BaseZorblin::KindName() const {
  DataController* dc = DataController::Current();
  return dc ? dc->GetKindName(ZorID) : std::string();
}

// A Zorblin without a squad is neither leader nor follower.
bool BaseZorblin::IsLeader() const { return CurrentSquad && CurrentSquad->Leader == this; }
bool BaseZorblin::IsFollower() const { return CurrentSquad && CurrentSquad->Leader != this; }

void BaseZorblin::OnAttach() {
  if (!mOwner) return;
  CachedModel = static_cast<SkinModel*>(mOwner->GetComponent(COMP_SKINMODEL));
  CachedPhysics = static_cast<PhysicsComp*>(mOwner->GetComponent(COMP_PHYSICSCOMP));
  if (!mPositional || !CachedPhysics) {
    // Nothing can move it: the Zorblin cannot play, so it goes before it is counted.
    zorworld::ReportOnce("Zorblin archetype \"" + mOwner->GetArchetypeName() +
                         "\" lacks a Positional or PhysicsComp; its Zorblins are removed");
    mOwner->Destroy();
    return;
  }
  // Update does nothing until this is set, so a Zorblin turned away above never reaches its
  // missing components.
  mAttached = true;
  {
    const bool permanent = PermanentStatusEffect;
    // ChangeEffect returns at once while the permanent flag is set, so the flag is lifted for this
    // call and then put back.
    PermanentStatusEffect = false;
    ChangeEffect(EffectState(CurrentEffect), 0);
    PermanentStatusEffect = permanent;
  }
  KindBehavior = BehaviorRegistry::Instance().GetKindBehavior(ZorID);
  if (!KindBehavior) zorworld::ReportOnce("No Zorblin behaviour registered (not even kind 0's)");
  // Spawn comes before the state test below, so a kind that sets dropping here keeps that state
  // and is not sent to deciding.
  if (KindBehavior) KindBehavior->Spawn(*this);
  PathBehavior = BehaviorRegistry::Instance().GetPathBehavior(ZorID);
  if (!PathBehavior) zorworld::ReportOnce("No Zorblin path behaviour registered (not even key 0's)");
  if (State != kZorDropping) {
    SetState(kZorDeciding);
    RetargetTower(*this);
  }
  if (DataController* dc = DataController::Current()) {
    Epoch = dc->ZorblinBorn();
    mBorn = true;
  }
  if (TileMap* map = TileMap::Current()) {
    CurrentTile = map->WorldToTile(mPositional->Position, true, true);
  } else {
    // With no map, -1, -1 stands for no tile.
    CurrentTile = {-1, -1};
  }
  TargetTile = CurrentTile;
  LastTile = CurrentTile;
  SayForSituation(*this, kSayArrive);
}

void BaseZorblin::SetState(int state) {
  StateTime = zorworld::Now();
  // The behaviour is told before State changes, so it can still read the old state beside the new
  // one. StateTime is already restarted by then, even when the state stays the same.
  if (KindBehavior) KindBehavior->OnStateChange(*this, state);
  State = state;
}

void BaseZorblin::ChangeState(ZorblinState state) { SetState(int(state)); }
void BaseZorblin::ChangeStateScript(int state) { SetState(state); }

void BaseZorblin::SetPathKey(int key) {
  PathBehavior = BehaviorRegistry::Instance().GetPathBehavior(key);
  // A dropping Zorblin gets its new path behaviour but keeps its state, so the change does not cut
  // the drop short.
  if (State != kZorDropping) {
    SetState(kZorDeciding);
    RetargetTower(*this);
  }
}

// Only the path behaviour is swapped; the kind behaviour goes on being updated.
void BaseZorblin::TurnOffAI() { SetPathKey(kPathStandStill); }
void BaseZorblin::TurnOnAI() { SetPathKey(ZorID); }

void BaseZorblin::Damage(DamageInfo damage) {
  // Amount is signed: 3 points with an amount of -5 leave -2, which is lethal. Nothing is
  // destroyed here, so callers can go on using the Zorblin after the call.
  CurHP += damage.Amount;
  if (CurHP <= 0) {
    KillingBlow = damage;
    mKilled = true;
    return;
  }
  if (!CachedModel) return;
  // Saved only when no flash is running; a second hit during a flash would otherwise store the
  // flash tint as the model's own colour.
  if (!Flashing) SavedColor = CachedModel->ModelColor;
  CachedModel->ModelColor = kFlashColor;
  Flashing = true;
  FlashStartTime = zorworld::Now();
}

void BaseZorblin::FlashFade() {
  if (!Flashing) return;
  // The fade takes half a second. After 0.25 s t is 0.5, so a saved green of 1 shows as 0.5 * 1 +
  // 0.5 * 0.25 = 0.625.
  float t = 2.0f * (zorworld::Now() - FlashStartTime);
  if (t > 1.0f) {
    Flashing = false;
    // Clamping makes the last write exactly the saved colour.
    t = 1.0f;
  }
  if (!CachedModel) return;
  Color& c = CachedModel->ModelColor;
  c.r = t * SavedColor.r + (1 - t) * kFlashColor.r;
  c.g = t * SavedColor.g + (1 - t) * kFlashColor.g;
  c.b = t * SavedColor.b + (1 - t) * kFlashColor.b;
  c.a = t * SavedColor.a + (1 - t) * kFlashColor.a;
}

// For a kind named Basic the suffix "Dumb" gives Materials\BasicDumbMat.xml, and an empty suffix
// gives the plain Materials\BasicMat.xml that RemoveEffect goes back to.
void BaseZorblin::ApplyKindMaterial(const std::string& suffix) {
  SetModelMaterial("Materials\\" + KindName() + suffix + "Mat" + ".xml");
}

void BaseZorblin::SetModelMaterial(const std::string& file) {
  if (!CachedModel) return;
  // A missing material would stop the load: the model keeps the one it has.
  if (!FileExists(file)) {
    zorworld::ReportOnce("Zorblin material missing: " + file);
    return;
  }
  CachedModel->SetMaterial(file);
}

// Returns the new cog's ID, or -1 when none was made. The caller must destroy the cog later. A cog
// without a FollowerComp is still returned but is not told whom to follow.
int32_t BaseZorblin::CreateFollowingCog(const std::string& file) {
  if (!mOwner) return -1;
  Cog* cog = CogManager::Instance().Create(file);
  if (!cog) return -1;
  if (auto* follower = static_cast<FollowerComp*>(cog->GetComponent(COMP_FOLLOWERCOMP))) {
    follower->followedObjID = mOwner->GetID();
  }
  return int32_t(cog->GetID());
}

void BaseZorblin::ChangeEffect(EffectState effectArg, float duration) {
  const int effect = int(effectArg);
  if (PermanentStatusEffect) return;
  const float now = zorworld::Now();
  // Repeating the running effect only restarts its clock; going on would apply the multipliers
  // below a second time.
  if (effect == CurrentEffect) {
    EffectStartTime = now;
    EffectDuration = duration;
    return;
  }
  // The old effect is undone while CurrentEffect still names it, so this must come before the
  // assignment below.
  RemoveEffect(false);
  EffectDuration = duration;
  EffectStartTime = now;
  CurrentEffect = effect;
  switch (effect) {
    case kEffectDumb:
      ApplyKindMaterial("Dumb");
      EffectCogID = CreateFollowingCog(EffectCogFile(effect));
      SetPathKey(kPathDumb);
      break;
    case kEffectBlind:
      ApplyKindMaterial("Blind");
      EffectCogID = CreateFollowingCog(EffectCogFile(effect));
      // Each change of a number here has its inverse in RemoveEffect: speed 8 becomes 4 and is
      // doubled back to 8. Change both places together.
      MoveSpeed *= 0.5f;
      SetPathKey(kPathBlind);
      break;
    case kEffectMetallic:
      SetModelMaterial("Materials\\Metallic.xml");
      ReactsToCollision = false;
      if (CachedPhysics) CachedPhysics->SetMass(CachedPhysics->GetMass() * 5.0f);
      break;
    case kEffectOnFire: EffectCogID = CreateFollowingCog(EffectCogFile(effect)); break;
    case kEffectPoisoned:
      EffectCogID = CreateFollowingCog(EffectCogFile(effect));
      MoveSpeed *= 0.33333334f;
      ApplyKindMaterial("Dumb");
      break;
    case kEffectAura:
      EffectCogID = CreateFollowingCog(EffectCogFile(effect));
      AttackStrength *= 2.0f;
      MaxHP *= 2.0f;
      // Current and maximum points double together, so the share of health stays: 20 of 30 becomes
      // 40 of 60. Losing 10 then leaves 30 of 60, which halves to 15 of 30 when the aura ends.
      CurHP *= 2.0f;
      break;
    default: break;
  }
  SayForSituation(*this, kSayEffect);
}

// Undoes the running effect but leaves CurrentEffect as it is. The caller must set a new value
// straight after, since a second call would reverse the multipliers twice.
void BaseZorblin::RemoveEffect(bool destroying) {
  auto dropCog = [this] {
    // Cog IDs start at 1, so the test lets through real IDs and stops the -1 that marks none.
    if (EffectCogID > 0) CogManager::Instance().DestroyCog(uint32_t(EffectCogID));
    EffectCogID = -1;
  };
  // While the cog goes its model and body may already be gone; only the effect cog matters.
  switch (CurrentEffect) {
    case kEffectDumb:
    case kEffectBlind:
      if (!destroying) {
        ApplyKindMaterial("");
        SetPathKey(ZorID);
      }
      dropCog();
      // Dumb shares this case but never slowed the Zorblin, so only blind gets its speed back.
      if (CurrentEffect == kEffectBlind) MoveSpeed *= 2.0f;
      break;
    case kEffectMetallic:
      ReactsToCollision = true;
      if (!destroying) {
        ApplyKindMaterial("");
        // A factor of 0.2 cancels the fivefold mass given by ChangeEffect.
        if (CachedPhysics) CachedPhysics->SetMass(CachedPhysics->GetMass() * 0.2f);
      }
      break;
    case kEffectOnFire: dropCog(); break;
    case kEffectPoisoned:
      dropCog();
      if (!destroying) ApplyKindMaterial("");
      MoveSpeed *= 3.0f;
      break;
    case kEffectAura:
      dropCog();
      AttackStrength *= 0.5f;
      MaxHP *= 0.5f;
      CurHP *= 0.5f;
      break;
    default: break;
  }
}

void BaseZorblin::CatchFire(float duration) {
  // A Zorblin already on fire keeps its running clock, whereas ChangeEffect would restart it.
  if (PermanentStatusEffect || CurrentEffect == kEffectOnFire) return;
  RemoveEffect(false);
  EffectStartTime = zorworld::Now();
  EffectDuration = duration;
  CurrentEffect = kEffectOnFire;
  EffectCogID = CreateFollowingCog(EffectCogFile(kEffectOnFire));
  SayForSituation(*this, kSayEffect);
}

void BaseZorblin::TakeAura(float duration) {
  if (PermanentStatusEffect) return;
  // A renewed aura only restarts its time, so strength and points are not doubled again.
  if (CurrentEffect == kEffectAura) {
    EffectStartTime = zorworld::Now();
    EffectDuration = duration;
    return;
  }
  RemoveEffect(false);
  EffectStartTime = zorworld::Now();
  EffectDuration = duration;
  CurrentEffect = kEffectAura;
  EffectCogID = CreateFollowingCog(EffectCogFile(kEffectAura));
  // These doublings match the aura case of ChangeEffect, and RemoveEffect halves them for both, so
  // all three must agree.
  AttackStrength *= 2.0f;
  MaxHP *= 2.0f;
  CurHP *= 2.0f;
  SayForSituation(*this, kSayEffect);
}

void BaseZorblin::EffectTick() {
  if (CurrentEffect == kEffectNone) return;
  const float now = zorworld::Now();
  // The comparison is strict: an effect of 2 seconds ends on the first turn that finds more than 2
  // seconds gone, and that turn does no burn damage.
  if (now - EffectStartTime > EffectDuration) {
    // A permanent effect outlives its duration.
    if (PermanentStatusEffect) return;
    RemoveEffect(false);
    EffectStartTime = now;
    EffectDuration = 0;
    CurrentEffect = kEffectNone;
    SayForSituation(*this, kSayEffect);
    return;
  }
  if (CurrentEffect == kEffectOnFire || CurrentEffect == kEffectPoisoned) {
    // Scaled by the step of the turn, so the loss per second does not depend on the frame rate. It
    // goes through Damage, so burning keeps the flash going and can be the killing blow.
    Damage({0, -kEffectBurnRate * zorworld::FrameStep(), kDamageStatusEffect});
  }
}

void BaseZorblin::Update() {
  if (!mAttached || zorworld::Paused()) return;
  TileMap* map = TileMap::Current();
  if (map) CurrentTile = map->WorldToTile(mPositional->Position, true, true);
  // Effects run before the death test, so a lethal burn is acted on in the same turn.
  EffectTick();
  FlashFade();
  if (CurHP <= 0) {
    // Keeps Die and Destroy to a single run if Update is called again while the cog is on its way
    // out.
    if (!mDying) {
      mDying = true;
      if (KindBehavior) KindBehavior->Die(*this);
      mOwner->Destroy();
    }
    return;
  }
  // While airborne the path behaviour still steps but the kind behaviour is not updated, even on
  // the turn that rights the Zorblin.
  if (State == kZorAirborne) {
    RightingCheck();
    if (PathBehavior) PathBehavior->Step(*this);
    return;
  }
  Righting = false;
  // A dropping Zorblin follows no path; its kind behaviour alone runs.
  if (State != kZorDropping && PathBehavior) PathBehavior->Step(*this);
  if (KindBehavior) KindBehavior->Update(*this);
}

void BaseZorblin::Hop(float height) { ZorblinJump(*this, {0, 0, 0}, 0, height, 0); }

float BaseZorblin::Speed() const { return mPositional ? mPositional->Velocity.Length() : 0.0f; }

void BaseZorblin::CollideMap(CollisionData record) {
  // Noted even for a Zorblin that does not react, since RightingCheck needs a recent ground
  // contact.
  LastGroundTime = zorworld::Now();
  if (!ReactsToCollision) return;
  // The driller stays in its dropping state when it meets the map.
  if (State == kZorDropping && ZorID != kZorDriller) SetState(kZorAirborne);
  const float speed = Speed();
  // The damage equals the speed: hitting at 120 costs 120 points, while exactly 100 costs nothing.
  if (speed > kFallDamageSpeed) Damage({0, -speed, kDamagePhysics});
  KnockCheck(record);
}

void BaseZorblin::CollideObj(uint32_t otherID, CollisionData record) {
  if (!ReactsToCollision) return;
  Cog* otherCog = CogManager::Instance().AccessCog(otherID);
  if (!otherCog) return;  // a collision with nothing left to touch
  BaseZorblin* other = ZorblinOf(otherCog);
  if (other) {
    SayForSituation(*this, kSayBump);
    if (CurrentEffect == kEffectOnFire && other->CurrentEffect != kEffectOnFire && !other->PermanentStatusEffect) {
      // The other one burns for this one's full duration, not for the time it has left.
      other->CatchFire(EffectDuration);
    }
    // Two Zorblins that collide while both are dropping go on dropping.
    if (State == kZorDropping && other->State != kZorDropping) SetState(kZorAirborne);
  } else {
    if (State == kZorDropping) SetState(kZorAirborne);
    const float speed = Speed();
    if (speed > kFallDamageSpeed) Damage({0, -speed, kDamagePhysics});
  }
  // A normal within about 18 degrees of straight up, together with a low speed, counts as resting
  // on top of the other object.
  if (record.normal.y > 0.95f && Speed() < 10.0f) {
    if (other && other->ZorID == kZorStacker) {
      if (State == kZorAirborne) {
        // Coming to rest on a stacker skips the righting turn and goes straight back to deciding.
        SetState(kZorDeciding);
        KnockCheck(record);
        return;
      }
    } else if (otherCog->GetComponent(COMP_TILECOMP) && mPositional) {
      // Resting on an object: the sideways slide stops, the fall goes on.
      mPositional->Velocity.x = 0;
      mPositional->Velocity.z = 0;
      LastGroundTime = zorworld::Now();
    }
  }
  KnockCheck(record);
}

void BaseZorblin::KnockCheck(const CollisionData& record) {
  if (!mPositional || !mOwner) return;
  Vector3 v = mPositional->Velocity;
  const float s = v.Length();
  // Leaving at low speed also keeps the division below away from zero.
  if (s <= kKnockSpeed || State != kZorAirborne) return;
  const Vector3 d = v * (1.0f / s);
  const float along = d.x * record.normal.x + d.y * record.normal.y + d.z * record.normal.z;
  // Skips glancing contacts, under about 14 degrees from the surface. The absolute value makes the
  // sign of the normal irrelevant.
  if (std::fabs(along) <= 0.25f) return;
  // The kamikaze takes no harm from a knock but still gets the sound and the stars.
  if (ZorID != kZorKamikaze) Damage({0, -kKnockDamage, kDamagePhysics});
  if (CurHP <= 0) return;
  zorworld::PlaySound(mOwner, "Hit");
  if (Cog* stars = CogManager::Instance().CreateAt("Stars", record.contact)) {
    if (auto* particles = static_cast<ParticleComp*>(stars->GetComponent(COMP_PARTICLECOMP))) {
      if (Emitter* e = particles->GetEmitter(0)) e->EmitDirection = record.normal;
    }
  }
}

void BaseZorblin::RightingCheck() {
  if (!CachedPhysics || !mPositional) return;
  const bool still = Speed() <= 0.75f;
  const bool unpushed = CachedPhysics->GetForce().Length() <= 75.0f;
  const bool grounded = zorworld::Now() - LastGroundTime <= kGroundContactSeconds;
  // All three conditions must hold on every turn of the righting; one failure drops the turn in
  // progress, and the next attempt starts afresh from the orientation it then has.
  if (!(still && unpushed && grounded)) {
    Righting = false;
    return;
  }
  CachedPhysics->DisableRotation = true;
  if (RightingTurn()) {
    SetState(kZorDeciding);
    Righting = false;
  }
}

bool BaseZorblin::RightingTurn() {
  const float now = zorworld::Now();
  Quat& q = mPositional->Orientation;
  // The first call fixes the start and the goal, which is the same heading made level. Later calls
  // blend between these two fixed ends, not from the orientation reached so far.
  if (!Righting) {
    RightingStartTime = now;
    RightingFrom = q;
    Vector3 heading = Quat::GetDirection(q);
    heading.y = 0;
    // Facing straight up or down leaves no level heading to normalise, so +Z is used.
    if (heading.Length() < 1e-6f) heading = {0, 0, 1};
    heading.Normalize();
    RightingTo = Quat::FromDirection(heading);
    Righting = true;
  }
  // RotationResetRate acts as the seconds a full turn takes: at 0.5, t is 0.5 after a quarter of a
  // second. The floor prevents division by zero.
  const float rate = RotationResetRate > 1e-6f ? RotationResetRate : 1e-6f;
  const float t = (now - RightingStartTime) / rate;
  auto agreement = [&](const Vector3& axis) {
    Vector3 a = Quat::RotateVector(RightingTo, axis);
    Vector3 b = Quat::RotateVector(q, axis);
    a.Normalize();
    b.Normalize();
    return a.x * b.x + a.y * b.y + a.z * b.z;
  };
  const float facing = agreement(ForwardAxis);
  const float upright = agreement({0, 1, 0});
  // The agreements are cosines, so 0.95 allows about 18 degrees. Both axes are tested because a
  // Zorblin rolled on its side can still face the right way.
  if (t >= 1.0f || (facing > 0.95f && upright > 0.95f)) {
    // Ends exactly on the goal rather than on the near match that was accepted.
    q = Quat::Slerp(RightingFrom, RightingTo, 1.0f);
    return true;
  }
  q = Quat::Slerp(RightingFrom, RightingTo, t);
  return false;
}

void BaseZorblin::CountOnTile(TilePair tile) {
  // The old tile is released first, so a Zorblin counts on one tile at most; if the new tile does
  // not exist it counts on none.
  UncountTile();
  TileMap* map = TileMap::Current();
  if (!map) return;
  Tile* t = map->GetTile(tile.first, tile.second);
  if (!t) return;
  ++t->zorblinCount;
  // The map is kept with the tile, because the current map may be another one by the time the
  // count is taken back.
  mCountMap = map;
  mCountedTile = tile;
  mCounted = true;
}

void BaseZorblin::UncountTile() {
  // Makes repeated calls harmless, as when the destructor follows an earlier release.
  if (!mCounted) return;
  mCounted = false;
  // The remembered map may be gone by now, so it is checked before it is used.
  if (!TileMap::IsLive(mCountMap)) return;
  if (Tile* t = mCountMap->GetTile(mCountedTile.first, mCountedTile.second); t && t->zorblinCount > 0) {
    --t->zorblinCount;
  }
}

}  // namespace DREV
