// Where the Zorblin kinds and path keys enter the behaviour registry, one instance each.
#include "game/core/BehaviorRegistry.h"
#include "game/core/Behaviors.h"

namespace DREV {

// Each path key of kPathBehaviorKeys, in table order, as its behaviour is built.
void RegisterPathBehaviors(BehaviorRegistry&) {}

// Each kind of kKindBehaviorKeys, in table order, as its behaviour is built.
void RegisterKindBehaviors(BehaviorRegistry&) {}

}  // namespace DREV
