#pragma once
// A free function whose first parameter is the target cog: the cog manager's mapped functions.
#include "DREV/call/BoundFunction.h"
#include "DREV/cog/CogCallArgs.h"

namespace DREV {

template <class R, class... A>
class BoundCogFunction final : public BoundFunction {
 public:
  using Function = R (*)(Cog*, A...);
  static constexpr uint32_t kSignature = SignatureOf<A...>();

  explicit BoundCogFunction(Function function) : mFunction(function) {}
  uint32_t ParamHash() const override { return kSignature; }

 protected:
  void Call(void* target, ArgumentCursor& args) override {
    Cog* cog = static_cast<Cog*>(target);
    CallWithArguments<R, A...>(args, [&](auto&&... a) -> R { return mFunction(cog, std::forward<decltype(a)>(a)...); });
  }

 private:
  Function mFunction;
};

// A new binding of a cog function; the holder destroys it.
template <class R, class... A>
BoundFunction* BindCogFunction(R (*function)(Cog*, A...)) {
  return new BoundCogFunction<R, A...>(function);
}

}  // namespace DREV
