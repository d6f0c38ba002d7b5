// Where the control behaviours become mapped functions and the developer commands are added.
#include "DREV/cog/CogManager.h"
#include "game/core/Behaviors.h"

namespace DREV {

// Each behaviour of kControlBehaviorNames, in table order, then the developer commands, as
// they are built.
void RegisterGameControls(CogManager&) {}

}  // namespace DREV
