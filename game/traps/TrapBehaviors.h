#pragma once
// The trap kinds. BasicTrap is the base behaviour whole (the "Basic" kind) and the defaults of
// every other kind; each kind replaces the operations its table entry names. All state lives in
// the TrapData each operation is handed.
#include <functional>
#include <string>

#include "DREV/math/Color.h"
#include "DREV/math/Vector3.h"
#include "game/core/Behaviors.h"
#include "game/traps/TrapData.h"

namespace DREV {

class Cog;
class Model;
class Positional;

class BasicTrap : public TrapBehavior {
 public:
  void Update(TrapData& trap) override;
  bool ShouldActivate(TrapData& trap) override;
  void Activate(TrapData& trap) override;
  void ActiveUpdate(TrapData& trap) override;
  void Deactivate(TrapData& trap) override;
  void Destroyed(TrapData& trap) override;
  void Setup(TrapData& trap) override;
  void IdleUpdate(TrapData& trap) override;

  // The two ways the region is walked, in ascending ID order. The stopping scan ends at the
  // first ID that names no live cog; the skipping scan passes over such IDs. visit answers
  // whether to go on.
  static void StoppingScan(TrapData& trap, const std::function<bool(Cog&)>& visit);
  static void SkippingScan(TrapData& trap, const std::function<bool(Cog&)>& visit);
  // A stopping scan for a Zorblin.
  static bool ZorblinInRegion(TrapData& trap);

 protected:
  static Model& ModelOf(TrapData& trap);
  static Positional& Place(TrapData& trap);
  static Cog& Owner(TrapData& trap);
  static int32_t OwnID(TrapData& trap);
  static void SetColor(TrapData& trap, const Color& color);
  // Marks the animation running and sets the named one.
  static void Play(TrapData& trap, const std::string& name, bool loop);
  // Charge over the largest charge; 0 when the largest is not positive.
  static float ChargeFraction(const TrapData& trap);
  // The trap's forward axis.
  static Vector3 Facing(TrapData& trap);
  // The shared entries of the kind table.
  static bool FullCharge(TrapData& trap);
  static bool NotPsychic(TrapData& trap);
  static void StatusBlow(TrapData& trap);
  static void PlainEnd(TrapData& trap);
  static void UseCounter(TrapData& trap);
  static void SelfDestruct(TrapData& trap, int32_t sourceID);
  // The charge display: alpha from the time since the last use; false when hidden.
  static bool DisplayAlpha(const TrapData& trap, float& alpha);
  // "Deactivate" blended to from a copy, over path 3 at the rate.
  static void BlendToDeactivate(TrapData& trap, float rate);
  // A sub-mesh shown or hidden; an index the mesh does not have is left alone.
  static void ShowSubMesh(TrapData& trap, uint32_t index, bool shown);
};

class StatusEffectTrap : public BasicTrap {
 public:
  void Deactivate(TrapData& trap) override { StatusBlow(trap); }
};

class NoneTrap : public BasicTrap {
 public:
  bool ShouldActivate(TrapData&) override { return false; }
  void Deactivate(TrapData&) override {}
};

class HammerTrap : public BasicTrap {
 public:
  void Deactivate(TrapData& trap) override;
  void IdleUpdate(TrapData& trap) override { UseCounter(trap); }
  void OutOfCharge(TrapData& trap) override;
};

class PitTrap : public BasicTrap {
 public:
  // Depth below the trap where a Zorblin falling through stops, when the region does not reach
  // lower.
  static constexpr float kDepth = 10.0f;
  // The base update, then the Zorblins falling through are stopped at the bottom and removed.
  void Update(TrapData& trap) override;
  void ActiveUpdate(TrapData& trap) override;
  void Deactivate(TrapData& trap) override { PlainEnd(trap); }
};

class LightBulbTrap : public BasicTrap {
 public:
  void Deactivate(TrapData& trap) override;
};

class FlameTrap : public BasicTrap {
 public:
  // Particles a second from each nozzle.
  static constexpr float kRate = 150.0f;
  void ActiveUpdate(TrapData& trap) override;
  void Deactivate(TrapData& trap) override;
  // The whole particles the frame time yields, its fraction kept in carry for the next frame.
  static int ParticleCount(float frameSeconds, float& carry);
};

class PoisonMistTrap : public BasicTrap {
 public:
  bool ShouldActivate(TrapData& trap) override { return FullCharge(trap); }
  void Deactivate(TrapData& trap) override;
};

class MissileTrap : public BasicTrap {
 public:
  void ActiveUpdate(TrapData& trap) override;
  void Deactivate(TrapData& trap) override;
};

class BugZapperTrap : public BasicTrap {
 public:
  void Update(TrapData& trap) override;
  void Deactivate(TrapData& trap) override;
};

class FanTrap : public BasicTrap {
 public:
  // How many tiles ahead the wind reaches at most.
  static constexpr int kReach = 5;
  void Update(TrapData& trap) override;
  bool ShouldActivate(TrapData& trap) override { return FullCharge(trap); }
  void Activate(TrapData& trap) override;
  void Deactivate(TrapData& trap) override;
  void Setup(TrapData& trap) override;
  void OutOfCharge(TrapData& trap) override { trap.State = kTrapResetting; }
  // Tiles the wind reaches before the first raised tile.
  static int WindReach(TrapData& trap);
};

class AxeTrap : public BasicTrap {
 public:
  void ActiveUpdate(TrapData& trap) override;
  void Deactivate(TrapData& trap) override;
};

class SpringTrap : public BasicTrap {
 public:
  bool ShouldActivate(TrapData& trap) override { return NotPsychic(trap); }
  void Activate(TrapData& trap) override;
  void ActiveUpdate(TrapData& trap) override;
  void Deactivate(TrapData& trap) override { PlainEnd(trap); }
  void Setup(TrapData& trap) override;
  void IdleUpdate(TrapData& trap) override { UseCounter(trap); }
  void OutOfCharge(TrapData& trap) override;
};

class VortexTrap : public BasicTrap {
 public:
  static constexpr float kHeight = 5.0f;  // the whirl above the trap
  // As "not Psychic", and never without the spawn.
  bool ShouldActivate(TrapData& trap) override;
  void Activate(TrapData& trap) override;
  void ActiveUpdate(TrapData& trap) override;
  void Deactivate(TrapData& trap) override;
  void Destroyed(TrapData& trap) override;
  void Setup(TrapData& trap) override;
  void OutOfCharge(TrapData& trap) override { End(trap); }

 private:
  static void End(TrapData& trap);
  static Cog* Spawn(TrapData& trap);
  static void SetSpawnActive(Cog& spawn, bool on);
  static void PlaySpawnAnimation(Cog& spawn, uint32_t index);
};

class SatelliteTrap : public BasicTrap {
 public:
  // The cursor's unique name.
  static constexpr const char* kCursorName = "Satellite";
  static constexpr const char* kCursorFile = "Data/SatelliteCursor.xml";
  void Update(TrapData& trap) override;
  bool ShouldActivate(TrapData& trap) override;
  void Activate(TrapData& trap) override;
  void Deactivate(TrapData& trap) override;
  void Destroyed(TrapData& trap) override;
  void Setup(TrapData& trap) override;
  // The credit burnt and not yet charged, shared by every satellite.
  static float& CreditMeter();
  // The mouse buttons as the satellite reads them (tests may set them).
  static bool LeftDown();
  static bool RightDown();
  // Fixes the buttons the satellites read (0 up, 1 down); -1 reads the mouse again.
  static void SetButtonOverride(int left, int right);
  // Whether the trap's cursor still plays its arrival.
  static bool OrbitingIn(TrapData& trap);
  // The trap's own cursor, or null when it is gone.
  static Cog* Cursor(TrapData& trap);

 private:
  static void Scrap(TrapData& trap);
};

class LaserTurretTrap : public BasicTrap {
 public:
  static constexpr const char* kConstraints = "Data/Constraints.xml";
  void Activate(TrapData& trap) override;
  void ActiveUpdate(TrapData& trap) override;
  void Deactivate(TrapData& trap) override;
  void Setup(TrapData& trap) override;

 private:
  static void ShowBarrel(TrapData& trap, bool shown);
  static Cog* FirstZorblin(TrapData& trap);
};

}  // namespace DREV
