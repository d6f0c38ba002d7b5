#pragma once
// A callable bound to one function that reads its arguments from an ArgumentCursor and knows
// its signature. The target is passed as void*: the object the binding's kind expects (a
// singleton for BoundMethod, a Cog for the cog kinds), converted to void* from a pointer of
// exactly that class.
#include <cstdint>
#include <tuple>
#include <type_traits>

#include "DREV/call/ArgumentBuffer.h"

namespace DREV {

class BoundFunction {
 public:
  virtual ~BoundFunction() = default;
  // Calls only when the cursor holds a block whose type word equals the signature and the
  // target is not null; true when the function ran. The block then holds the result, if any.
  bool Invoke(void* target, ArgumentCursor& args);
  // The call itself, for a caller that has made those checks already (once per call is enough).
  void InvokeChecked(void* target, ArgumentCursor& args) { Call(target, args); }
  // Deletes the binding (a multicast first destroys its members).
  virtual void Destroy() { delete this; }
  // The parameter type codes, one per byte, first parameter lowest.
  virtual uint32_t ParamHash() const = 0;

 protected:
  // Unpacks, rewinds, calls and pushes the result; the signature has been checked.
  virtual void Call(void* target, ArgumentCursor& args) = 0;
};

// The steps of every call: read the parameters from the data start in order, rewind the block,
// call f with them, push its result when it has one.
template <class R, class... A, class F>
void CallWithArguments(ArgumentCursor& args, F&& f) {
  args.SeekStart();
  // Braced initialisation reads the values left to right.
  std::tuple<std::decay_t<A>...> values{args.template Pop<std::decay_t<A>>()...};
  args.Rewind();
  // The values are the callee's to keep: a text parameter taken by value is moved, not copied.
  if constexpr (std::is_void_v<R>) {
    std::apply(f, std::move(values));
  } else {
    std::decay_t<R> result = std::apply(f, std::move(values));
    args.Push(result);
  }
}

}  // namespace DREV
