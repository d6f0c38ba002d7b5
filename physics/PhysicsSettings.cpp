#include "physics/PhysicsSettings.h"

#include <cmath>

#include "DREV/base/Files.h"
#include "DREV/base/Log.h"
#include "DREV/base/ValueRange.h"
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
  // A file of another version keeps what it holds by name; the loader reports the rest.
  XMLLoader loader(fileName, XMLLoader::Match::BY_NAME);
  if (loader.StartElement("serializable", nullptr, false, kPhysicsSettingsRecordSize, &read)) {
    read.Serialize(loader);
    loader.EndElement("serializable", false);
  }
  loader.Close();
  const bool valid = loader.IsValid();
  if (!valid) {
    Log("Physics settings file malformed: " + fileName + "; using the defaults", LOG_ERROR);
    *this = defaults;
    return false;
  }
  // Each setting has its range; one outside is clamped, or the default is kept.
  bool ok = loader.Matched();
  auto check = [&](float& value, float fallback, const std::string& key, ValueRange range) {
    if (CheckValue(value, fallback, range, fileName, key) != RangeCheck::INSIDE) ok = false;
  };
  check(read.CollisionEp, defaults.CollisionEp, "CollisionEp", {0, 1000});
  Vector3 gravity = read.Gravity;
  const ValueRange gravityRange{-10000, 10000};
  check(gravity.x, defaults.Gravity.x, "Gravity.x", gravityRange);
  check(gravity.y, defaults.Gravity.y, "Gravity.y", gravityRange);
  check(gravity.z, defaults.Gravity.z, "Gravity.z", gravityRange);
  // A part that is not a number makes the whole vector the default's.
  const bool refused =
      !std::isfinite(read.Gravity.x) || !std::isfinite(read.Gravity.y) || !std::isfinite(read.Gravity.z);
  read.Gravity = refused ? defaults.Gravity : gravity;
  check(read.MinSpeedSquared, defaults.MinSpeedSquared, "MinSpeedSquared", {0, 1e6});
  // Negative damping feeds energy in: bodies speed up for ever.
  check(read.PhysicsCompDampeningForce, defaults.PhysicsCompDampeningForce, "PhysicsCompDampeningForce", {0, 1000});
  check(read.TorqueDampeningForce, defaults.TorqueDampeningForce, "TorqueDampeningForce", {0, 1});
  check(read.MinTorqueValue, defaults.MinTorqueValue, "MinTorqueValue", {0, 1e6});
  *this = read;
  return ok;
}

}  // namespace DREV
