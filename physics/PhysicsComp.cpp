/*
 * Moves a body through one fixed step: gathered forces, gravity and drag change the velocity, the
 * new velocity moves the position, and the spin turns the orientation. Callers add to mForce
 * between steps; Integrate spends it and leaves a damping force as the start of the next sum.
 * Other code can change the Positional in between, so Integrate checks for non-finite values
 * before and after its work and falls back to the last finite state.
 */
#include "physics/PhysicsComp.h"

#include <cmath>
#include <string>

#include "DREV/base/Log.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/Positional.h"
#include "DREV/console/Console.h"
#include "DREV/stream/Serialization.h"
#include "physics/PhysicsDrev.h"

namespace DREV {

bool IsFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool IsFinite(const Quat& q) {
  return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

Quat HamiltonProduct(const Quat& a, const Quat& b) {
  return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
          a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}

PhysicsCompFactory& PhysicsCompFactory::Instance() {
  static PhysicsCompFactory factory;
  return factory;
}

PhysicsComp::~PhysicsComp() {
  if (PhysicsDrev* drev = GetPhysicsDrev()) drev->Bodies().Remove(this);
}

void PhysicsComp::Serialize(Stream& s) {
  Component::Serialize(s);
  // A mass below 0 makes a body climb for ever; 0 leaves it unmoved by forces.
  SerializeLeaf(s, "MassVal", MassVal, ValueRange{0, 1e6, true});
  SerializeLeaf(s, "UseGravity", UseGravity);
  SerializeLeaf(s, "UseAirResistance", UseAirResistance);
  SerializeLeaf(s, "AirResistScalar", AirResistScalar, ValueRange{0, 1000});
  SerializeLeaf(s, "DisableRotation", DisableRotation);
  SerializeLeaf(s, "DisableForceDampening", DisableForceDampening);
}

void PhysicsComp::OnAttach() {
  if (MassVal != 0 && std::isfinite(MassVal)) mInverseMass = 1.0f / MassVal;
  SetInertiaSphere(1.0f);
  if (mPositional) {
    if (IsFinite(mPositional->Position)) mGoodPosition = mPositional->Position;
    if (IsFinite(mPositional->Orientation)) mGoodOrientation = mPositional->Orientation;
  }
  if (PhysicsDrev* drev = GetPhysicsDrev()) drev->Bodies().Add(this);
}

void PhysicsComp::SetMass(float m) {
  MassVal = m;
  if (m != 0 && std::isfinite(m)) mInverseMass = 1.0f / m;
}

// Scaling by the mass cancels the division in Integrate; at mass 0 nothing is added.
void PhysicsComp::AddAcceleration(float x, float y, float z) { mForce += Vector3{x, y, z} * MassVal; }

void PhysicsComp::ApplyForce(float magnitude, Vector3 direction) {
  if (!std::isfinite(magnitude) || !IsFinite(direction)) {
    if (!mReported) {
      mReported = true;
      Log("PhysicsComp of cog " + std::to_string(mOwner ? mOwner->GetID() : 0) +
              ": a force that is not a finite number was ignored",
          LOG_ERROR);
    }
    return;
  }
  PhysicsDrev* drev = GetPhysicsDrev();
  // Without a drev or while paused this is 0 and the push is lost; a magnitude of 120 in a turn of
  // 0.02 s adds 2.4.
  float frame = drev ? drev->FrameSeconds() : 0.0f;
  mForce += direction.Normalized() * (magnitude * frame);
}

void PhysicsComp::SetSpin(Vector3 direction, float rate) {
  // Height is dropped and the rest turned a quarter about y: (3, 7, 4) gives (-4, 0, 3) of length
  // 5, so a rate of 10 yields (-8, 0, 6).
  Vector3 axis{-direction.z, 0, direction.x};
  float length = axis.Length();
  mAngularVelocity = length > 0 ? axis * (rate / length) : Vector3{};
}

void PhysicsComp::SetInertiaSphere(float radius) {
  // Solid sphere, 2/5 m r squared: mass 5 and radius 1 give 2, and an inverse of 0.5.
  float i = 0.4f * MassVal * radius * radius;
  // A massless body has no inertia to invert: it takes no spin from impulses.
  float inv = (i != 0 && std::isfinite(i)) ? 1.0f / i : 0.0f;
  mInertia = Matrix4{};
  mInverseInertia = Matrix4{};
  // Zeroes all sixteen entries, [3][3] included, so that just the upper-left 3x3 carries inertia.
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) mInertia.m[r][c] = mInverseInertia.m[r][c] = 0;
  }
  for (int k = 0; k < 3; ++k) {
    mInertia.m[k][k] = i;
    mInverseInertia.m[k][k] = inv;
  }
}

Matrix4 PhysicsComp::GetWorldInverseInertia() const {
  Matrix4 r = Matrix4::FromRotation(mPositional ? mPositional->Orientation : Quat{});
  return r * mInverseInertia * r.Transpose();
}

// Needs mPositional, which Integrate checks first. MassVal is not repaired, so a body with a
// non-finite mass is put back on each step until its mass is finite again.
bool PhysicsComp::Recover() {
  Positional& p = *mPositional;
  if (IsFinite(p.Position) && IsFinite(p.Velocity) && IsFinite(p.Orientation) && IsFinite(mForce) &&
      IsFinite(mAcceleration) && IsFinite(mAngularVelocity) && std::isfinite(MassVal)) {
    return false;
  }
  if (!mReported) {
    mReported = true;
    Log("PhysicsComp of cog " + std::to_string(mOwner ? mOwner->GetID() : 0) +
            ": position, velocity, force or mass not a finite number; the body is stopped",
        LOG_ERROR);
  }
  p.Position = mGoodPosition;
  p.Orientation = mGoodOrientation;
  p.Velocity = {};
  mForce = {};
  mAcceleration = {};
  mAngularVelocity = {};
  p.UpdateTree();
  return true;
}

void PhysicsComp::KeepGoodState() {
  mGoodPosition = mPositional->Position;
  mGoodOrientation = mPositional->Orientation;
}

void PhysicsComp::Integrate(float dt) {
  if (!mPositional) return;
  Positional& p = *mPositional;
  // A resting body leaves mForce unspent, so pushes made meanwhile wait for the next step it
  // takes.
  if (p.Flags & kRestFlag) return;
  // Has to precede KeepGoodState, which would otherwise store the very values the fallback is
  // there to replace.
  if (Recover()) return;
  KeepGoodState();

  PhysicsDrev* drev = GetPhysicsDrev();
  static const PhysicsSettings kDefaults;
  const PhysicsSettings& settings = drev ? drev->GetSettings() : kDefaults;

  float m = MassVal;
  if (UseGravity) {
    mForce += (mAcceleration + settings.Gravity) * m;
  } else {
    mForce += mAcceleration * m;
  }
  if (UseAirResistance) mForce -= p.Velocity * AirResistScalar;

  mPreviousPosition = p.Position;
  mPreviousVelocity = p.Velocity;
  // A mass of 0 uses the inverse kept from the last non-zero mass (0 when there never was one).
  float inverse = m != 0 ? 1.0f / m : mInverseMass;
  p.Velocity += mForce * (inverse * dt);
  p.Position += p.Velocity * dt;

  mLastForce = mForce;
  mLastDt = dt;
  mForce = {};
  // Opens the next step's sum, using the velocity before this step's collisions: speed 10 and a
  // setting of 0.5 leave a force of -5. A SetForce before that step overwrites it.
  if (!DisableForceDampening) mForce = p.Velocity * -settings.PhysicsCompDampeningForce;

  Quat spin{0, mAngularVelocity.x, mAngularVelocity.y, mAngularVelocity.z};
  // Taken from the spin before it is damped below, so the damping first shows in the next step's
  // turn.
  Quat qdot = HamiltonProduct(p.Orientation, spin) * 0.5f;
  mPreviousOrientation = p.Orientation;
  mAngularVelocity *= settings.TorqueDampeningForce;
  if (mAngularVelocity.Length() <= settings.MinTorqueValue) mAngularVelocity = {};
  if (!DisableRotation) {
    Quat& q = p.Orientation;
    q = {q.w + qdot.w * dt, q.x + qdot.x * dt, q.y + qdot.y * dt, q.z + qdot.z * dt};
    // Adding the turn lengthens a unit quaternion: a spin of 60 over 1/60 s gives a squared length
    // of 1.25, hence the scaling back to 1.
    float len2 = q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z;
    if (len2 < 0.00001f) {
      q = Quat{};
    } else {
      float inv = 1.0f / std::sqrt(len2);
      q = {q.w * inv, q.x * inv, q.y * inv, q.z * inv};
    }
  }
  // Catches values that overflowed during this step; Recover has then updated the tree itself.
  if (Recover()) return;
  p.UpdateTree();
}

}  // namespace DREV
