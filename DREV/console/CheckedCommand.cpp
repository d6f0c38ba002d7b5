/*
 * Wraps another command so that its arguments pass two checks before it runs. Call compares the
 * type code at each position with the wrapped command's signature, then reads the values in order
 * and hands the int, unsigned and float ones to CheckAt, which writes a clamped value back into
 * the argument block. The cursor is then put back where it stood, so the wrapped command reads the
 * corrected values from the same block.
 */
#include "DREV/console/CheckedCommand.h"

#include <cstring>

#include "DREV/base/TypeCode.h"

namespace DREV {

namespace {

const char* KindName(uint8_t code) {
  switch (code) {
    case TYPE_INT: return "a whole number";
    case TYPE_UINT: return "an unsigned number";
    case TYPE_FLOAT: return "a number";
    case TYPE_BOOL: return "a bool";
    case TYPE_STRING: return "a text";
    default: return "a value of its kind";
  }
}

// Checks the number under the cursor and writes a clamped one back in place.
template <class T>
RangeCheck CheckAt(ArgumentCursor& args, const ValueRange* range, const std::string& where, const std::string& what) {
  // The offset is taken before Pop moves the cursor on, because a clamped value has to go back to
  // the place it was read from.
  const uint32_t at = args.Position();
  T value = args.Pop<T>();
  if (!range) return RangeCheck::INSIDE;
  const RangeCheck verdict = CheckValue(value, value, *range, where, what, false);
  if (verdict == RangeCheck::CLAMPED) std::memcpy(args.Buffer()->data + at, &value, sizeof value);
  return verdict;
}

}  // namespace

CheckedCommand::CheckedCommand(std::string name, Command* inner, std::vector<ArgumentRange> ranges)
    : mName(std::move(name)), mInner(inner), mRanges(std::move(ranges)) {}

bool CheckedCommand::Call(ArgumentCursor& args) {
  if (!args.Held()) return false;
  const uint32_t signature = ParamHash();
  for (int i = 0; i < kMaxArguments; ++i) {
    // The signature holds one code per byte, the first argument in the lowest: 0x0201 asks for
    // code 1 first and code 2 second.
    const uint8_t wanted = uint8_t(signature >> (8 * i));
    const uint8_t given = args.TypeAt(i);
    if (wanted == given) continue;
    const std::string what = "argument " + std::to_string(i + 1);
    LogOnce(mName + "\n" + what + "\nkind", mName + ": " + what + " is not " + KindName(wanted) + "; refused");
    return false;
  }
  const uint32_t position = args.Position();
  args.SeekStart();
  bool refused = false;
  for (int i = 0; i < int(args.Count()) && !refused; ++i) {
    const ValueRange* range = nullptr;
    // The search does not stop at a match, so of two ranges for the same index the later one
    // counts.
    for (const ArgumentRange& r : mRanges)
      if (r.index == i) range = &r.range;
    const std::string what = "argument " + std::to_string(i + 1);
    RangeCheck verdict = RangeCheck::INSIDE;
    switch (args.TypeAt(i)) {
      case TYPE_INT: verdict = CheckAt<int32_t>(args, range, mName, what); break;
      case TYPE_UINT: verdict = CheckAt<uint32_t>(args, range, mName, what); break;
      case TYPE_FLOAT: verdict = CheckAt<float>(args, range, mName, what); break;
      case TYPE_BOOL: args.Pop<bool>(); break;
      case TYPE_STRING: args.PopString(); break;
      // A value that is not popped leaves the cursor standing on it, so later arguments could not
      // be read from the right place. Ending the loop keeps the verdict at INSIDE, and the call
      // goes on.
      default: i = kMaxArguments; break;  // ranges stop at a value of another kind
    }
    refused = verdict == RangeCheck::REFUSED;
  }
  args.Seek(position);
  return !refused && mInner->Call(args);
}

bool CheckedCommand::CallNoArgs() {
  ArgumentCursor args = ArgumentBuffer::Acquire();
  return Call(args);
}

}  // namespace DREV
