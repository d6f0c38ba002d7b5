/*
 * Turns uneven turn times into fixed steps and keeps the lists of components those steps walk.
 * Components reach the lists through GetPhysicsDrev, which gives null once the drev is gone.
 * Update gathers game time, runs Step when enough is there, and then handles the regions whether
 * or not a step ran. Init must run before there are world planes, and again after Reset, which
 * empties them.
 */
#include "physics/PhysicsDrev.h"

#include <cmath>

#include "DREV/base/GameClock.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/CompID.h"
#include "DREV/cog/QTree.h"
#include "DREV/console/Console.h"
#include "DREV/console/ForwardCommand.h"
#include "DREV/engine/CoreEngine.h"
#include "graphics/GraphicsDrev.h"
#include "physics/CollisionComp.h"
#include "physics/HeightMapPlanes.h"
#include "physics/InertiaBall.h"
#include "physics/PhysicsComp.h"
#include "physics/PhysicsExplosion.h"
#include "physics/RegionComp.h"
#include "physics/SpringCape.h"

namespace DREV {

namespace {

PhysicsDrev* gInstance = nullptr;

void RegisterCommands() {
  // Added once per process; each reaches whichever drev exists when it runs.
  constexpr auto drev = &GetPhysicsDrev;
  Console& c = Console::Instance();
  c.AddCommandOnce("PausePhysics", MakeForwardProcedure<drev, &PhysicsDrev::PausePhysics>(),
                   "Toggles Physics (Still updates Regions)");
  c.AddCommandOnce("PauseRegions", MakeForwardProcedure<drev, &PhysicsDrev::PauseRegions>(),
                   "Toggles Updating for Physics Regions");
  c.AddCommandOnce("PhysRate", MakeForwardProcedure<drev, &PhysicsDrev::SetPhysRate>(),
                   "Change rate of physics updates - takes int, updates to skip", {{0, ValueRange{-1000000, 1000000}}});
  c.AddCommandOnce("ToggleTerrainCheck", MakeForwardProcedure<drev, &PhysicsDrev::ToggleTerrainCheck>(),
                   "Stops checks with terrain - Still uses QTree Planes");
}

}  // namespace

PhysicsDrev* GetPhysicsDrev() { return gInstance; }

PhysicsDrev::PhysicsDrev() : mTerrain(&HeightMapPlanes::Instance()) {
  gInstance = this;
  RegisterCommands();
}

PhysicsDrev::~PhysicsDrev() {
  // The test keeps an older drev's end from clearing the pointer to a newer one. The pointer goes
  // before the member lists do, so a PhysicsComp destroyed later finds null and skips the removal.
  if (gInstance == this) gInstance = nullptr;
}

PhysicsDrev* PhysicsDrev::Instance() { return gInstance; }

void PhysicsDrev::Init() {
  mSettings.Load(mSettingsFile);
  QTree* tree = QTree::Instance();
  // The size is read just once here; a tree built later does not move the walls.
  float size = tree && tree->IsBuilt() ? tree->GetWorldSize() : kDefaultWorldCubeSize;
  mWorldPlanes.clear();
  // Normals point inward and n.p + d is the distance from the plane: with size 1000, a point at x
  // = 998 is 2 away from the far x wall. No plane closes the top.
  mWorldPlanes.push_back({0, 1, 0, 5});  // the floor at y = -5
  mWorldPlanes.push_back({1, 0, 0, 0});
  mWorldPlanes.push_back({0, 0, 1, 0});
  mWorldPlanes.push_back({-1, 0, 0, size});
  mWorldPlanes.push_back({0, 0, -1, size});
}

void PhysicsDrev::Shutdown() { Reset(); }

void PhysicsDrev::RegisterTypes() {
  CogManager& cogs = CogManager::Instance();
  cogs.RegisterFactory(COMP_PHYSICSCOMP, &PhysicsCompFactory::Instance());
  cogs.RegisterFactory(COMP_COLLISIONCOMP, &CollisionCompFactory::Instance());
  cogs.RegisterFactory(COMP_REGIONCOMP, &RegionCompFactory::Instance());
  cogs.RegisterFactory(COMP_PHYSICSEXPLOSION, &PhysicsExplosionFactory::Instance());
  cogs.RegisterFactory(COMP_SPRINGCAPE, &SpringCapeFactory::Instance());
  cogs.RegisterFactory(COMP_INERTIABALL, &InertiaBallFactory::Instance());
}

GameClock* PhysicsDrev::GetGameClock() const {
  if (mClock) return mClock;
  CoreEngine* engine = CoreEngine::Instance();
  return engine ? &engine->GetGameClock() : nullptr;
}

float PhysicsDrev::FrameSeconds() const {
  GameClock* clock = GetGameClock();
  if (!clock || clock->IsPaused()) return 0.0f;
  return float(clock->DeltaSeconds());
}

double PhysicsDrev::GameSeconds() const {
  GameClock* clock = GetGameClock();
  return clock ? clock->GameSeconds() : 0.0;
}

void PhysicsDrev::Update() {
  if (mSettings.Process) {
    bool mayStep = true;
    // With PhysRate 2, two calls are skipped and the third may step; 0 or less skips none. The
    // game time of skipped calls is not gathered.
    if (PhysRate > mSkipCounter) {
      ++mSkipCounter;
      mayStep = false;
    } else {
      mSkipCounter = 0;
    }
    if (mayStep) {
      GameClock* clock = GetGameClock();
      bool paused = !clock || clock->IsPaused();
      mAccumulator += FrameSeconds();
      // A pause adds no time, but what was gathered earlier could still be enough, hence the
      // separate test.
      if (mAccumulator >= kPhysicsStepSeconds && !paused) {
        if (mAccumulator > 2.0 * kPhysicsStepSeconds) {
          // Time the simulation cannot catch up with is dropped, keeping a fraction of a step.
          double steps = 60.0 * mAccumulator;
          mAccumulator = (std::floor(steps) + 1.0 - steps) * kPhysicsStepSeconds;
        }
        // The rest carries over: 0.025 s gathered runs one step and leaves about 0.0083 s.
        mAccumulator -= kPhysicsStepSeconds;
        Step();
      }
    }
  }
  UpdateRegions();
}

void PhysicsDrev::Step() {
  GraphicsDrev* graphics = GraphicsDrev::Instance();
  if (!mCapes.Empty() && graphics) graphics->ClearDebugLines();
  // The whole list moves before the first collider is tested, so no test mixes old and new
  // positions of listed bodies. Capes come last, after the collision responses.
  mBodies.ForEach([](PhysicsComp* body) { body->Integrate(kPhysicsStep); });
  mDynamic.ForEach([](CollisionComp* collider) { collider->Collide(); });
  mCapes.ForEach([](SpringCape* cape) {
    cape->Relax();
    cape->Integrate(kPhysicsStep);
    cape->Draw();
  });
  ++mStepCount;
}

void PhysicsDrev::UpdateRegions() {
  if (!mRegionsOn) return;
  // Two walks, so the listed regions are in place before the first one refreshes.
  mRegions.ForEach([](RegionComp* region) { region->Place(); });
  mRegions.ForEach([](RegionComp* region) { region->Refresh(kPhysicsStep); });
}

void PhysicsDrev::Reset() {
  // The accumulator, skip counter, step count and settings survive. A component dropped here is
  // listed again only when something adds it, as PhysicsComp does in OnAttach.
  mBodies.Clear();
  mDynamic.Clear();
  mStatic.Clear();
  mCapes.Clear();
  mWorldPlanes.clear();
}

std::string PhysicsDrev::GetDescription() { return "Physics Drev"; }

std::string PhysicsDrev::GetName() { return "Physics"; }

}  // namespace DREV
