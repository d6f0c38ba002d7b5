#pragma once
// Several bindings under one name, called in the order they were bound; owns its members.
#include <vector>

#include "DREV/call/BoundFunction.h"

namespace DREV {

class MulticastFunction final : public BoundFunction {
 public:
  // Made from the binding bound first under the name (never null).
  explicit MulticastFunction(BoundFunction* first);
  ~MulticastFunction() override;
  MulticastFunction(const MulticastFunction&) = delete;
  MulticastFunction& operator=(const MulticastFunction&) = delete;

  // Appends a member; it is called only with arguments that match its own signature.
  void Add(BoundFunction* binding);
  // The first member's signature.
  uint32_t ParamHash() const override;
  const std::vector<BoundFunction*>& Members() const { return mMembers; }

 protected:
  // Every member gets the original arguments; the block ends holding the result of the last
  // member that gave one.
  void Call(void* target, ArgumentCursor& args) override;

 private:
  std::vector<BoundFunction*> mMembers;
};

}  // namespace DREV
