/*
 * Counts Remaining down by the frame step on each unpaused update and destroys the owner once it
 * reaches zero. Attaching or ResetDeathTime refills it from SecsTilDeath, and the registered
 * functions let an archetype drive all this.
 */
#include "game/zorblins/TimedDeathComp.h"

#include "DREV/cog/Archetype.h"
#include "DREV/cog/BoundComponentMethod.h"
#include "DREV/cog/Cog.h"
#include "DREV/stream/Serialization.h"
#include "game/zorblins/ZorblinWorld.h"
#include "graphics/model/Model.h"

namespace DREV {

TimedDeathCompFactory& TimedDeathCompFactory::Instance() {
  static TimedDeathCompFactory f;
  return f;
}

void TimedDeathCompFactory::RegisterFunctions(Archetype& a) {
  a.AddUpdateFunction(BindComponentMethod(COMP_TIMEDDEATHCOMP, &TimedDeathComp::Update));
  a.AddFunction("ResetDeathTime", BindComponentMethod(COMP_TIMEDDEATHCOMP, &TimedDeathComp::ResetDeathTime));
  a.AddFunction("Pause", BindComponentMethod(COMP_TIMEDDEATHCOMP, &TimedDeathComp::Pause));
}

void TimedDeathComp::Serialize(Stream& s) {
  Component::Serialize(s);
  SerializeLeaf(s, "SecsTilDeath", SecsTilDeath);
  SerializeLeaf(s, "FadeOut", FadeOut);
  SerializeLeaf(s, "StartPaused", StartPaused);
}

void TimedDeathComp::Update() {
  if (StartPaused || !mOwner) return;
  Remaining -= zorworld::FrameStep();
  // In the last second the remaining time itself serves as alpha: 0.25 seconds left gives 0.25. A
  // cog whose SecsTilDeath is below 1 therefore starts out partly transparent.
  if (FadeOut && Remaining <= 1.0f) {
    // Without a model there is nothing to fade: the countdown just runs out.
    if (auto* model = static_cast<Model*>(mOwner->GetComponent(COMP_MODEL))) model->ModelColor.a = Remaining;
  }
  if (Remaining <= 0) mOwner->Destroy();
}

SpawnerFactory& SpawnerFactory::Instance() {
  static SpawnerFactory f;
  return f;
}

}  // namespace DREV
