// Where the control behaviours become mapped functions and the developer commands are added.
#include "DREV/cog/BoundCogFunction.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogManager.h"
#include "game/core/Behaviors.h"
#include "game/player/ControlBehaviors.h"
#include "game/player/DevCommands.h"
#include "game/player/TrapDropButton.h"

namespace DREV {

namespace {
// Each behaviour becomes its own plain function, because F is a template argument and not a stored
// value. That lets the table below hold bare function pointers, and it turns the pointer a mapped
// function receives into the reference a behaviour expects.
template <ControlBehavior F>
void Run(Cog* cog) {
  // A null cog is skipped here, since the behaviours take a reference and cannot test for it
  // themselves.
  if (cog) F(*cog);
}

// In the order of kControlBehaviorNames.
constexpr void (*kBehaviors[])(Cog*) = {&Run<RotateWithMouse>,
                                        &Run<MouseFPS>,
                                        &Run<WASDMove>,
                                        &Run<GameCameraRotate>,
                                        &Run<GameCameraMove>,
                                        &Run<GameCameraZoom>,
                                        &Run<MouseGrabZorblin>,
                                        &Run<AttractRegion>,
                                        &Run<SmoothMistMotion>,
                                        &Run<FollowCursor>,
                                        &Run<MouseProjectPosition>,
                                        &Run<OutputCogPosition>,
                                        &Run<CursorTileEdit>,
                                        &Run<Gunify>,
                                        &Run<TrapDrop>,
                                        &Run<DisplayQuadTreeNode>,
                                        &Run<OutputPlayerStats>};
// Only the lengths are compared. Two entries swapped in one list still compile and bind each name
// to the other's behaviour, so change both lists together.
static_assert(std::size(kBehaviors) == kControlBehaviorNames.size());
}  // namespace

void RegisterGameControls(CogManager& cogs) {
  // Name i is paired with function i; the index is the sole link.
  for (size_t i = 0; i < kControlBehaviorNames.size(); ++i)
    cogs.RegisterMappedFunction(kControlBehaviorNames[i], BindCogFunction(kBehaviors[i]));
  RegisterDeveloperCommands();
  // The HUD's trap buttons are a widget kind of the game.
  RegisterTrapDropButton();
}

}  // namespace DREV
