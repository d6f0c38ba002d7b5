// Where the Zorblin kinds and path keys enter the behaviour registry, one instance each.
#include "game/core/BehaviorRegistry.h"
#include "game/core/Behaviors.h"
#include "game/zorblins/PathBehaviors.h"
#include "game/zorblins/ZorblinKinds.h"

namespace DREV {

// Each path key of kPathBehaviorKeys, in table order, as its behaviour is built.
void RegisterPathBehaviors(BehaviorRegistry& registry) { RegisterPathInstances(registry); }

// Each kind of kKindBehaviorKeys, in table order, as its behaviour is built.
void RegisterKindBehaviors(BehaviorRegistry& registry) { RegisterKindInstances(registry); }

}  // namespace DREV
