#include "CallReference.h"

namespace benchtools {

namespace {
struct HealthTarget : CallTarget {
  void Damage(const std::string& kind) override { hits += kind.size(); }
  void DamageBy(int32_t amount) override { hits += size_t(amount); }
};
}  // namespace

CallTarget* MakeCallTarget() {
  static HealthTarget target;
  return &target;
}

}  // namespace benchtools
