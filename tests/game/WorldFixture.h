#pragma once
// The headless world of the gameplay tests: the engine with physics, graphics on the recording
// device, sound on the null output and the logic drev, in the built data folder, on a fixed
// clock and random seed, with the arena started through its level script. Helpers step turns,
// create cogs on the map and read the data controller.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DREV/math/Vector3.h"
#include "common/TempDir.h"
#include "platform/sys/Clock.h"

namespace DREV {
class Cog;
class CoreEngine;
class DataController;
struct DrevCreators;
class Ground;
class HeightMap;
class LogicDrev;
class TileMap;
}  // namespace DREV

namespace gametest {

class WorldFixture : public ::testing::Test {
 public:
  static constexpr const char* kArenaScript = "Scripts/Levels/Arena.lua";
  static constexpr double kStep = 1.0 / 60.0;
  static constexpr uint32_t kSeed = 24;

 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the engine, then the level of the script; false (with the reason) when either fails.
  bool StartWorld(const std::string& levelScript, std::string* why);
  // Lets a fixture add drevs (input, the GUI) and their settings files to the configuration
  // folder before the engine starts.
  virtual void ExtendWorld(DREV::DrevCreators&, const std::string& /*configFolder*/) {}
  // Runs n whole engine turns of one fixed step each.
  void StepTurns(int n);
  // A cog of the archetype (or cog file) at the point, or at the centre of tile (x, z) on the
  // ground; null when it cannot be made.
  DREV::Cog* CreateAt(const std::string& archetype, const DREV::Vector3& position);
  DREV::Cog* CreateAtTile(const std::string& archetype, int x, int z);

  DREV::LogicDrev* Logic() const;
  DREV::DataController* Data() const;
  DREV::TileMap* Map() const;
  DREV::HeightMap* Heights() const;
  DREV::Ground* GroundNow() const;
  DREV::CoreEngine* Engine() const { return mEngine; }
  int Credits() const;
  int Kills() const;
  int LiveZorblins() const;
  int GameState() const;
  // The error entries logged since the level started (every line, not the console's last 20).
  std::vector<std::string> Errors() const;

 private:
  drevtest::TempDir mConfig;
  std::unique_ptr<drevtest::InFolder> mFolder;
  plat::SteppedTimeSource mClock;
  std::unique_ptr<plat::ScopedTimeSource> mTime;
  DREV::CoreEngine* mEngine = nullptr;
  size_t mLogBefore = 0;
};

// The world with the arena started; a test fails at once when it does not load.
class ArenaFixture : public WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    std::string why;
    ASSERT_TRUE(StartWorld(kArenaScript, &why)) << why;
  }
};

}  // namespace gametest
