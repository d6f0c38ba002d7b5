#pragma once
// The interface through which a cog's named functions are called.
#include <string>

namespace DREV {

class BoundFunction;
class ArgumentCursor;

class CallTarget {
 public:
  // The named call: unknown names do nothing, a signature mismatch is logged.
  virtual void CallFunction(const std::string& name, ArgumentCursor& cursor) = 0;
  // The named call with an empty buffer from the pool.
  virtual void CallFunctionNoArgs(const std::string& name);
  // The binding under that exact name, or null.
  virtual BoundFunction* FindFunction(const std::string& name) {
    (void)name;
    return nullptr;
  }

 protected:
  ~CallTarget() = default;
};

}  // namespace DREV
