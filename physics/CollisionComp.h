#pragma once
// Lets a cog collide with the terrain, the world's walls and other colliding cogs. Only cogs
// with a PhysicsComp are tested (each step, by the physics drev); the others are obstacles.
// Every contact is sent to the cog as "CollideMap" or "CollideObj" and, unless switched off,
// resolved with restitution and friction.
#include <cstdint>
#include <vector>

#include "DREV/cog/CompID.h"
#include "DREV/cog/Component.h"
#include "DREV/cog/ComponentFactory.h"
#include "physics/CollisionData.h"
#include "physics/TerrainPlanes.h"

namespace DREV {

class PhysicsComp;

class CollisionComp : public Component {
 public:
  CollisionComp() = default;
  // Leaves the list it joined.
  ~CollisionComp() override;
  CollisionComp(const CollisionComp&) = delete;
  CollisionComp& operator=(const CollisionComp&) = delete;

  void Serialize(Stream& stream) override;
  // Finds the cog's PhysicsComp and joins the dynamic list with one, the static list without.
  void OnAttach() override;
  std::string GetTypeName() const override { return "CollisionComp"; }
  int GetCompID() const override { return COMP_COLLISIONCOMP; }

  // One step's tests; true when anything was touched.
  virtual bool Collide();

  PhysicsComp* GetPhysics() const { return mPhysics; }
  int GetMapContactCount() const { return mMapContacts; }
  int GetObjectContactCount() const { return mObjectContacts; }

  float Restitution = 1.0f;
  bool CollideWithHeightmap = true;
  bool UseObjectCollision = true;
  bool UseHeightmapCollision = true;
  bool UseFriction = true;
  float StaticFriction = 0;
  float KineticFriction = 0;

  // A body the quad tree found near this one, as a step's collision test keeps it.
  struct Candidate {
    uint32_t id;
    Cog* cog;
    CollisionComp* collider;
  };
  // The storage of one collision test, reused from step to step.
  struct Scratch {
    std::vector<Positional*> found;
    std::vector<Candidate> others;
  };

 private:
  static Scratch& TakeScratch();
  static void GiveBackScratch();
  bool CollideObjectsByList();
  bool CollideObjectsByTree();
  bool CollideMapAndPlanes();
  // Tests the sphere against the other collider's sphere (list path); true on contact.
  bool TestListObstacle(CollisionComp& other);
  // Applies the plane response for a contact record.
  void PlaneResponse(const CollisionData& record);
  // The impulse exchange with another collider.
  void ObjectResponse(CollisionComp& other, const CollisionData& record);
  void RestCheck();
  // Whether the cog still lives after a handler ran.
  bool StillAlive() const;

  int mMapContacts = 0;
  int mObjectContacts = 0;
  PhysicsComp* mPhysics = nullptr;
  bool mDynamic = false;
  uint32_t mOwnerID = 0;
  std::vector<WorldPlane> mPlanes;  // scratch for the terrain planes
};

class CollisionCompFactory : public TypedComponentFactory<CollisionComp> {
 public:
  static CollisionCompFactory& Instance();
};

// Sphere (centre c, radius r) against plane: contact when n.c + d <= r; the record then holds
// the body moved out along n.
bool SpherePlaneContact(const Vector3& position, const Vector3& centre, float radius, const WorldPlane& plane,
                        CollisionData& out);

}  // namespace DREV
