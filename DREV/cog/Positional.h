#pragma once
// The component that places a cog in the world: position, velocity, orientation, bounds,
// visibility, and its filing in the quad tree.
#include <cstdint>

#include "DREV/cog/CompID.h"
#include "DREV/cog/Component.h"
#include "DREV/cog/ComponentFactory.h"
#include "DREV/math/BoundingBox.h"
#include "DREV/math/Matrix4.h"
#include "DREV/math/Quat.h"
#include "DREV/math/Vector3.h"

namespace DREV {

struct QTreeNode;

class Positional : public Component {
 public:
  Positional();
  ~Positional() override;  // leaves the quad tree

  void Serialize(Stream& stream) override;
  std::string GetTypeName() const override { return CompTypeNameOf(COMP_POSITIONAL); }
  int GetCompID() const override { return COMP_POSITIONAL; }

  void SetPosition(float x, float y, float z);
  // Re-files the object after its position or bounds changed directly.
  void UpdateTree();
  void ResetPosition();

  void GetWorldBox(float out[6]) const;
  Vector3 GetWorldCenter() const;
  void GetWorldSphere(float out[4]) const;
  Vector3 GetWorldSphereCenter() const;
  Vector3 GetBoxSize() const;
  // Radius about the position, in x and z, that holds the local box and the sphere both: what
  // the quad tree files and queries by. Bounds that are not finite reach without limit.
  float GetTreeRadius() const;
  // How far above or below height 0 the box and the sphere reach (without limit when not finite).
  float GetHeightReach() const;
  static bool Intersects(const Positional& a, const Positional& b);

  const BoundingBox& GetLocalBox() const { return mLocalBox; }
  void SetLocalBox(const BoundingBox& box) { mLocalBox = box; }
  const Vector3& GetLocalSphereCenter() const { return mSphereCenter; }
  void SetLocalSphereCenter(const Vector3& c) { mSphereCenter = c; }
  float GetRadius() const { return mRadius; }
  void SetRadius(float r) { mRadius = r; }

  // The named functions.
  void FnResetPosition() { ResetPosition(); }
  void FnSetPosition(Vector3 p) { SetPosition(p.x, p.y, p.z); }
  Vector3 FnGetPosition() { return Position; }
  void FnSetOrientation(Quat q) { Orientation = q; }
  Quat FnGetOrientation() { return Orientation; }
  void FnSetVelocity(Vector3 v) { Velocity = v; }
  void FnSetDirection(Vector3 d);
  Vector3 FnGetDirection();

  Vector3 Position;
  Vector3 Velocity;
  Quat Orientation;
  Matrix4 WorldMatrix;  // written and read by the drawing components
  int32_t TreeLevel = 0;
  int32_t TreeCellI = 0;
  int32_t TreeCellJ = 0;
  bool Filed = false;
  bool Visible = true;
  bool Drawn = true;
  bool InView = false;
  QTreeNode* TreeNode = nullptr;
  int32_t NodeIndex = -1;
  uint32_t BoundingType = 0;  // 1 box, anything else sphere
  // Bit 0: the body rests this step (physics skips its integration once).
  int32_t Flags = 0;
  // Kept out of the visibility pass: trigger volumes are filed for overlap queries only.
  bool SkipVisibility = false;

 private:
  BoundingBox mLocalBox;
  Vector3 mSphereCenter;
  float mRadius = 0;
};

class PositionalFactory : public TypedComponentFactory<Positional> {
 public:
  void RegisterFunctions(Archetype& archetype) override;
  static PositionalFactory& Instance();
};

}  // namespace DREV
