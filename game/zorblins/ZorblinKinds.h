#pragma once
// The Zorblin kinds: the base behaviour with the operations each kind replaces.
namespace DREV {

class BehaviorRegistry;

// The one instance of each kind with a behaviour of its own, in registration order.
void RegisterKindInstances(BehaviorRegistry& registry);

}  // namespace DREV
