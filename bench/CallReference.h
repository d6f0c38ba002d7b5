#pragma once
// The reference of the named-call benchmarks: a virtual call whose target is made in another
// translation unit, so the compiler can neither see the object's type nor inline the call.
#include <cstdint>
#include <string>

namespace benchtools {

struct CallTarget {
  virtual ~CallTarget() = default;
  virtual void Damage(const std::string& kind) = 0;
  virtual void DamageBy(int32_t amount) = 0;
  size_t hits = 0;
};

// A target of a class this translation unit does not know.
CallTarget* MakeCallTarget();

}  // namespace benchtools
