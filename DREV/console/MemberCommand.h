#pragma once
// A command on a target object with a bound member function, which it owns.
#include "DREV/call/BoundMethod.h"
#include "DREV/console/Command.h"

namespace DREV {

class MemberCommand final : public Command {
 public:
  // target is converted to void* from the class the binding expects (see MakeCommand).
  MemberCommand(void* target, BoundFunction* function);
  ~MemberCommand() override;
  MemberCommand(const MemberCommand&) = delete;
  MemberCommand& operator=(const MemberCommand&) = delete;

  uint32_t ParamHash() const override;
  bool Call(ArgumentCursor& args) override;
  bool CallNoArgs() override;

 private:
  void* mTarget;
  BoundFunction* mFunction;
};

// A command calling method on object; the pointer is converted to the method's own class first.
template <class T, class C, class R, class... A>
Command* MakeCommand(T* object, R (C::*method)(A...)) {
  C* target = object;
  return new MemberCommand(static_cast<void*>(target), BindMethod(method));
}
template <class T, class C, class R, class... A>
Command* MakeCommand(T* object, R (C::*method)(A...) const) {
  C* target = const_cast<C*>(static_cast<const C*>(object));
  return new MemberCommand(static_cast<void*>(target), BindMethod(method));
}

}  // namespace DREV
