#pragma once
// A member of one component class, called on the target cog's component of that class's
// CompID. Bound only by the class's own factory, into compositions that hold the class.
#include "DREV/call/BoundFunction.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogCallArgs.h"
#include "DREV/cog/CogComposer.h"

namespace DREV {

template <class C, bool IsConst, class R, class... A>
class BoundComponentMethod final : public BoundFunction {
 public:
  using Method = std::conditional_t<IsConst, R (C::*)(A...) const, R (C::*)(A...)>;
  static constexpr uint32_t kSignature = SignatureOf<A...>();

  BoundComponentMethod(uint32_t compID, Method method) : mCompID(compID), mMethod(method) {}
  uint32_t ParamHash() const override { return kSignature; }
  uint32_t GetCompID() const { return mCompID; }

 protected:
  void Call(void* target, ArgumentCursor& args) override {
    // The component straight from the archetype's table: this runs on every update and call.
    Cog* cog = static_cast<Cog*>(target);
    int index = cog->GetArchetype()->IndexOf(mCompID);
    C* component = index < 0 ? nullptr : static_cast<C*>(cog->GetComponentAt(uint32_t(index)));
    if (!component) {
      // A binding used on a cog without the class: nothing to call, and no stale arguments.
      args.Rewind();
      return;
    }
    CallWithArguments<R, A...>(
        args, [&](auto&&... a) -> R { return (component->*mMethod)(std::forward<decltype(a)>(a)...); });
  }

 private:
  uint32_t mCompID;
  Method mMethod;
};

// A new binding of a component member; the holder destroys it.
template <class C, class R, class... A>
BoundFunction* BindComponentMethod(uint32_t compID, R (C::*method)(A...)) {
  return new BoundComponentMethod<C, false, R, A...>(compID, method);
}
template <class C, class R, class... A>
BoundFunction* BindComponentMethod(uint32_t compID, R (C::*method)(A...) const) {
  return new BoundComponentMethod<C, true, R, A...>(compID, method);
}

}  // namespace DREV
