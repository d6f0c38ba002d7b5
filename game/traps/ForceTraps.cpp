// The kinds that move Zorblins and other physical cogs: Fan, Axe, Spring and Vortex.
#include <cmath>

#include "DREV/cog/Cog.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "DREV/math/BoundingBox.h"
#include "DREV/math/Quat.h"
#include "DREV/math/Random.h"
#include "game/tiles/TileComp.h"
#include "game/tiles/TileMap.h"
#include "game/traps/TrapBehaviors.h"
#include "game/traps/TrapSupport.h"
#include "game/traps/ZorblinAccess.h"
#include "graphics/effects/Effect.h"
#include "graphics/model/Model.h"
#include "graphics/particles/ParticleComp.h"
#include "physics/PhysicsComp.h"
#include "physics/RegionComp.h"

namespace DREV {

// Fan.

void FanTrap::Setup(TrapData& trap) {
  BasicTrap::Setup(trap);
  auto* particles = traps::Get<ParticleComp>(&Owner(trap), COMP_PARTICLECOMP);
  if (Emitter* e = particles ? particles->GetEmitter(0) : nullptr) e->EmitDirection = Facing(trap);
}

void FanTrap::Activate(TrapData& trap) {
  traps::PlaySound(Owner(trap), "Activate");
  // Loops, unlike in BasicTrap::Activate: FanTrap::Deactivate sets no new state, so the blowing
  // can last many updates.
  Play(trap, "Activate", true);
  SetColor(trap, {1, 0, 0, 1});
  trap.State = kTrapActivating;
  trap.StateTime = float(traps::Now());
}

// Counts the free tiles ahead of the fan, up to kReach. A tile with any height other than 0 stops
// the wind in front of it: if the third tile is the first such one, the reach is 2, and a wall
// directly ahead gives 0.
int FanTrap::WindReach(TrapData& trap) {
  TileMap* map = TileMap::Current();
  auto* tiles = traps::Get<TileComp>(&Owner(trap), COMP_TILECOMP);
  if (!map || !tiles) return kReach;
  const auto [x0, z0] = tiles->GetCornerTile();
  const int cx = x0 + tiles->widthSize / 2, cz = z0 + tiles->depthSize / 2;
  const Vector3 f = Facing(trap);
  int dx = 0, dz = 0;
  if (std::fabs(f.x) > std::fabs(f.z)) {
    dx = f.x > 0 ? 1 : -1;
  } else {
    dz = f.z > 0 ? 1 : -1;
  }
  for (int k = 1; k <= kReach; ++k) {
    const Tile* t = map->GetTile(cx + k * dx, cz + k * dz);
    if (!t) t = map->GetTile(0, 0);
    if (t && t->height != 0) return k - 1;
  }
  return kReach;
}

void FanTrap::Update(TrapData& trap) {
  BasicTrap::Update(trap);
  TileMap* map = TileMap::Current();
  if (!map) return;
  // Measured again on each update, so the wind follows changes in the tiles. BasicTrap::Update has
  // already run, so the new box counts from the next update on.
  const int n = WindReach(trap);
  const float depth = float(n) * map->WorldTileScale.z;
  // The box starts at the trap and, before turning, runs towards negative z; the region gets it
  // unturned as its base box and turned as its bounds.
  const BoundingBox base{{-3, -3, -depth}, {3, 3, 0}};
  BoundingBox turned = base;
  turned.Rotate(Place(trap).Orientation);
  trap.Region->SetBaseBox(base);
  trap.Region->GetBounds().SetLocalBox(turned);
  trap.Region->GetBounds().SetRadius(turned.GetSize().Length());
  auto* particles = traps::Get<ParticleComp>(&Owner(trap), COMP_PARTICLECOMP);
  if (Emitter* e = particles ? particles->GetEmitter(0) : nullptr) {
    // The emitter was turned by the facing once, at set-up.
    e->PartLifeTime.Min = e->PartLifeTime.Max = 0.1f * float(n);
    e->PartLifeTime.ranged = true;
  }
}

void FanTrap::Deactivate(TrapData& trap) {
  const Vector3 w = Facing(trap) + Vector3{0, 0.25f, 0};
  // Taken once before the scan, so that charge used up by one cog does not weaken the push on the
  // next. An effect of 10 at half charge gives 5: a force of 300 and a velocity kick of 5 times w.
  const float s = trap.EffectMagnitude * ChargeFraction(trap);
  const float step = traps::FrameStep();
  SkippingScan(trap, [&](Cog& cog) {
    auto* physics = traps::Get<PhysicsComp>(&cog, COMP_PHYSICSCOMP);
    if (!physics) return true;
    physics->ApplyForce(s * 60.0f, w);
    if (!zorblin::IsZorblin(&cog)) return true;
    const int kind = zorblin::Kind(cog);
    // Bombers and stackers feel the force but are not knocked over, and they cost no charge.
    if (kind == zorblin::kBomber || kind == zorblin::kStacker) return true;
    if (auto* pos = traps::Get<Positional>(&cog, COMP_POSITIONAL)) {
      // Only slow cogs get the kick, or it would add up on each update.
      if (pos->Velocity.Length() <= 1.0f) pos->Velocity += w * s;
    }
    physics->DisableRotation = false;
    physics->SetSpin(w * s, s * 0.1f);
    zorblin::KnockOver(cog);
    trap.UseCharge(step);
    return true;
  });
  auto* particles = traps::Get<ParticleComp>(&Owner(trap), COMP_PARTICLECOMP);
  Emitter* e = particles ? particles->GetEmitter(0) : nullptr;
  if (!e) return;
  // Read after the scan, so emission and animation slow down with the charge just used: half full
  // gives a rate of 50 and half speed.
  e->EmitRate = ChargeFraction(trap) * 100.0f;
  ModelOf(trap).Animation.AnimationRate = ChargeFraction(trap);
}

// Axe.

void AxeTrap::Deactivate(TrapData& trap) {
  const float e = trap.EffectMagnitude;
  const float a = -e * ChargeFraction(trap) * 2.0f / 15.0f;
  const Vector3 at = Place(trap).Position;
  SkippingScan(trap, [&](Cog& cog) {
    if (zorblin::IsZorblin(&cog)) zorblin::Damage(cog, {OwnID(trap), a, kDamageTrap});
    auto* physics = traps::Get<PhysicsComp>(&cog, COMP_PHYSICSCOMP);
    auto* pos = traps::Get<Positional>(&cog, COMP_POSITIONAL);
    if (!physics || !pos) return true;
    const Vector3 d = at - pos->Position;
    // The horizontal offset turned by a quarter, which throws cogs round the axe and not away from
    // it: one at x + 2 has d = (-2, 0, 0) and flies towards negative z. A cog right on the axis
    // has no such direction and only gets the lift.
    Vector3 v{-d.z, 0, d.x};
    if (v.Length() > 0) v.Normalize();
    const Vector3 w = v + Vector3{0, 0.25f, 0};
    pos->Velocity += w * e * 0.5f;
    physics->ApplyForce(ChargeFraction(trap) * e, w);
    return true;
  });
  trap.State = kTrapResetting;
}

void AxeTrap::ActiveUpdate(TrapData& trap) {
  const float d = float(traps::Now()) - trap.StateTime;
  switch (trap.State) {
    case kTrapActivating: BasicTrap::ActiveUpdate(trap); break;
    case kTrapFiring:
      Deactivate(trap);
      if (trap.State == kTrapResetting) trap.UseCharge(1.0f);
      // Set after the charge is taken; the rate runs from half speed when empty to full speed, so
      // half a charge gives 0.75.
      ModelOf(trap).Animation.AnimationRate = (ChargeFraction(trap) + 1.0f) * 0.5f;
      break;
    case kTrapResetting:
      if (d > trap.ResetingTime) {
        SetColor(trap, {0, 1, 0, 1});
        trap.State = kTrapRest;
      }
      break;
    default: break;
  }
}

// Spring.

void SpringTrap::Setup(TrapData& trap) {
  BasicTrap::Setup(trap);
  Cog* tower = CogManager::Instance().FindCogByName("Tower");
  auto* towerPos = traps::Get<Positional>(tower, COMP_POSITIONAL);
  if (!towerPos) return;
  const Vector3 d = Place(trap).Position - towerPos->Position;
  // Points away from the tower along the longer axis: an offset of (5, 0, -3) gives (1, 0, 0). The
  // 0.1 yields a direction even when trap and tower share x and z.
  Vector3 dir = std::fabs(d.x) > std::fabs(d.z) ? Vector3{d.x, 0, 0} : Vector3{0, 0, d.z + 0.1f};
  dir.Normalize();
  Place(trap).Orientation = Quat::FromDirection(dir);
  ShowSubMesh(trap, 1, false);
  ShowSubMesh(trap, 2, false);
}

void SpringTrap::Activate(TrapData& trap) {
  ShowSubMesh(trap, 1, true);
  traps::PlaySound(Owner(trap), "Activate");
  Play(trap, "Activate", false);
  SetColor(trap, {1, 0, 0, 1});
  trap.StateTime = float(traps::Now());
  trap.State = kTrapActivating;
  const float e = trap.EffectMagnitude;
  const Vector3 d = Facing(trap) * e;
  // The throw happens on activation, before any waiting time. An effect of 100 adds 90 to 95 to
  // the upward velocity and about 10 along the facing.
  StoppingScan(trap, [&](Cog& cog) {
    auto* physics = traps::Get<PhysicsComp>(&cog, COMP_PHYSICSCOMP);
    if (!physics) return true;
    Vector3 r;
    r.z = RandFloat(-0.1f * e, 0.1f * e);
    r.y = RandFloat(9.0f * e, 9.5f * e);
    r.x = RandFloat(-0.1f * e, 0.1f * e);
    if (auto* pos = traps::Get<Positional>(&cog, COMP_POSITIONAL)) pos->Velocity += (d + r) * 0.1f;
    physics->SetSpin(d + r, 10.0f);
    if (zorblin::IsZorblin(&cog)) {
      physics->UseGravity = true;
      physics->DisableRotation = false;
      zorblin::KnockOver(cog);
    }
    return true;
  });
}

void SpringTrap::ActiveUpdate(TrapData& trap) {
  BasicTrap::ActiveUpdate(trap);
  // Update calls this only for an active trap, so the parts are hidden once, in the update that
  // returns it to rest.
  if (trap.State != kTrapRest) return;
  ShowSubMesh(trap, 1, false);
  ShowSubMesh(trap, 2, false);
}

void SpringTrap::OutOfCharge(TrapData& trap) { SelfDestruct(trap, OwnID(trap)); }

// Vortex.

Cog* VortexTrap::Spawn(TrapData& trap) {
  // An ID of 0 means no spawn. The lookup is repeated each time because the cog may have gone, so
  // callers must take null into account.
  return trap.AttachedCogID != 0 ? CogManager::Instance().AccessCog(uint32_t(trap.AttachedCogID)) : nullptr;
}

void VortexTrap::SetSpawnActive(Cog& spawn, bool on) {
  if (auto* effect = traps::Get<Effect>(&spawn, COMP_EFFECT)) effect->ParticlesOn = on;
  if (auto* pos = traps::Get<Positional>(&spawn, COMP_POSITIONAL)) pos->Visible = on;
}

void VortexTrap::PlaySpawnAnimation(Cog& spawn, uint32_t index) {
  auto* effect = traps::Get<Effect>(&spawn, COMP_EFFECT);
  if (!effect) return;
  AnimationObj& a = effect->GetAnimation();
  if (index < a.Animations.size()) a.PlayAnimation(a.Animations[index], true);
}

void VortexTrap::Setup(TrapData& trap) {
  if (Cog* spawn = traps::Spawn("VortexSpawn")) {
    SetSpawnActive(*spawn, false);
    PlaySpawnAnimation(*spawn, 0);
    trap.AttachedCogID = int32_t(spawn->GetID());
  }
  BasicTrap::Setup(trap);
  if (auto* pos = traps::Get<Positional>(Spawn(trap), COMP_POSITIONAL)) {
    const Vector3 q = Place(trap).Position + Vector3{0, kHeight, 0};
    pos->SetPosition(q.x, q.y, q.z);
  }
}

// The spawn is tested first because NotPsychic sets the state to triggered; without a spawn that
// state would stay, and ActiveUpdate has no case to leave it.
bool VortexTrap::ShouldActivate(TrapData& trap) { return Spawn(trap) && NotPsychic(trap); }

void VortexTrap::Activate(TrapData& trap) {
  if (Cog* spawn = Spawn(trap)) {
    PlaySpawnAnimation(*spawn, 0);
    SetSpawnActive(*spawn, true);
    if (auto* pos = traps::Get<Positional>(spawn, COMP_POSITIONAL)) {
      const Vector3 q = Place(trap).Position + Vector3{0, kHeight, 0};
      pos->SetPosition(q.x, q.y, q.z);
    }
  }
  BasicTrap::Activate(trap);
}

void VortexTrap::ActiveUpdate(TrapData& trap) {
  // Repeats BasicTrap's test ahead of the call that changes the state, so the second animation
  // starts once, as firing begins.
  if (trap.State == kTrapActivating && float(traps::Now()) - trap.StateTime > trap.ActivatingTime) {
    if (Cog* spawn = Spawn(trap)) {
      PlaySpawnAnimation(*spawn, 1);
      if (auto* pos = traps::Get<Positional>(spawn, COMP_POSITIONAL)) {
        const Vector3 q = Place(trap).Position + Vector3{0, kHeight, 0};
        pos->SetPosition(q.x, q.y, q.z);
      }
    }
  }
  BasicTrap::ActiveUpdate(trap);
}

void VortexTrap::Deactivate(TrapData& trap) {
  // A whirl whose spawn is gone has nothing to pull with.
  if (!Spawn(trap)) {
    End(trap);
    return;
  }
  const float e = trap.EffectMagnitude;
  const Vector3 q = Place(trap).Position + Vector3{0, kHeight, 0};
  const float step = traps::FrameStep();
  bool foundZorblin = false;
  SkippingScan(trap, [&](Cog& cog) {
    auto* physics = traps::Get<PhysicsComp>(&cog, COMP_PHYSICSCOMP);
    auto* pos = traps::Get<Positional>(&cog, COMP_POSITIONAL);
    if (!physics || !pos) return true;
    const Vector3 v = q - pos->Position;
    const float dist = v.Length();
    // At the centre itself there is no direction to pull in.
    Vector3 u = dist > 0 ? v * (1.0f / dist) : Vector3{0, 0, 0};
    // Adds lift to flat pulls: (1, 0, 0) becomes (1, 0.25, 0), while a pull with y at 0.6 stays.
    if (u.y < 0.5f) u.y += 0.25f;
    physics->ApplyForce(e * 60.0f, u);
    if (!zorblin::IsZorblin(&cog)) return true;
    // Set before the psychic test: a psychic Zorblin feels only the force, yet keeps the vortex
    // running.
    foundZorblin = true;
    if (zorblin::Kind(cog) == zorblin::kPsychic) return true;
    if (pos->Velocity.Length() <= 1.0f) pos->Velocity += u * e;
    physics->DisableRotation = false;
    physics->SetSpin(u * e, e * 0.1f);
    zorblin::KnockOver(cog);
    trap.Charge -= step;
    trap.LastUseTime = float(traps::Now());
    if (trap.Charge <= 0) {
      OutOfCharge(trap);
      trap.Charge = 0;
    }
    if (dist < 2.0f * pos->GetRadius()) {
      traps::SpawnAt("PsychicSphere", q);
      trap.UseCharge(1.0f);
      // Moved far off before the fatal blow, so the code handling the damage already finds the cog
      // there.
      pos->SetPosition(0, 10000.0f, 0);
      zorblin::Damage(cog, {OwnID(trap), -10000.0f, kDamageTrap});
    }
    return true;
  });
  if (!foundZorblin) End(trap);
}

void VortexTrap::End(TrapData& trap) {
  Play(trap, "Deactivate", false);
  trap.State = kTrapResetting;
  traps::PlaySound(Owner(trap), "Deactivate");
  // Only switched off, since the same spawn serves the next activation.
  if (Cog* spawn = Spawn(trap)) SetSpawnActive(*spawn, false);
}

void VortexTrap::Destroyed(TrapData& trap) {
  if (trap.AttachedCogID != 0) CogManager::Instance().DestroyCog(uint32_t(trap.AttachedCogID));
  BasicTrap::Destroyed(trap);
}

}  // namespace DREV
