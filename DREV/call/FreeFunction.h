#pragma once
// The binding of a free function without a target, for console commands of no object.
#include "DREV/call/BoundFunction.h"

namespace DREV {

class FreeFunction {
 public:
  virtual ~FreeFunction() = default;
  // Calls only when the cursor holds a block whose type word equals the signature.
  bool Invoke(ArgumentCursor& args);
  virtual uint32_t ParamHash() const = 0;
  virtual void Destroy() { delete this; }

 protected:
  virtual void Call(ArgumentCursor& args) = 0;
};

template <class R, class... A>
class BoundFreeFunction final : public FreeFunction {
 public:
  using Function = R (*)(A...);
  static constexpr uint32_t kSignature = SignatureOf<A...>();

  explicit BoundFreeFunction(Function function) : mFunction(function) {}
  uint32_t ParamHash() const override { return kSignature; }

 protected:
  void Call(ArgumentCursor& args) override {
    CallWithArguments<R, A...>(args, [&](auto&&... a) -> R { return mFunction(std::forward<decltype(a)>(a)...); });
  }

 private:
  Function mFunction;
};

// A new binding of a free function; the holder destroys it.
template <class R, class... A>
FreeFunction* BindFree(R (*function)(A...)) {
  return new BoundFreeFunction<R, A...>(function);
}

}  // namespace DREV
