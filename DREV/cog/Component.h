#pragma once
// Base of every component: the owner cog and the owner's Positional, set on attach.
#include <string>

#include "DREV/stream/Serializable.h"

namespace DREV {

class Cog;
class Positional;
class Stream;

class Component : public Serializable {
 public:
  // Writes the "name" and "CompID" attributes; classes call it before their own fields.
  void Serialize(Stream& stream) override;
  MappedValue GetMappedData(const std::string& name) override;
  // Stores the owner and its Positional (none when it has none), then OnAttach.
  virtual void Attach(Cog* owner);
  // A class's own attach work (joining a drev's list, loading assets).
  virtual void OnAttach() {}
  virtual ~Component() = default;
  virtual Cog* GetOwner() const { return mOwner; }
  virtual std::string GetTypeName() const = 0;
  virtual int GetCompID() const = 0;

  Positional* GetPositional() const { return mPositional; }

 protected:
  Cog* mOwner = nullptr;
  Positional* mPositional = nullptr;
};

}  // namespace DREV
