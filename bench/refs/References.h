#pragma once
// References the benchmarks measure against, compiled in their own translation unit so that a
// virtual call through them stays a real indirect call (nothing can be inlined or devirtualised).
#include <string>

namespace benchrefs {

struct Callee {
  virtual ~Callee();
  virtual void Add(float v) = 0;
  virtual void AddInt(int v) = 0;
  virtual void Damage(const std::string& kind) = 0;
};

// The one callee; what it sums is read back so the calls are not dropped.
Callee* Target();
double Total();

}  // namespace benchrefs
