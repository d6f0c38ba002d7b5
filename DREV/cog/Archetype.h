#pragma once
// A named recipe for cogs in the cog manager's archetype table.
#include <cstdint>
#include <string>

namespace DREV {

class BoundFunction;
class Cog;

class Archetype {
 public:
  // A new cog with the given ID, or null.
  virtual Cog* CreateCog(uint32_t id) = 0;
  // A binding the archetype takes ownership of, under a name.
  virtual void AddFunction(const std::string& name, BoundFunction* binding) {
    (void)name;
    (void)binding;
  }
  // One of the cog manager's mapped functions under a name; stays the manager's.
  virtual void AddMappedFunction(const std::string& name, BoundFunction* binding) {
    (void)name;
    (void)binding;
  }
  // A per-turn function the archetype owns.
  virtual void AddUpdateFunction(BoundFunction* binding) { (void)binding; }
  // A per-turn mapped function; stays the manager's.
  virtual void AddMappedUpdateFunction(BoundFunction* binding) { (void)binding; }
  virtual std::string GetName() const = 0;
  // Writes the archetype's documentation file when the cog manager asks for it.
  virtual void WriteDoc() = 0;
  virtual ~Archetype() = default;
};

}  // namespace DREV
