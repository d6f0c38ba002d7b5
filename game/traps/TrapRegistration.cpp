// Where the trap kinds enter the behaviour registry, one instance each.
#include "game/core/BehaviorRegistry.h"
#include "game/core/Behaviors.h"

namespace DREV {

// Each name of kTrapBehaviorNames, in table order, as its behaviour is built.
void RegisterTrapBehaviors(BehaviorRegistry&) {}

}  // namespace DREV
