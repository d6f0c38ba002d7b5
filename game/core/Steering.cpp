/*
 * Steers a cog by comparing the ground one unit ahead with the ground below it, building a wanted
 * velocity from heading and slope, and adding a force in proportion to the gap from the current
 * velocity.
 */
#include "game/core/Steering.h"

#include "DREV/base/GameClock.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/Positional.h"
#include "DREV/engine/CoreEngine.h"
#include "DREV/math/Quat.h"
#include "game/core/Ground.h"
#include "physics/PhysicsComp.h"

namespace DREV {

void MoveToward(Cog* cog, const Vector3& t, float v, float dt) {
  if (!cog) return;
  auto* pos = static_cast<Positional*>(cog->GetComponent(COMP_POSITIONAL));
  if (!pos) return;
  const Vector3 p = pos->Position;
  Vector3 d{t.x - p.x, 0, t.z - p.z};
  d.Normalize();
  float here = 0, ahead = 0;
  if (Ground* g = Ground::Current()) {
    ahead = g->SampleHeight(p.x + d.x, p.z + d.z);
    here = g->SampleHeight(p.x, p.z);
  }
  // Level ground still gives a slight lift: heading along x at v 5, the vector ends near (4.98,
  // 0.1, 0), as y is not scaled.
  d.y = ahead - here + 0.1f;
  d.Normalize();
  d.x *= v;
  d.z *= v;
  auto* physics = static_cast<PhysicsComp*>(cog->GetComponent(COMP_PHYSICSCOMP));
  if (physics) {
    if (pos->Velocity.Length() < 1.0f) pos->Velocity = pos->Velocity + d;
    // At dt 1/60 the factor equals the mass; at 0 nothing is pushed.
    const Vector3 push = (d - pos->Velocity) * (physics->MassVal * dt * 60.0f);
    const Vector3& f = physics->GetForce();
    physics->SetForce(f.x + push.x, f.y + push.y, f.z + push.z);
  }
  pos->Orientation = Quat::FromDirection(d);
}

void MoveToward(Cog* cog, const Vector3& target, float speed) {
  float dt = 0;
  if (CoreEngine* engine = CoreEngine::Instance()) dt = float(engine->GetGameClock().DeltaSeconds());
  MoveToward(cog, target, speed, dt);
}

}  // namespace DREV
