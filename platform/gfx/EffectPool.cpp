// The shared-parameter store of effects.
#include "EffectPool.h"

namespace plat {

std::shared_ptr<ParamValue> MakeParamValue(const ParamDecl& d) {
  auto v = std::make_shared<ParamValue>();
  v->type = d.type;
  v->arraySize = d.arraySize;
  v->data.assign(ParamTypeFloats(d.type) * (d.arraySize ? d.arraySize : 1), 0.0f);
  for (size_t i = 0; i < d.initial.size() && i < v->data.size(); ++i) v->data[i] = d.initial[i];
  return v;
}

std::shared_ptr<ParamValue> EffectPool::Acquire(const ParamDecl& decl) {
  auto it = mValues.find(decl.name);
  if (it == mValues.end()) {
    auto v = MakeParamValue(decl);
    mValues[decl.name] = v;
    return v;
  }
  if (it->second->type != decl.type || it->second->arraySize != decl.arraySize) return nullptr;
  return it->second;
}

const ParamValue* EffectPool::Find(const std::string& name) const {
  auto it = mValues.find(name);
  return it == mValues.end() ? nullptr : it->second.get();
}

}  // namespace plat
