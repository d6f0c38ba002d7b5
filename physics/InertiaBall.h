#pragma once
// Binds a cog's collision shape to the mass properties of a closed triangle mesh, and computes
// those: volume, centre of mass and inertia tensor at unit density.
#include <cstdint>

#include "DREV/cog/CompID.h"
#include "DREV/cog/Component.h"
#include "DREV/cog/ComponentFactory.h"
#include "DREV/math/Matrix4.h"
#include "DREV/math/Vector3.h"

namespace DREV {

class CollisionComp;

class InertiaBall : public Component {
 public:
  // Finds the cog's CollisionComp.
  void OnAttach() override;
  std::string GetTypeName() const override { return "InertiaBall"; }
  int GetCompID() const override { return COMP_INERTIABALL; }
  CollisionComp* GetCollision() const { return mCollision; }

  // Triangles of 16-bit vertex indices, counter-clockwise seen from outside. The inertia about
  // the origin goes into the upper-left 3x3 of inertia; its other entries are left as they are.
  // Triangles naming a vertex beyond vertexCount are skipped; false when any was.
  static bool ComputeMassProperties(const uint16_t* indices, const Vector3* vertices, uint32_t vertexCount,
                                    uint32_t triangleCount, float& mass, Vector3& centre, Matrix4& inertia);

 private:
  CollisionComp* mCollision = nullptr;
};

class InertiaBallFactory : public TypedComponentFactory<InertiaBall> {
 public:
  static InertiaBallFactory& Instance();
};

}  // namespace DREV
