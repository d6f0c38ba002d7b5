/*
 * Overrides parts of the base Zorblin behaviour for nine kinds and hands one shared instance of
 * each to the registry. The classes hold no data of their own; progress lives in the Zorblin, so
 * one instance can serve many. StateTime marks when the present state or stage began, SubStep is
 * the stage of an action spread over several turns, and KindTimer means something different to the
 * Driller and the Bomber. Special and Attack are written to be called turn after turn, doing one
 * stage per call. The OnStateChange overrides read State as the state being left and their
 * argument as the one being entered, so State must still hold the old value when they run.
 */
#include "game/zorblins/ZorblinKinds.h"

#include <cmath>
#include <string>
#include <vector>

#include "DREV/cog/Cog.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "DREV/math/Random.h"
#include "game/core/BehaviorRegistry.h"
#include "game/core/DataController.h"
#include "game/core/Steering.h"
#include "game/core/TrapCursor.h"
#include "game/tiles/TileComp.h"
#include "game/tiles/TileMap.h"
#include "game/zorblins/BaseZorblin.h"
#include "game/zorblins/PathHelpers.h"
#include "game/zorblins/PhraseBank.h"
#include "game/zorblins/Squads.h"
#include "game/zorblins/ZorblinBehaviors.h"
#include "game/zorblins/ZorblinWorld.h"
#include "graphics/model/SkinModel.h"
#include "physics/CollisionComp.h"
#include "physics/PhysicsComp.h"

namespace DREV {

namespace {

// Used twice by the Driller: for sinking into the ground and again for coming back up.
constexpr float kDigSeconds = 1.5f;
constexpr float kTunnelDepth = 20.0f;
constexpr float kSurfaceLift = 0.5f;
// Shared by the Psychic and the Ninja: the time in the hand before EscapeHand acts.
constexpr float kEscapeSeconds = 2.0f;
constexpr float kEscapeJump = 10.0f;
// Height above the terrain at the new spot, so the escaped Zorblin has some way to fall.
constexpr float kEscapeLift = 4.0f;
constexpr float kPsychicSpecialSeconds = 2.5f;
constexpr float kPsychicRadius = 1.1f;
constexpr float kBomberBlastSeconds = 3.0f;
// Fuse seconds burnt per real second in the hand: a fuse with 50 left runs out in 10.
constexpr float kBomberHeldRate = 5.0f;
constexpr float kNinjaBackSeconds = 2.0f;
constexpr float kStackerDropHeight = 100.0f;
constexpr float kStackerDrift = 5.0f;
// Tries at an escape spot that lands on the map on a passable tile.
constexpr int kEscapeTries = 8;

// Falls back to 10 when there is no DataController. Callers multiply it by the Zorblin's
// MoveSpeed, so a MoveSpeed of 0.5 on a base of 10 gives 5.
float BaseSpeed() {
  DataController* dc = DataController::Current();
  return dc ? dc->GetBaseSpeed() : 10.0f;
}

// Gives 0 for a Zorblin without an owner.
uint32_t IdOf(const BaseZorblin& z) { return z.Owner() ? z.Owner()->GetID() : 0; }

// Damage with the Zorblin as its own source. The amount is signed: callers pass a negative
// multiple of CurHP, so -2 x CurHP at 40 health is -80.
void KillSelf(BaseZorblin& z, float amount) {
  zorworld::DamageCog(z.Owner(), int32_t(IdOf(z)), amount, kDamageSuicide);
}

void StopMoving(BaseZorblin& z) {
  if (Positional* p = z.GetPositional()) p->Velocity = {0, 0, 0};
}

// Makes the cog at the Zorblin's place and turns it the same way. Returns null when the Zorblin
// has no Positional or the cog could not be made, so callers that use the result must test it.
Cog* EffectAt(const char* name, const BaseZorblin& z) {
  Positional* p = z.GetPositional();
  Cog* cog = p ? CogManager::Instance().CreateAt(name, p->Position) : nullptr;
  if (Positional* cp = zorworld::PositionalOf(cog); cp && p) cp->Orientation = p->Orientation;
  return cog;
}

// An explosion cog made at the Zorblin and started.
void ExplosionAt(const char* name, const BaseZorblin& z) {
  Positional* p = z.GetPositional();
  Cog* cog = CogManager::Instance().Allocate(name);
  if (!cog) {
    zorworld::ReportOnce(std::string("Zorblin explosion \"") + name + "\" cannot be made");
    return;
  }
  // The position is set before Init, so whatever Init starts already finds the cog at the Zorblin
  // rather than where Allocate left it.
  if (Positional* cp = zorworld::PositionalOf(cog); cp && p) cp->Position = p->Position;
  cog->Init();
}

// Changes the height alone; x and z stay. Without terrain the Zorblin stays where it is.
void SeatOnTerrain(BaseZorblin& z, float lift) {
  Positional* p = z.GetPositional();
  if (!p || !zorworld::HasTerrain()) return;
  p->SetPosition(p->Position.x, zorworld::TerrainHeight(p->Position.x, p->Position.z) + lift, p->Position.z);
}

// The held state alone does not prove this: a Zorblin can be in kZorHeld after the hand has let
// go, as the Spiker is right after its own release.
bool HeldByHand(const BaseZorblin& z) {
  TrapCursor* hand = HandOnCursor();
  return hand && hand->IsHolding(IdOf(z));
}

// The Psychic's and Ninja's escape from the hand, 10 units to a side onto a passable tile.
void EscapeHand(BaseZorblin& z, const char* effect) {
  // Does nothing until the Zorblin has been held for kEscapeSeconds, so Update can call it every
  // turn.
  if (z.State != kZorHeld || zorworld::Now() - z.StateTime < kEscapeSeconds) return;
  if (!zorworld::Named("Cursor")) return;
  // The hand must let go before the Zorblin is moved, or it would still be holding something that
  // is now 10 units away.
  if (HeldByHand(z)) HandOnCursor()->Release(false);
  EffectAt(effect, z);
  StopMoving(z);
  Positional* p = z.GetPositional();
  if (!p || !zorworld::HasTerrain()) return;
  TileMap* map = TileMap::Current();
  // Each try picks a new angle on a circle of radius kEscapeJump; angle 0 is straight along +z. If
  // all tries fail the Zorblin stays where it was, already released, and as long as its state is
  // still held the next turn tries again.
  for (int i = 0; i < kEscapeTries; ++i) {
    const float angle = RandFloat(0.0f, 6.2831855f);
    const float x = p->Position.x + kEscapeJump * std::sin(angle), zz = p->Position.z + kEscapeJump * std::cos(angle);
    if (map) {
      const TilePair t = map->WorldToTile({x, 0, zz}, true, true);
      const Tile* tile = map->GetTile(t.first, t.second);
      // The tile is checked for null as well as for being on the map, because passable is read
      // from it. Without a TileMap the first angle is taken unchecked.
      if (!map->IsOnMap({x, 0, zz}) || !tile || !tile->passable) continue;
    }
    p->SetPosition(x, zorworld::TerrainHeight(x, zz) + kEscapeLift, zz);
    EffectAt(effect, z);
    // Free, it falls; still "held" it would break free again every turn.
    if (z.State == kZorHeld) z.SetState(kZorAirborne);
    return;
  }
}

// Kind 1: stands where it lands.
class StillBehavior : public BaseZorblinBehavior {
 public:
  void OnStateChange(BaseZorblin& z, int n) override {
    // The base handling goes first so that the animation chosen below replaces whatever it may
    // have started.
    BaseZorblinBehavior::OnStateChange(z, n);
    SetZorblinAnimationActive(z, true);
    if (n == kZorHeld) {
      SayForSituation(z, kSayGrabbed);
      PlayZorblinAnimation(z, "Struggle", true);
    } else if (n == kZorAirborne) {
      PlayZorblinAnimation(z, "Walk", true);
    } else {
      // Covers every state but held and airborne, walking and attacking included, so this kind is
      // shown standing in all of them.
      SayForSituation(z, kSayDeciding);
      PlayZorblinAnimation(z, "Stand", true);
    }
  }
};

// Kind 2: comes up out of the ground and digs under what stands in its way.
class DrillerBehavior : public BaseZorblinBehavior {
 public:
  void Spawn(BaseZorblin& z) override {
    SeatOnTerrain(z, kSurfaceLift);
    SetZorblinAnimationActive(z, true);
    // Played once, not looped: IsNearGround waits for this animation to end before it reports the
    // ground as reached.
    PlayZorblinAnimation(z, "Special2", false);
    if (z.CachedModel) z.CachedModel->Animation.AnimationRate = 1.0f;
    EffectAt("Dust", z);
    zorworld::PlaySound(z.Owner(), "Special2");
    FaceTowerOrRandom(z);
  }
  // Here this means "has finished digging out" and has nothing to do with height. Outside the
  // dropping state the answer is no.
  bool IsNearGround(BaseZorblin& z) override {
    if (z.State != kZorDropping) return false;
    // Without a model or its animation there is nothing to wait for.
    SkinModel* m = z.CachedModel;
    return !m || m->Animation.GetPlaying().empty() || !m->Animation.AnimationActive;
  }
  void OnStateChange(BaseZorblin& z, int n) override {
    // While the Driller is still digging itself out, a change to airborne is ignored altogether:
    // neither the timer reset nor the base handling runs.
    if (n == kZorAirborne && z.State == kZorDropping) return;
    // For this kind KindTimer is a flag: nonzero means the sound or dust of the present stage is
    // still due, 0 means it has been played. The reset arms it for the new state.
    z.KindTimer = 1.0f;
    if (z.State == kZorAttacking) zorworld::Call(z.Owner(), "StopSound", std::string("Attack"));
    BaseZorblinBehavior::OnStateChange(z, n);
  }
  void Attack(BaseZorblin& z) override {
    BaseZorblinBehavior::Attack(z);
    // The base attack may have changed the state, so it is tested again here. With KindTimer
    // cleared below, the sound starts once per attack although this runs every turn.
    if (z.State == kZorAttacking && z.KindTimer != 0 && z.SubStep == 1) {
      zorworld::PlaySound(z.Owner(), "Attack");
      z.KindTimer = 0;
    }
  }
  void Land(BaseZorblin&) override {}
  // Digs down, travels under the obstacle toward the tower and comes up on a free tile. Stage 1
  // sinks, stage 2 travels, stage 3 surfaces and returns to walking. Without a tower there is
  // nowhere to dig to, so it goes back to deciding.
  void Special(BaseZorblin& z) override {
    TileMap* map = TileMap::Current();
    Positional* p = z.GetPositional();
    if (!map || !p) return;
    TilePair tower;
    if (!TowerTile(tower)) {
      z.SetState(kZorDeciding);
      return;
    }
    z.TargetTile = tower;
    // Read once before the switch; stage 3 relies on stage 2 having restarted StateTime.
    const float inState = zorworld::Now() - z.StateTime;
    auto* collision = static_cast<CollisionComp*>(z.Owner()->GetComponent(COMP_COLLISIONCOMP));
    switch (z.SubStep) {
      case 0: z.SubStep = 1; break;
      case 1:
        PlayZorblinAnimation(z, "Special1", false);
        z.Undermined = false;
        StopMoving(z);
        z.LastTile = z.CurrentTile;
        if (z.KindTimer != 0) {
          EffectAt("Dust", z);
          zorworld::PlaySound(z.Owner(), "Special1");
          z.KindTimer = 0;
        }
        if (inState > kDigSeconds) {
          // Gravity and both kinds of collision go off before the drop below the terrain. Left on,
          // the height map and the objects overhead would act on the buried Zorblin. Stage 2 turns
          // all three back on when it surfaces.
          if (z.CachedPhysics) {
            z.CachedPhysics->UseGravity = false;
            z.CachedPhysics->SetForce(0, 0, 0);
          }
          if (collision) {
            collision->UseHeightmapCollision = false;
            collision->UseObjectCollision = false;
          }
          z.DetourTile = z.CurrentTile;
          z.SubStep = 2;
          p->SetPosition(p->Position.x, zorworld::TerrainHeight(p->Position.x, p->Position.z) - kTunnelDepth,
                         p->Position.z);
          // Any nonzero value arms the flag again, so stage 3 plays its own sound and dust.
          z.KindTimer = -1.0f;
        }
        break;
      case 2: {
        const Tile* here = TileAt(z.CurrentTile);
        const bool occupied = OccupantOf(z.CurrentTile) != nullptr;
        const bool passable = here && here->passable;
        // Undermined records that the Driller has passed beneath something, and stays set until
        // the next dig. On a free, an occupied and then a free tile it stays under on the first,
        // sets the flag on the second and surfaces on the third.
        if (occupied || !passable) z.Undermined = true;
        // With the tower on the next tile it must come up now, in this same turn, since going on
        // would take it under the tower.
        if (!occupied && IsTowerCog(OccupantCog(TileAhead(z, 1.0f)))) z.Undermined = true;
        if (!occupied && passable && z.Undermined) {
          z.SubStep = 3;
          z.TargetTile = tower;
          const Vector3 c = TileCentre(z.CurrentTile);
          if (z.CachedPhysics) z.CachedPhysics->UseGravity = true;
          if (collision) {
            collision->UseHeightmapCollision = true;
            collision->UseObjectCollision = true;
          }
          // Restarts the clock for stage 3. Otherwise the time spent digging and travelling would
          // already exceed kDigSeconds and the surfacing would end at once.
          z.StateTime = zorworld::Now();
          p->SetPosition(c.x, zorworld::TerrainHeight(c.x, c.z), c.z);
        } else if (map->WorldToTile(TileCentre(z.TargetTile), true, true) == z.CurrentTile) {
          KillSelf(z, -10.0f * z.CurHP);
        } else {
          MoveToward(z.Owner(), TileCentre(z.TargetTile), BaseSpeed() * z.MoveSpeed, zorworld::FrameStep());
        }
        break;
      }
      case 3:
        PlayZorblinAnimation(z, "Special2", false);
        if (z.KindTimer != 0) {
          zorworld::PlaySound(z.Owner(), "Special2");
          EffectAt("Dust", z);
          z.KindTimer = 0;
        }
        StopMoving(z);
        if (inState > kDigSeconds) {
          // Drops the tower tile set at the top of this method, so walking begins from the tile it
          // stands on.
          z.TargetTile = z.CurrentTile;
          z.KindTimer = -1.0f;
          z.SetState(kZorWalking);
        }
        break;
      default: break;
    }
  }
};

// Kind 3: runs at what stands in its way and blows itself up.
class KamikazeBehavior : public BaseZorblinBehavior {
 public:
  void Spawn(BaseZorblin& z) override {
    z.SetState(kZorDeciding);
    zorworld::PlaySound(z.Owner(), "Special");
    FaceTowerOrRandom(z);
  }
  void Land(BaseZorblin& z) override { zorworld::PlaySound(z.Owner(), "Special"); }
  void OnStateChange(BaseZorblin& z, int n) override {
    BaseZorblinBehavior::OnStateChange(z, n);
    if (n == kZorAttacking && TileMap::Current()) PlayZorblinAnimation(z, "Special", false);
  }
  void Attack(BaseZorblin& z) override {
    Positional* p = z.GetPositional();
    if (!TileMap::Current() || !p) return;
    // A negative HitTime means not worked out yet. The blast comes halfway through the animation:
    // 1 second for a 2 second one, and 0.5 when there is no model or the length is 0.
    if (z.HitTime < 0) {
      const float length = z.CachedModel ? z.CachedModel->Animation.GetAnimationLength("Special") : 0.0f;
      z.HitTime = 0.5f * (length > 0 ? length : 1.0f);
    }
    // Gives up when the target has got out of reach or its tile is now empty, so it does not blow
    // up over nothing.
    if (TileDistance2(z.CurrentTile, z.TargetTile) > 2 || !OccupantOf(z.TargetTile)) {
      z.SetState(kZorDeciding);
      return;
    }
    const Vector3 d = TileCentre(z.TargetTile) - p->Position;
    const float len = d.Length();
    if (d.x * d.x + d.z * d.z > 1e-8f) p->Orientation = Quat::FromDirection(d);
    if (z.SubStep == 1) {
      // Dividing by len makes the speed independent of distance: with len 4 and a speed of 10, d
      // is scaled by 2.5. Within 1 unit it stops, which also keeps len from being near 0 in the
      // division.
      p->Velocity = len <= 1.0f ? Vector3{0, 0, 0} : d * (BaseSpeed() * z.MoveSpeed / len);
      if (zorworld::Now() - z.StateTime > z.HitTime) z.SubStep = 2;
    } else if (z.SubStep == 2) {
      StopMoving(z);
      // Moves on before the damage, so a further turn in this state cannot deal it twice; stage 3
      // does nothing.
      z.SubStep = 3;
      KillSelf(z, -2.0f * z.CurHP);
    }
  }
  void Die(BaseZorblin& z) override {
    ExplosionAt("KamikazeExplosion", z);
    BaseZorblinBehavior::Die(z);
  }
};

// Kind 4: moves what stands in its way with its mind, and slips out of the hand.
class PsychicBehavior : public BaseZorblinBehavior {
 public:
  void Spawn(BaseZorblin& z) override {
    SeatOnTerrain(z, kSurfaceLift);
    SetZorblinAnimationActive(z, true);
    PlayZorblinAnimation(z, "Stand", true);
    if (z.CachedModel) z.CachedModel->Animation.AnimationRate = 1.0f;
    EffectAt("PsychicSphere", z);
    if (Positional* p = z.GetPositional()) p->SetRadius(kPsychicRadius);
    FaceTowerOrRandom(z);
  }
  void Land(BaseZorblin&) override {}
  void Update(BaseZorblin& z) override {
    // Past the escape time but with no cursor cog, the whole turn is skipped, base update
    // included.
    if (z.State == kZorHeld && zorworld::Now() - z.StateTime >= kEscapeSeconds && !zorworld::Named("Cursor")) return;
    EscapeHand(z, "PsychicSphere");
    BaseZorblinBehavior::Update(z);
  }
  // Waits in place facing the obstacle, then moves it to a random free area nearby. If the target
  // tile is empty by then, it goes back to deciding.
  void Special(BaseZorblin& z) override {
    TileComp* object = OccupantOf(z.TargetTile);
    Positional* p = z.GetPositional();
    if (!object || !p) {
      z.SetState(kZorDeciding);
      return;
    }
    const Vector3 d = TileCentre(z.TargetTile) - p->Position;
    if (d.x * d.x + d.z * d.z > 1e-8f) p->Orientation = Quat::FromDirection(d);
    switch (z.SubStep) {
      case 0: z.SubStep = 1; break;
      case 1:
        StopMoving(z);
        if (zorworld::Now() - z.StateTime > kPsychicSpecialSeconds) z.SubStep = 2;
        break;
      case 2: {
        StopMoving(z);
        // Set before any early exit, so a missing map still leads to stage 3 and out of this
        // state.
        z.SubStep = 3;
        TileMap* map = TileMap::Current();
        if (!map) break;
        const int w = object->widthSize, dd = object->depthSize;
        const auto [cx, cz] = object->GetCornerTile();
        std::vector<TilePair> candidates;
        // Searches corner tiles up to twice the object's size to each side: a 1 by 1 object gives
        // 5 x 5 = 25 places to test, a 2 by 1 object 9 x 5 = 45.
        for (int i = -2 * w; i <= 2 * w; ++i) {
          for (int j = -2 * dd; j <= 2 * dd; ++j) {
            if (map->IsAreaFree(cx + i, cz + j, w, dd)) candidates.push_back({cx + i, cz + j});
          }
        }
        if (candidates.empty()) {
          // With nowhere to put the object, it falls back to an ordinary attack on it.
          z.SetState(kZorAttacking);
          break;
        }
        const TilePair to = candidates[size_t(RandInt(0, int(candidates.size()) - 1))];
        // The sphere marks the object's old place, so it has to be made before MoveTo.
        if (Positional* op = zorworld::PositionalOf(object->GetOwner())) {
          CogManager::Instance().CreateAt("PsychicSphere", op->Position);
        }
        object->MoveTo(map->TileToWorld(to.first, to.second, w != 0, dd != 0));
        // The random place may include the Psychic's own tile, in which case the object lands on
        // it and kills it. One hit is enough, hence the break.
        for (const TileCoord& t : object->GetOccupiedTiles()) {
          if (t == z.CurrentTile) {
            KillSelf(z, -2.0f * z.CurHP);
            break;
          }
        }
        zorworld::PlaySound(z.Owner(), "Special");
        break;
      }
      case 3:
        z.SetState(kZorDeciding);
        StopMoving(z);
        break;
      default: break;
    }
  }
};

// Kind 5: a walking bomb on a fuse, counting down in its bubble.
class BomberBehavior : public BaseZorblinBehavior {
 public:
  void Spawn(BaseZorblin& z) override {
    // A negative KindTimer means no fuse was set; it then gets 20 to 90 seconds. A value set
    // beforehand is kept.
    if (z.KindTimer < 0) z.KindTimer = 20.0f + 70.0f * RandFloat(0.0f, 1.0f);
    BaseZorblinBehavior::Spawn(z);
  }
  void Update(BaseZorblin& z) override {
    const float old = z.KindTimer;
    const float rate = z.State == kZorHeld ? kBomberHeldRate : 1.0f;
    const float now = old - zorworld::FrameStep() * rate;
    z.KindTimer = now;
    int passed = -1;
    // A fuse that stops exactly on a mark has passed it at the next step: with both ends open
    // a mark could be skipped, and the last one is the blast.
    for (int t = 50; t >= 0; t -= 10) {
      if (now < float(t) && float(t) <= old) passed = t;
    }
    if (passed >= 0) {
      if (PhraseBank* bank = PhraseBank::Current()) {
        bank->ReplaceBubble(std::to_string(passed / 10), IdOf(z), kBomberBubbleFile);
      }
      if (passed == 0) {
        // In the hand or in the air it goes off at once; otherwise it enters the special state,
        // which waits kBomberBlastSeconds first.
        if (z.State == kZorHeld || z.State == kZorAirborne) {
          KillSelf(z, -z.CurHP);
        } else {
          z.SetState(kZorSpecial);
        }
      }
    }
    BaseZorblinBehavior::Update(z);
  }
  // Attacking uses the same countdown, so the Bomber also blows up at an obstacle, whatever is
  // left on its fuse.
  void Attack(BaseZorblin& z) override { Special(z); }
  void Special(BaseZorblin& z) override {
    switch (z.SubStep) {
      case 0:
        z.HitTime = kBomberBlastSeconds;
        z.SubStep = 1;
        break;
      case 1:
        if (zorworld::Now() - z.StateTime > kBomberBlastSeconds) {
          SetZorblinAnimationActive(z, false);
          z.SubStep = 2;
        }
        break;
      case 2:
        KillSelf(z, -z.CurHP);
        z.SubStep = 3;
        break;
      case 3:
        // Reached if the Zorblin is still taking turns after the damage: the animation paused in
        // stage 1 must run again before it goes on.
        SetZorblinAnimationActive(z, true);
        z.SetState(kZorAirborne);
        break;
      default: break;
    }
  }
  void OnStateChange(BaseZorblin& z, int n) override {
    BaseZorblinBehavior::OnStateChange(z, n);
    if (n == kZorAttacking) {
      // Set after the base handling so that Attack, which runs Special, begins at stage 0 whatever
      // the base left there.
      z.SubStep = 0;
      PlayZorblinAnimation(z, "Special", false);
    }
  }
  void Celebrate(BaseZorblin&) override {}
  void Die(BaseZorblin& z) override {
    ExplosionAt("BomberExplosion", z);
    // No camera, no shake.
    if (Cog* camera = zorworld::Named("Camera")) zorworld::Call(camera, "CameraShake", 0.2f, 500.0f, 1.0f);
    BaseZorblinBehavior::Die(z);
  }
};

// Kind 6: leads a squad and lends its neighbours the aura.
class SquadBehavior : public BaseZorblinBehavior {
 public:
  void Spawn(BaseZorblin& z) override {
    // The squad is made before the base spawn runs. Without a SquadList the Zorblin spawns with no
    // squad.
    if (SquadList* list = SquadList::Current()) CreateSquad(*list, z);
    BaseZorblinBehavior::Spawn(z);
  }
  void Update(BaseZorblin& z) override {
    BaseZorblinBehavior::Update(z);
    // Tested after the base update, so a state entered this turn releases the followers in the
    // same turn. IsLeader must come before CurrentSquad is dereferenced.
    if ((z.State == kZorAttacking || z.State == kZorCelebrating || z.State == kZorHeld) && z.IsLeader()) {
      ReleaseFollowers(*z.CurrentSquad);
    }
  }
};

// Kind 7: leaps over what stands in its way and vanishes from the hand.
class NinjaBehavior : public BaseZorblinBehavior {
 public:
  void Spawn(BaseZorblin& z) override {
    SeatOnTerrain(z, kSurfaceLift);
    SetZorblinAnimationActive(z, true);
    PlayZorblinAnimation(z, "Stand", true);
    if (z.CachedModel) z.CachedModel->Animation.AnimationRate = 1.0f;
    if (Cog* smoke = EffectAt("NinjaSmoke", z)) zorworld::PlaySound(smoke, "Poof");
    FaceTowerOrRandom(z);
  }
  void Land(BaseZorblin&) override {}
  void Update(BaseZorblin& z) override {
    // The same wait as the Psychic's: past the escape time with no cursor cog, no update runs.
    if (z.State == kZorHeld && zorworld::Now() - z.StateTime >= kEscapeSeconds && !zorworld::Named("Cursor")) return;
    EscapeHand(z, "NinjaSmoke");
    BaseZorblinBehavior::Update(z);
  }
  // Backs away, then jumps forward over the obstacle.
  void Special(BaseZorblin& z) override {
    Positional* p = z.GetPositional();
    if (!p) return;
    const Vector3 heading = ZorblinHeading(z);
    switch (z.SubStep) {
      case 0:
        StopMoving(z);
        z.SubStep = 1;
        break;
      case 1:
        // Negative, so it moves away from its heading at 2 units a second, about 4 units in
        // kNinjaBackSeconds, to gain a run-up.
        p->Velocity = heading * -2.0f;
        if (zorworld::Now() - z.StateTime > kNinjaBackSeconds) {
          SetZorblinAnimationActive(z, false);
          StopMoving(z);
          z.SubStep = 2;
        }
        break;
      case 2:
        z.Climbing = true;
        // Written before the jump because ZorblinJump itself makes the Zorblin airborne; a later
        // write could overwrite a stage belonging to the new state.
        z.SubStep = 3;
        ZorblinJump(z, heading, 15.0f, 35.0f, 5.0f);
        break;
      case 3:
        SetZorblinAnimationActive(z, true);
        z.SetState(kZorAirborne);
        break;
      default: break;
    }
  }
};

// Kind 9: stops when the hand comes near and stings it when grabbed.
class SpikerBehavior : public BaseZorblinBehavior {
 public:
  // In the hand the base update is replaced entirely. The Spiker leaves the held state when it is
  // near the ground or after 2 seconds, whichever comes first.
  void Update(BaseZorblin& z) override {
    if (z.State != kZorHeld) {
      BaseZorblinBehavior::Update(z);
      return;
    }
    if (IsNearGround(z)) {
      z.SetState(kZorDeciding);
      return;
    }
    StopMoving(z);
    if (zorworld::Now() - z.StateTime > 2.0f) {
      z.SetState(kZorDeciding);
    } else if (HeldByHand(z)) {
      // Passes true where EscapeHand passes false. The state stays held afterwards, so the
      // following turns still come through this branch until one of the two exits above applies.
      HandOnCursor()->Release(true);
    }
  }
};

// Kind 10: drops from high up and stands as a step for the others to climb.
class StackerBehavior : public BaseZorblinBehavior {
 public:
  void Spawn(BaseZorblin& z) override {
    SeatOnTerrain(z, kStackerDropHeight);
    if (Positional* p = z.GetPositional()) p->Velocity = RandUnitVector() * kStackerDrift;
    SetZorblinAnimationActive(z, true);
    PlayZorblinAnimation(z, "Stand", true);
    if (z.CachedModel) z.CachedModel->Animation.AnimationRate = 1.0f;
    // Collisions are ignored during the long fall; Land turns the reaction back on.
    z.ReactsToCollision = false;
    FaceTowerOrRandom(z);
  }
  void Land(BaseZorblin& z) override {
    if (z.CachedPhysics) z.CachedPhysics->SetForce(0, 0, 0);
    StopMoving(z);
    z.ReactsToCollision = true;
    EffectAt("Dust", z);
  }
  // Standing still is the whole action; becoming a step and ceasing to be one happen in
  // OnStateChange.
  void Special(BaseZorblin& z) override { StopMoving(z); }
  void OnStateChange(BaseZorblin& z, int n) override {
    TileMap* map = TileMap::Current();
    auto* collision = z.Owner() ? static_cast<CollisionComp*>(z.Owner()->GetComponent(COMP_COLLISIONCOMP)) : nullptr;
    Positional* p = z.GetPositional();
    // Leaving the special state undoes what entering it did: object collision and bounding type go
    // back, the tile loses the level it gained and the Zorblin is counted on it again. The two
    // halves must stay matched, or the tile keeps a wrong height or count. A change from special
    // to special runs neither.
    if (map && z.State == kZorSpecial && n != kZorSpecial) {
      if (collision) collision->UseObjectCollision = true;
      if (p) p->BoundingType = 0;
      if (Tile* t = TileAt(z.CurrentTile); t && t->height > 0) --t->height;
      z.CountOnTile(z.CurrentTile);
    }
    BaseZorblinBehavior::OnStateChange(z, n);
    // This test follows the base handling and still needs State to be the old state, so the base
    // must not change it.
    if (map && n == kZorSpecial && z.State != kZorSpecial && p) {
      if (collision) collision->UseObjectCollision = false;
      p->BoundingType = 1;
      const Vector3 from = TileCentre(z.CurrentTile), to = TileCentre(z.TargetTile);
      const Vector3 d = to - from;
      // When both tiles are the same, d is zero and gives no direction, so the old facing is kept.
      if (d.x * d.x + d.z * d.z > 0.0001f) p->Orientation = Quat::FromDirection(d);
      // Centred on its tile in x and z, keeping its height, so that the step lines up with the
      // tile whose height is raised below.
      p->SetPosition(from.x, p->Position.y, from.z);
      StopMoving(z);
      PlayZorblinAnimation(z, "Special", false);
      if (Tile* t = TileAt(z.CurrentTile)) ++t->height;
      z.UncountTile();
    }
  }
};

}  // namespace

void RegisterKindInstances(BehaviorRegistry& registry) {
  // Static because the registry is given plain pointers: the instances are built on the first call
  // and last until the program ends.
  static StillBehavior still;
  static DrillerBehavior driller;
  static KamikazeBehavior kamikaze;
  static PsychicBehavior psychic;
  static BomberBehavior bomber;
  static SquadBehavior squad;
  static NinjaBehavior ninja;
  static SpikerBehavior spiker;
  static StackerBehavior stacker;
  auto byKind = [&](int kind) -> ZorblinBehavior* {
    switch (kind) {
      case kZorBasicStill: return &still;
      case kZorDriller: return &driller;
      case kZorKamikaze: return &kamikaze;
      case kZorPsychic: return &psychic;
      case kZorBomber: return &bomber;
      case kZorSquad: return &squad;
      case kZorNinja: return &ninja;
      case kZorSpiker: return &spiker;
      case kZorStacker: return &stacker;
      // Keys without a class of their own share the base instance.
      default: return &BaseBehavior();
    }
  };
  for (int kind : kKindBehaviorKeys) registry.RegisterKind(kind, byKind(kind));
}

}  // namespace DREV
