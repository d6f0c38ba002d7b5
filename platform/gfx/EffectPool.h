#pragma once
// Stands in for ID3DXEffectPool: the store of parameters marked shared. Every effect made with
// the pool reads and writes one value per shared name, so a value set once (the per-frame view
// and projection, the sun's colours) reaches every effect.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "EffectSource.h"

namespace plat {

class BaseTexture;

// The value of one parameter; effects hold it directly or share it through a pool.
struct ParamValue {
  ParamType type = ParamType::Float;
  unsigned arraySize = 0;
  std::vector<float> data;  // ParamTypeFloats(type) * max(arraySize, 1) floats
  BaseTexture* texture = nullptr;
};

class EffectPool {
 public:
  // The shared value of a name, made from the declaration when the pool has none yet; null when
  // the pool holds the name with another type or array size.
  std::shared_ptr<ParamValue> Acquire(const ParamDecl& decl);
  // The value stored under a name, or null.
  const ParamValue* Find(const std::string& name) const;
  size_t Size() const { return mValues.size(); }

 private:
  std::map<std::string, std::shared_ptr<ParamValue>> mValues;
};

// A new value for a declaration, filled with its initial values.
std::shared_ptr<ParamValue> MakeParamValue(const ParamDecl& decl);

}  // namespace plat
