#pragma once
// A command of no object, calling a free function, which it owns.
#include "DREV/call/FreeFunction.h"
#include "DREV/console/Command.h"

namespace DREV {

class FreeCommand final : public Command {
 public:
  explicit FreeCommand(FreeFunction* function);
  ~FreeCommand() override;
  FreeCommand(const FreeCommand&) = delete;
  FreeCommand& operator=(const FreeCommand&) = delete;

  uint32_t ParamHash() const override;
  bool Call(ArgumentCursor& args) override;
  bool CallNoArgs() override;

 private:
  FreeFunction* mFunction;
};

// A command calling a free function.
template <class R, class... A>
Command* MakeCommand(R (*function)(A...)) {
  return new FreeCommand(BindFree(function));
}

}  // namespace DREV
