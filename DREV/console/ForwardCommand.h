#pragma once
// Commands that reach whichever instance of a module is current when they run, so a module
// made again after a hard restart is what they act on. With no instance the call does nothing
// and answers a default value.
#include <type_traits>

#include "DREV/console/FreeCommand.h"

namespace DREV {

template <auto Instance, auto Method, class M = decltype(Method)>
struct Forwarder;

// Arguments travel by value (commands take their parameters from argument buffers).
template <auto Instance, auto Method, class C, class R, class... A>
struct Forwarder<Instance, Method, R (C::*)(A...)> {
  static R Call(std::decay_t<A>... args) {
    if (C* object = Instance()) return (object->*Method)(args...);
    return R();
  }
  static void Run(std::decay_t<A>... args) {
    if (C* object = Instance()) (object->*Method)(args...);
  }
};

template <auto Instance, auto Method, class C, class R, class... A>
struct Forwarder<Instance, Method, R (C::*)(A...) const> {
  static R Call(std::decay_t<A>... args) {
    if (const C* object = Instance()) return (object->*Method)(args...);
    return R();
  }
  static void Run(std::decay_t<A>... args) {
    if (const C* object = Instance()) (object->*Method)(args...);
  }
};

// A command calling Method on the object Instance() answers at the time of the call, and
// answering what Method answers.
template <auto Instance, auto Method>
Command* MakeForwardCommand() {
  return MakeCommand(&Forwarder<Instance, Method>::Call);
}

// The same for a command that answers nothing, whatever Method returns.
template <auto Instance, auto Method>
Command* MakeForwardProcedure() {
  return MakeCommand(&Forwarder<Instance, Method>::Run);
}

}  // namespace DREV
