#include "physics/PhysicsSettings.h"

#include <cmath>

#include "DREV/base/Files.h"
#include "DREV/base/Log.h"
#include "DREV/console/Console.h"
#include "DREV/stream/Serialization.h"
#include "DREV/stream/XMLLoader.h"

namespace DREV {

void PhysicsSettings::Serialize(Stream& s) {
  SerializeLeaf(s, "Process", Process);
  SerializeLeaf(s, "CollisionEp", CollisionEp);
  SerializeField(s, "Gravity", Gravity);
  SerializeLeaf(s, "UseQuadTree", UseQuadTree);
  SerializeLeaf(s, "MinSpeedSquared", MinSpeedSquared);
  SerializeLeaf(s, "PhysicsCompDampeningForce", PhysicsCompDampeningForce);
  SerializeLeaf(s, "TorqueDampeningForce", TorqueDampeningForce);
  SerializeLeaf(s, "MinTorqueValue", MinTorqueValue);
}

bool PhysicsSettings::Load(const std::string& fileName) {
  const PhysicsSettings defaults;
  if (!FileExists(fileName)) {
    Log("Physics settings file missing: " + fileName + "; using the defaults", LOG_ERROR);
    *this = defaults;
    return false;
  }
  PhysicsSettings read;
  XMLLoader loader(fileName);
  if (loader.StartElement("serializable", nullptr, false, kPhysicsSettingsRecordSize, &read)) {
    read.Serialize(loader);
    loader.EndElement("serializable", false);
  }
  bool valid = loader.IsValid();
  loader.Close();
  if (!valid) {
    // Once a tag is out of place the values after it may come from the wrong elements.
    Log("Physics settings file malformed: " + fileName + "; using the defaults", LOG_ERROR);
    *this = defaults;
    return false;
  }
  bool ok = true;
  auto check = [&](float& value, float fallback, const char* key) {
    if (std::isfinite(value)) return;
    Log(std::string("Physics setting ") + key + " is not a finite number in " + fileName + "; using the default",
        LOG_ERROR);
    value = fallback;
    ok = false;
  };
  check(read.CollisionEp, defaults.CollisionEp, "CollisionEp");
  if (!std::isfinite(read.Gravity.x) || !std::isfinite(read.Gravity.y) || !std::isfinite(read.Gravity.z)) {
    Log("Physics setting Gravity is not a finite vector in " + fileName + "; using the default", LOG_ERROR);
    read.Gravity = defaults.Gravity;
    ok = false;
  }
  check(read.MinSpeedSquared, defaults.MinSpeedSquared, "MinSpeedSquared");
  check(read.PhysicsCompDampeningForce, defaults.PhysicsCompDampeningForce, "PhysicsCompDampeningForce");
  check(read.TorqueDampeningForce, defaults.TorqueDampeningForce, "TorqueDampeningForce");
  check(read.MinTorqueValue, defaults.MinTorqueValue, "MinTorqueValue");
  *this = read;
  return ok;
}

}  // namespace DREV
