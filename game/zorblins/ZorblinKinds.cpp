#include "game/zorblins/ZorblinKinds.h"

#include "game/core/BehaviorRegistry.h"
#include "game/zorblins/ZorblinBehaviors.h"

namespace DREV {

void RegisterKindInstances(BehaviorRegistry& registry) { registry.RegisterKind(0, &BaseBehavior()); }

}  // namespace DREV
