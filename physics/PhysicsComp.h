#pragma once
// The rigid body of a cog: mass, forces, a constant acceleration, spin and an inertia tensor.
// Its position, velocity and orientation are those of the cog's Positional; the physics drev
// integrates it once per fixed step.
#include "DREV/cog/CompID.h"
#include "DREV/cog/Component.h"
#include "DREV/cog/ComponentFactory.h"
#include "DREV/math/Matrix4.h"
#include "DREV/math/Quat.h"
#include "DREV/math/Vector3.h"

namespace DREV {

// Bit 0 of the Positional's flag word: the body rests for one step.
constexpr int32_t kRestFlag = 1;

class PhysicsComp : public Component {
 public:
  PhysicsComp() = default;
  // Leaves the physics drev's list.
  ~PhysicsComp() override;
  PhysicsComp(const PhysicsComp&) = delete;
  PhysicsComp& operator=(const PhysicsComp&) = delete;

  void Serialize(Stream& stream) override;
  // Inverse mass, a unit-sphere inertia, and joins the drev's integration list.
  void OnAttach() override;
  std::string GetTypeName() const override { return "PhysicsComp"; }
  int GetCompID() const override { return COMP_PHYSICSCOMP; }

  float GetMass() const { return MassVal; }
  float GetInverseMass() const { return mInverseMass; }
  // A mass of 0 keeps the previous inverse mass; the inertia is not recomputed.
  void SetMass(float m);
  void SetForce(float x, float y, float z) { mForce = {x, y, z}; }
  const Vector3& GetForce() const { return mForce; }
  void SetConstantAcceleration(float x, float y, float z) { mAcceleration = {x, y, z}; }
  const Vector3& GetConstantAcceleration() const { return mAcceleration; }
  // An acceleration for the next step, whatever the mass.
  void AddAcceleration(float x, float y, float z);
  // A push for this turn: magnitude along the direction, scaled by the turn's game time, so
  // the turns since the last step add up. A zero direction adds nothing.
  void ApplyForce(float magnitude, Vector3 direction);
  // Spin about the horizontal axis across the direction of travel; none for a vertical or zero
  // direction.
  void SetSpin(Vector3 direction, float rate);
  void SetInertiaSphere(float radius);
  // R x inverse tensor x transpose(R) for the cog's orientation.
  Matrix4 GetWorldInverseInertia() const;
  // One step; called by the physics drev only.
  void Integrate(float dt);

  const Vector3& GetAngularVelocity() const { return mAngularVelocity; }
  void SetAngularVelocity(const Vector3& w) { mAngularVelocity = w; }
  const Matrix4& GetInertia() const { return mInertia; }
  const Vector3& GetPreviousPosition() const { return mPreviousPosition; }
  const Vector3& GetPreviousVelocity() const { return mPreviousVelocity; }
  const Vector3& GetLastForce() const { return mLastForce; }
  // The state is not finite: it was reported and the body stopped where it last was finite.
  bool WasStopped() const { return mReported; }

  bool UseGravity = true;
  bool DisableRotation = false;
  bool UseAirResistance = false;
  float AirResistScalar = 0;
  bool DisableForceDampening = false;
  float MassVal = 1.0f;

 private:
  // Puts a body whose state stopped being finite back to its last finite state, at rest, and
  // reports it once; true when it had to.
  bool Recover();
  void KeepGoodState();

  Vector3 mAngularVelocity;
  Quat mPreviousOrientation{0, 0, 0, 0};
  float mInverseMass = 0;
  Vector3 mAcceleration;
  Vector3 mForce;
  Vector3 mLastForce;
  float mLastDt = 0;
  Vector3 mPreviousVelocity;
  Vector3 mPreviousPosition;
  Matrix4 mInertia;
  Matrix4 mInverseInertia;
  Vector3 mGoodPosition;
  Quat mGoodOrientation;
  bool mReported = false;
};

class PhysicsCompFactory : public TypedComponentFactory<PhysicsComp> {
 public:
  static PhysicsCompFactory& Instance();
};

// Whether every component is a finite number.
bool IsFinite(const Vector3& v);
bool IsFinite(const Quat& q);
// The Hamilton product a b.
Quat HamiltonProduct(const Quat& a, const Quat& b);

}  // namespace DREV
