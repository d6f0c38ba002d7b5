// Where the trap kinds enter the behaviour registry, one instance each.
#include "game/core/BehaviorRegistry.h"
#include "game/core/Behaviors.h"
#include "game/traps/TrapBehaviors.h"

namespace DREV {

namespace {

// Looks a behaviour up by its exact, case-sensitive name. The instances are function statics,
// built together on the first call and kept until the program ends, so a returned pointer stays
// good that long and later calls give the same one.
TrapBehavior* InstanceOf(const std::string& name) {
  static FanTrap fan;
  static AxeTrap axe;
  static PitTrap pit;
  static HammerTrap hammer;
  static SpringTrap spring;
  static SatelliteTrap satellite;
  static MissileTrap missile;
  static PoisonMistTrap poisonMist;
  static BugZapperTrap bugZapper;
  static LaserTurretTrap laserTurret;
  static LightBulbTrap lightBulb;
  static FlameTrap flame;
  static VortexTrap vortex;
  static BasicTrap basic;
  static StatusEffectTrap statusEffect;
  static NoneTrap none;
  const std::pair<const char*, TrapBehavior*> all[] = {
      {"Fan", &fan},
      {"Axe", &axe},
      {"Pit", &pit},
      {"Hammer", &hammer},
      {"Spring", &spring},
      {"Satellite", &satellite},
      {"Missile", &missile},
      {"PoisonMist", &poisonMist},
      {"BugZapper", &bugZapper},
      {"LaserTurret", &laserTurret},
      {"LightBulb", &lightBulb},
      {"Flame", &flame},
      {"Vortex", &vortex},
      {"Basic", &basic},
      {"StatusEffect", &statusEffect},
      {"None", &none},
  };
  for (const auto& [n, behavior] : all) {
    // The std::string on the left makes this a comparison of characters, not of pointers.
    if (name == n) return behavior;
  }
  return nullptr;
}

}  // namespace

// Each name of kTrapBehaviorNames, in table order, as its behaviour is built.
void RegisterTrapBehaviors(BehaviorRegistry& registry) {
  for (const char* name : kTrapBehaviorNames) {
    // A table name with no entry in InstanceOf gives null and is passed over without a report, so
    // a new trap kind needs both its name in kTrapBehaviorNames and its pair above.
    if (TrapBehavior* behavior = InstanceOf(name)) registry.RegisterTrap(name, behavior);
  }
}

}  // namespace DREV
