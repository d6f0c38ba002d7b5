#pragma once
// The physics module: integrates the rigid bodies, resolves their collisions with each other,
// the terrain and the world's walls, moves the spring capes and refreshes the trigger regions,
// in fixed steps of 1/60 s, at most one a turn.
#include <string>
#include <vector>

#include "DREV/engine/Drev.h"
#include "physics/ComponentList.h"
#include "physics/PhysicsSettings.h"
#include "physics/TerrainPlanes.h"

namespace DREV {

class CollisionComp;
class GameClock;
class PhysicsComp;
class RegionComp;
class SpringCape;

// The fixed step of every integration, and the same in the accumulator's precision.
constexpr float kPhysicsStep = 1.0f / 60.0f;
constexpr double kPhysicsStepSeconds = 1.0 / 60.0;

class PhysicsDrev : public Drev {
 public:
  // Becomes the instance; the console commands are registered once per process.
  PhysicsDrev();
  ~PhysicsDrev() override;
  PhysicsDrev(const PhysicsDrev&) = delete;
  PhysicsDrev& operator=(const PhysicsDrev&) = delete;
  // The one instance, or null before the engine creates it and after it deletes it.
  static PhysicsDrev* Instance();

  // Reads the settings, then adds the five world planes from the quad tree's world size.
  void Init() override;
  void Shutdown() override;
  // The factories of the six physics components.
  void RegisterTypes() override;
  // At most one fixed step, then the regions.
  void Update() override;
  // Empties the body, collider and cape lists and the world planes; the regions stay.
  void Reset() override;
  std::string GetDescription() override;
  std::string GetName() override;

  // The regions: placed, then refreshed with one step's time each.
  void UpdateRegions();
  // One fixed step of integration, collisions and capes, whatever the clock says.
  void Step();

  // The clock the step reads; the engine's game clock unless one is given (tests).
  void SetGameClock(GameClock* clock) { mClock = clock; }
  GameClock* GetGameClock() const;
  // This turn's game time in seconds, 0 while paused or without a clock.
  float FrameSeconds() const;
  // Game time in seconds, 0 without a clock.
  double GameSeconds() const;

  // The terrain collisions test against; none outside a level.
  // The active height map unless a test sets its own; null turns map collision off.
  void SetTerrain(const TerrainPlanes* terrain) { mTerrain = terrain; }
  const TerrainPlanes* GetTerrain() const { return mTerrainChecksOff ? nullptr : mTerrain; }
  // The settings file Init reads ("Config/Physics.xml").
  void SetSettingsFile(const std::string& file) { mSettingsFile = file; }

  PhysicsSettings& GetSettings() { return mSettings; }
  const Vector3& GetGravity() const { return mSettings.Gravity; }
  const std::vector<WorldPlane>& GetWorldPlanes() const { return mWorldPlanes; }
  double GetAccumulator() const { return mAccumulator; }
  void SetAccumulator(double seconds) { mAccumulator = seconds; }
  int GetStepCount() const { return mStepCount; }

  // The console commands.
  void PausePhysics() { mSettings.Process = !mSettings.Process; }
  void PauseRegions() { mRegionsOn = !mRegionsOn; }
  void SetPhysRate(int rate) { PhysRate = rate; }
  void ToggleTerrainCheck() { mTerrainChecksOff = !mTerrainChecksOff; }
  bool RegionsOn() const { return mRegionsOn; }
  bool TerrainChecksOff() const { return mTerrainChecksOff; }

  // The components enter when they attach and leave in their destructors.
  ComponentList<PhysicsComp>& Bodies() { return mBodies; }
  ComponentList<CollisionComp>& DynamicColliders() { return mDynamic; }
  ComponentList<CollisionComp>& StaticColliders() { return mStatic; }
  ComponentList<RegionComp>& Regions() { return mRegions; }
  ComponentList<SpringCape>& Capes() { return mCapes; }

  // Update calls skipped between two that may step.
  int PhysRate = 0;

 private:
  ComponentList<PhysicsComp> mBodies;
  ComponentList<CollisionComp> mDynamic;
  ComponentList<CollisionComp> mStatic;
  ComponentList<RegionComp> mRegions;
  ComponentList<SpringCape> mCapes;
  bool mTerrainChecksOff = false;
  double mAccumulator = 0;
  bool mRegionsOn = true;
  std::vector<WorldPlane> mWorldPlanes;
  int mSkipCounter = 0;
  int mStepCount = 0;
  PhysicsSettings mSettings;
  std::string mSettingsFile = "Config/Physics.xml";
  GameClock* mClock = nullptr;
  const TerrainPlanes* mTerrain = nullptr;
};

// The one physics drev, or null.
PhysicsDrev* GetPhysicsDrev();

}  // namespace DREV
