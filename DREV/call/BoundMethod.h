#pragma once
// The binding of a member function, called on the target object itself.
#include "DREV/call/BoundFunction.h"

namespace DREV {

template <class C, bool IsConst, class R, class... A>
class BoundMethod final : public BoundFunction {
 public:
  using Method = std::conditional_t<IsConst, R (C::*)(A...) const, R (C::*)(A...)>;
  static constexpr uint32_t kSignature = SignatureOf<A...>();

  explicit BoundMethod(Method method) : mMethod(method) {}
  uint32_t ParamHash() const override { return kSignature; }

 protected:
  void Call(void* target, ArgumentCursor& args) override {
    C* object = static_cast<C*>(target);
    CallWithArguments<R, A...>(args,
                               [&](auto&&... a) -> R { return (object->*mMethod)(std::forward<decltype(a)>(a)...); });
  }

 private:
  Method mMethod;
};

// A new binding of a member function; the holder destroys it.
template <class C, class R, class... A>
BoundFunction* BindMethod(R (C::*method)(A...)) {
  return new BoundMethod<C, false, R, A...>(method);
}
template <class C, class R, class... A>
BoundFunction* BindMethod(R (C::*method)(A...) const) {
  return new BoundMethod<C, true, R, A...>(method);
}

}  // namespace DREV
