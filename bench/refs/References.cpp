/*
 * Keeps one running sum in a file-local object that callers reach through an abstract pointer; a
 * damage call adds its string's length.
 */
#include "References.h"

namespace benchrefs {

namespace {

struct Summer final : Callee {
  void Add(float v) override { total += v; }
  void AddInt(int v) override { total += v; }
  void Damage(const std::string& kind) override { total += double(kind.size()); }
  double total = 0;
};

Summer gSummer;

}  // namespace

Callee::~Callee() = default;

Callee* Target() { return &gSummer; }

double Total() { return gSummer.total; }

}  // namespace benchrefs
