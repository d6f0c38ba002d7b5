#pragma once
// The physics settings of "Config/Physics.xml": switches, gravity, the rest threshold and the
// damping factors every body shares.
#include <string>

#include "DREV/math/Vector3.h"
#include "DREV/stream/Serializable.h"

namespace DREV {

// Size of the settings record as it is stored; not a sizeof.
constexpr int kPhysicsSettingsRecordSize = 40;

struct PhysicsSettings : public Serializable {
  bool Process = true;
  float CollisionEp = 0.01f;  // kept for the file; no step uses it
  Vector3 Gravity{0, -70, 0};
  bool UseQuadTree = true;
  float PhysicsCompDampeningForce = 8.0f;
  float MinSpeedSquared = 25.0f;
  float TorqueDampeningForce = 0.995f;
  float MinTorqueValue = 0.1f;

  // The keys in file order (which is not the member order).
  void Serialize(Stream& stream) override;
  // Reads the one record of the file by field name. A missing file, a field the file lacks or
  // holds in another type, or a value that is not a finite number, is logged and the default
  // takes its place; false then.
  bool Load(const std::string& fileName);
};

}  // namespace DREV
