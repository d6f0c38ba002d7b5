#pragma once
// Makes the components of one class in memory a cog provides, and binds the class's named
// functions into the archetypes that contain it. One static object per class, not owned by
// the cog manager.
#include <cstddef>
#include <new>

namespace DREV {

class Archetype;
class Component;

class ComponentFactory {
 public:
  virtual ~ComponentFactory() = default;
  // Binds the class's named and per-turn functions into an archetype holding the class.
  virtual void RegisterFunctions(Archetype& archetype) { (void)archetype; }
  // Constructs a default component in memory (null for null).
  virtual Component* Construct(void* memory) = 0;
  // Bytes a component of the class needs.
  virtual size_t GetSize() const = 0;
};

// The factory of a default-constructible component class T.
template <class T>
class TypedComponentFactory : public ComponentFactory {
 public:
  Component* Construct(void* memory) override { return memory ? new (memory) T() : nullptr; }
  size_t GetSize() const override { return sizeof(T); }
};

}  // namespace DREV
