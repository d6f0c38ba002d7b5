// The kinds whose effect is an area blow, a status effect or a spawned object.
#include <algorithm>
#include <cmath>

#include "DREV/cog/Cog.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "DREV/math/Matrix4.h"
#include "DREV/math/Quat.h"
#include "DREV/math/Random.h"
#include "game/core/Ground.h"
#include "game/traps/TrapBehaviors.h"
#include "game/traps/TrapSupport.h"
#include "game/traps/ZorblinAccess.h"
#include "graphics/effects/Beam.h"
#include "graphics/model/Model.h"
#include "graphics/particles/ParticleComp.h"
#include "graphics/particles/ParticlePool.h"
#include "physics/CollisionComp.h"
#include "physics/PhysicsComp.h"
#include "physics/RegionComp.h"

namespace DREV {

namespace {

// A path's world transform: the pose the last draw left, else the path's own pose placed by
// the trap's matrix.
Matrix4 PathWorld(Model& model, const Positional& place, uint32_t path) {
  if (path < model.Animation.Matrices.size() && model.HasMovingParts()) return model.Animation.Matrices[path];
  const Matrix4 world = Matrix4::FromRotationScaleTranslation(place.Position, place.Orientation, model.Scale);
  // Vectors are rows here, so the path's local pose stands on the left and the trap's world
  // transform is applied after it.
  return model.Animation.SamplePathMatrixScaled(path) * world;
}

Vector3 Translation(const Matrix4& m) { return {m.m[3][0], m.m[3][1], m.m[3][2]}; }

// A direction turned by the matrix's rotation part.
Vector3 Turn(const Matrix4& m, const Vector3& v) {
  // Row 3, the translation, is left out because a direction has no position. Any scale in the
  // matrix stays in the result, which therefore need not have unit length.
  return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0], v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
          v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]};
}

}  // namespace

// Hammer.

void HammerTrap::Deactivate(TrapData& trap) {
  // Damage is a negative amount: an EffectMagnitude of 50 is sent as -50.
  const DamageInfo blow{OwnID(trap), -trap.EffectMagnitude, kDamageTrap};
  SkippingScan(trap, [&](Cog& cog) {
    if (zorblin::IsZorblin(&cog)) zorblin::Damage(cog, blow);
    return true;
  });
  if (Ground* g = Ground::Current()) {
    // The marks go where the region lies, which is where the blow lands, not at the trap's own
    // position.
    const Vector3 at = trap.Region->GetBounds().Position;
    g->AddCrater(at, 15.0f, 4.0f, 0.5f);
    g->AddDecal(at, 4.0f, 2, 20.0f);
  }
  Play(trap, "Deactivate", false);
  trap.State = kTrapResetting;
  traps::PlaySound(Owner(trap), "Deactivate");
}

void HammerTrap::OutOfCharge(TrapData& trap) { SelfDestruct(trap, OwnID(trap)); }

// Pit.

void PitTrap::Update(TrapData& trap) {
  BasicTrap::Update(trap);
  if (trap.Falling.empty()) return;
  // Without the ground under it a Zorblin would fall for ever: the pit's bottom holds it, and
  // the pit has it.
  const Positional& region = trap.Region->GetBounds();
  const float regionBottom = region.Position.y + region.GetLocalBox().min.y;
  // The lower of the two counts: with the region's underside at -3 and the depth limit at -8,
  // Zorblins are caught at -8.
  const float bottom = std::min(regionBottom, Place(trap).Position.y - kDepth);
  CogManager& cogs = CogManager::Instance();
  // The list is rebuilt on each update. Zorblins still above the bottom are kept; those that have
  // landed, no longer exist or are no longer Zorblins drop out, so each landing is handled once.
  std::vector<uint32_t> still;
  for (uint32_t id : trap.Falling) {
    Cog* cog = cogs.AccessCog(id);
    auto* pos = traps::Get<Positional>(cog, COMP_POSITIONAL);
    if (!cog || !pos || !zorblin::IsZorblin(cog)) continue;
    if (pos->Position.y > bottom) {
      still.push_back(id);
      continue;
    }
    // The fall is stopped completely, by velocity, position and gravity, before the blow is dealt;
    // with gravity left on, the body could sink on below the bottom.
    pos->Velocity = {0, 0, 0};
    pos->SetPosition(pos->Position.x, bottom, pos->Position.z);
    if (auto* physics = traps::Get<PhysicsComp>(cog, COMP_PHYSICSCOMP)) physics->UseGravity = false;
    zorblin::Damage(*cog, {OwnID(trap), -10000.0f, kDamageTrap});
  }
  trap.Falling = std::move(still);
}

// Runs in three stages. Activating pins the Zorblins in the region, firing lasts a single update
// and hands over to Deactivate, and resetting drops the Zorblins until ResetingTime is over, then
// deals the final blow and returns the trap to rest.
void PitTrap::ActiveUpdate(TrapData& trap) {
  const double now = traps::Now();
  const float d = float(now) - trap.StateTime;
  switch (trap.State) {
    case kTrapActivating:
      StoppingScan(trap, [&](Cog& cog) {
        if (!zorblin::IsZorblin(&cog)) return true;
        // Repeated on each update of this stage, so a Zorblin cannot walk out while the pit opens.
        if (auto* pos = traps::Get<Positional>(&cog, COMP_POSITIONAL)) pos->Velocity *= 0.0f;
        zorblin::KnockOver(cog);
        return true;
      });
      if (d > trap.ActivatingTime) {
        SetColor(trap, {1, 0.4f, 0, 1});
        trap.State = kTrapFiring;
      }
      break;
    case kTrapFiring: Deactivate(trap); break;
    case kTrapResetting: {
      StoppingScan(trap, [&](Cog& cog) {
        if (!zorblin::IsZorblin(&cog)) return true;
        if (auto* collision = traps::Get<CollisionComp>(&cog, COMP_COLLISIONCOMP)) {
          // Without heightmap collision the terrain no longer holds the Zorblin up. Its ID goes
          // into Falling so that Update can catch it at the bottom, and the search keeps the ID
          // from being added again on each scan.
          collision->UseHeightmapCollision = false;
          if (std::find(trap.Falling.begin(), trap.Falling.end(), cog.GetID()) == trap.Falling.end())
            trap.Falling.push_back(cog.GetID());
        }
        if (auto* pos = traps::Get<Positional>(&cog, COMP_POSITIONAL)) {
          // Slow Zorblins are sent straight down: a sideways speed of 3 becomes 10 downwards. At
          // 10 or more the velocity is left alone, so one already falling is not reset.
          if (pos->Velocity.Length() < 10.0f) pos->Velocity = {0, -10.0f, 0};
        }
        zorblin::KnockOver(cog);
        return true;
      });
      if (d <= trap.ResetingTime) break;
      const DamageInfo blow{OwnID(trap), -trap.EffectMagnitude, kDamageTrap};
      // Reached once per use, because the state leaves resetting just below; it hits whatever is
      // still in the region.
      StoppingScan(trap, [&](Cog& cog) {
        if (zorblin::IsZorblin(&cog)) zorblin::Damage(cog, blow);
        return true;
      });
      SetColor(trap, {0, 1, 0, 1});
      trap.State = kTrapRest;
      trap.Charge -= 1.0f;
      trap.LastUseTime = float(now);
      // A charge of 0.5 becomes -0.5, which runs OutOfCharge and is then set to 0, so the stored
      // charge does not stay negative.
      if (trap.Charge <= 0) {
        OutOfCharge(trap);
        trap.Charge = 0;
      }
      AnimationObj& a = ModelOf(trap).Animation;
      a.AnimationActive = true;
      if (!a.Animations.empty()) a.PlayAnimation(a.Animations[0], true);
      break;
    }
    default: break;
  }
}

// LightBulb.

void LightBulbTrap::Deactivate(TrapData& trap) {
  StatusBlow(trap);
  // The flash appears five units above the trap's position.
  traps::SpawnAt("Data/Effects/FlashEffect.xml", Place(trap).Position + Vector3{0, 5, 0});
}

// Flame.

int FlameTrap::ParticleCount(float frameSeconds, float& carry) {
  // The negated comparison also rejects NaN, and infinity is refused because it could not be
  // converted to an int. The carry is left as it was.
  if (!(frameSeconds > 0) || !std::isfinite(frameSeconds)) return 0;
  carry += frameSeconds * kRate;
  // The fraction is carried to the next frame so the average rate does not depend on frame length:
  // a carry of 0.7 plus 2.6 makes 3.3, which gives 3 particles and leaves 0.3.
  const float whole = std::floor(carry);
  carry -= whole;
  return int(whole);
}

// Applies the status effect on each call and stays in the firing state until the animation has
// ended, so the flame keeps working for the length of its clip.
void FlameTrap::Deactivate(TrapData& trap) {
  SkippingScan(trap, [&](Cog& cog) {
    if (zorblin::IsZorblin(&cog)) zorblin::ChangeEffect(cog, trap.StatusEffectType, trap.EffectMagnitude);
    return true;
  });
  if (!ModelOf(trap).Animation.AnimationActive) {
    Play(trap, "Deactivate", false);
    trap.State = kTrapResetting;
  }
}

void FlameTrap::ActiveUpdate(TrapData& trap) {
  BasicTrap::ActiveUpdate(trap);
  // Tested after the base update, which may have just changed the state.
  if (trap.State != kTrapFiring) return;
  auto* particles = traps::Get<ParticleComp>(&Owner(trap), COMP_PARTICLECOMP);
  ParticleSystem* system = particles && !particles->GetSystems().empty() ? particles->GetSystems()[0] : nullptr;
  // The count is taken once a frame and serves each nozzle.
  const int n = ParticleCount(traps::RealFrameTime(), trap.ParticleCarry);
  if (!system || n <= 0) return;
  Model& model = ModelOf(trap);
  // Each nozzle emits the full count, so n = 3 adds up to 12 particles in a frame.
  for (uint32_t path : {0u, 5u, 6u, 7u}) {
    const Matrix4 m = PathWorld(model, Place(trap), path);
    const Vector3 p = Translation(m);
    // Row 1 is the path's own y axis in world space; negated, it is the direction the nozzle
    // points.
    const Vector3 down = -Vector3{m.m[1][0], m.m[1][1], m.m[1][2]};
    for (int i = 0; i < n; ++i) {
      Particle* particle = ParticlePool::Take();
      // An empty pool ends the whole emission for this frame, including the nozzles not yet
      // reached.
      if (!particle) return;
      const float s = 20.0f + 5.0f * traps::RandomFraction();
      particle->position = p + down * 4.0f;
      particle->velocity = RandDirectionInCone(down, 0.25f) * s;
      particle->lifetime = 3.0f;
      particle->age = 0;
      particle->size = 0;
      particle->rotation = 0;
      system->AddParticle(particle);
    }
  }
}

// PoisonMist.

void PoisonMistTrap::Deactivate(TrapData& trap) {
  if (Cog* mist = traps::SpawnAllocated("MobilePoisonMist")) {
    if (auto* pos = traps::Get<Positional>(mist, COMP_POSITIONAL)) {
      Vector3 v = RandUnitVector();
      // Folds the random direction into the upper half, so the mist never starts out downwards. A
      // draw of (0.6, -0.8, 0) becomes (0.6, 0.8, 0): it starts one unit from the trap and moves
      // at (6, 8, 0).
      v.y = std::fabs(v.y);
      pos->Velocity = v;
      pos->Position = Place(trap).Position + v;
      pos->Velocity = v * 10.0f;
    }
    // Init comes last so that the mist already has its position and velocity when it is
    // initialised.
    mist->Init();
  }
  Play(trap, "Deactivate", false);
  trap.State = kTrapResetting;
}

// Missile.

void MissileTrap::ActiveUpdate(TrapData& trap) {
  BasicTrap::ActiveUpdate(trap);
  // The emitters are driven only during activation: the first until gfxTime1 has passed, then the
  // second at a lower rate. Without a first emitter nothing is done, while a missing second is
  // tolerated.
  if (trap.State != kTrapActivating) return;
  auto* particles = traps::Get<ParticleComp>(&Owner(trap), COMP_PARTICLECOMP);
  Emitter* first = particles ? particles->GetEmitter(0) : nullptr;
  Emitter* second = particles ? particles->GetEmitter(1) : nullptr;
  if (!first) return;
  const Matrix4 m = PathWorld(ModelOf(trap), Place(trap), 3);
  // Subtracting the trap's position turns the world point into an offset from the trap, which is
  // what the emitters are given.
  const Vector3 point = Translation(m) - Place(trap).Position;
  const Vector3 down = Turn(m, {0, -1, 0});
  const float d = float(traps::Now()) - trap.StateTime;
  if (d < trap.gfxTime1) {
    first->EPosition = point;
    first->EmitDirection = down;
    first->EmitRate = 100.0f;
  } else {
    first->EmitRate = 0;
    if (second) {
      second->EPosition = point;
      second->EmitDirection = down;
      second->EmitRate = 25.0f;
    }
  }
}

// The missile is used up by its one blow: it leaves an explosion at its position and destroys its
// own cog.
void MissileTrap::Deactivate(TrapData& trap) {
  traps::SpawnAt("MissileExplosion", Place(trap).Position);
  Owner(trap).Destroy();
  ModelOf(trap).Animation.AnimationActive = false;
  trap.State = kTrapResetting;
}

// BugZapper.

namespace {

// Draws count beams from q, spread around the vertical axis. Callers choose step so that count
// steps make a full turn, such as 3 steps of 2 pi / 3 or 8 of pi / 4; the random term adds up to
// pi / 3 to each angle.
void Zap(uint32_t owner, const Vector3& q, int count, float step, float reach, float life, float width, float wobble,
         int segments) {
  BeamList* beams = traps::Beams();
  if (!beams) return;
  const float pi = traps::Pi();
  for (int i = 0; i < count; ++i) {
    const float a = step * float(i) + traps::RandomFraction() * pi / 3.0f;
    const float y = traps::RandomFraction() - 0.5f;
    // Makes the direction unit length, so each beam ends exactly reach away: y = 0.3 gives r of
    // about 0.954. With y between -0.5 and 0.5 the root's argument is at least 0.75.
    const float r = std::sqrt(1.0f - y * y);
    const Vector3 end = q + Vector3{r * std::cos(a), y, r * std::sin(a)} * reach;
    Beam::Create(*beams, owner, life, q.x, q.y, q.z, end.x, end.y, end.z, width, wobble, segments, 100.0f,
                 Beam::WOBBLE_SPIKE);
  }
}

}  // namespace

void BugZapperTrap::Update(TrapData& trap) {
  // The sparks keep a timer of their own, so gfxTime1 stays the archetype's figure.
  trap.SparkTimer -= traps::FrameStep();
  if (trap.SparkTimer <= 0) {
    // The next sparks come after 3 to 6 units of frame time. They run on this timer alone,
    // whatever state the trap is in.
    trap.SparkTimer = 3.0f + 3.0f * traps::RandomFraction();
    Zap(uint32_t(OwnID(trap)), Place(trap).Position + Vector3{0, 5, 0}, 3, 2.0f * traps::Pi() / 3.0f, 5.0f, 1.0f, 0.3f,
        0.2f, 4);
  }
  BasicTrap::Update(trap);
}

void BugZapperTrap::Deactivate(TrapData& trap) {
  const DamageInfo blow{OwnID(trap), -trap.EffectMagnitude, kDamageTrap};
  SkippingScan(trap, [&](Cog& cog) {
    if (zorblin::IsZorblin(&cog)) zorblin::Damage(cog, blow);
    return true;
  });
  Play(trap, "Deactivate", false);
  trap.State = kTrapResetting;
  // The discharge uses the same drawing as the idle sparks but with eight beams instead of three
  // and twice the reach.
  Zap(uint32_t(OwnID(trap)), Place(trap).Position + Vector3{0, 5, 0}, 8, traps::Pi() / 4.0f, 10.0f, 2.0f, 0.5f, 0.3f,
      10);
}

}  // namespace DREV
