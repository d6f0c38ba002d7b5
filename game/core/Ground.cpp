#include "game/core/Ground.h"

namespace DREV {

namespace {
Ground* gGround = nullptr;
}

Ground* Ground::Current() { return gGround; }
void Ground::SetCurrent(Ground* ground) { gGround = ground; }

}  // namespace DREV
