#pragma once
// A command whose arguments have declared ranges, checked before it runs, from the console line
// and from scripts alike: an argument outside is logged once with the command and argument and
// clamped, or the call is refused; an argument of another kind (text where a number is asked)
// refuses the call, logged the same way. Only int, unsigned and float arguments have ranges.
#include <memory>
#include <string>
#include <vector>

#include "DREV/base/ValueRange.h"
#include "DREV/console/Command.h"

namespace DREV {

// The range of the argument at index (0 the first).
struct ArgumentRange {
  int index;
  ValueRange range;
};

class CheckedCommand : public Command {
 public:
  CheckedCommand(std::string name, Command* inner, std::vector<ArgumentRange> ranges);
  uint32_t ParamHash() const override { return mInner->ParamHash(); }
  bool Call(ArgumentCursor& args) override;
  bool CallNoArgs() override;

 private:
  std::string mName;
  std::unique_ptr<Command> mInner;
  std::vector<ArgumentRange> mRanges;
};

}  // namespace DREV
