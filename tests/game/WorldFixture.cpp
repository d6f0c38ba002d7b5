/*
 * Builds and tears down a complete engine around each gameplay test. SetUp prepares the process:
 * null sound, a stepped clock, the data folder and a temporary configuration folder. StartWorld
 * then points the engine's settings there, creates and starts the engine, and runs a level script.
 * After that, tests advance time with StepTurns and read state through accessors that look up the
 * live objects on each call. TearDown undoes the process-wide settings, which would otherwise leak
 * into the next test.
 */
#include "WorldFixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "DREV/base/Assert.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogManager.h"
#include "DREV/console/Console.h"
#include "DREV/engine/CoreEngine.h"
#include "DREV/engine/EngineConfig.h"
#include "audio/AudioDrev.h"
#include "game/LogicDrev.h"
#include "game/core/DataController.h"
#include "game/core/Ground.h"
#include "game/tiles/TileMap.h"
#include "graphics/GraphicsDrev.h"
#include "graphics/terrain/HeightMap.h"
#include "physics/PhysicsDrev.h"
#include "platform/gfx/RecordingDevice.h"
#include "platform/sys/Random.h"

namespace gametest {

namespace {

// Binary mode keeps the length equal to the file's bytes, which the offset in mLogBefore relies
// on. A missing file reads as empty text.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The messages of the log file's Error entries.
std::vector<std::string> ErrorEntries(const std::string& log) {
  std::vector<std::string> out;
  const std::string type = "<Type>Error</Type>", open = "<Message>", close = "</Message>";
  for (size_t at = log.find(type); at != std::string::npos; at = log.find(type, at)) {
    at += type.size();
    // The message is searched for after its type tag. If either message tag is missing, e becomes
    // npos and the scan stops, dropping a half-written last entry.
    size_t b = log.find(open, at), e = b == std::string::npos ? b : log.find(close, b);
    if (e == std::string::npos) break;
    out.push_back(log.substr(b + open.size(), e - b - open.size()));
    at = e;
  }
  return out;
}

}  // namespace

void WorldFixture::SetUp() {
  // Sound plays into nothing; no test waits on a device.
  setenv("ALSOFT_DRIVERS", "null", 1);
  // Turns an engine assertion into a test failure without ending the test.
  DREV::SetAssertHandler([](const std::string& e, const std::string& where, const std::string& m) {
    ADD_FAILURE() << "assertion report at " << where << ": " << m << " (" << e << ")";
    return false;
  });
  DREV::CogManager::Instance().DestroyAll();
  mFolder = std::make_unique<drevtest::InFolder>(DREV_DATA_DIR);
  mTime = std::make_unique<plat::ScopedTimeSource>(&mClock);
  for (const char* file : {"Graphics.xml", "Methods.xml"}) {
    // The error code overload keeps a failed copy from throwing; the result is not examined.
    std::error_code ec;
    std::filesystem::copy_file(std::string(DREV_DATA_DIR) + "/Config/" + file, mConfig.File(file), ec);
  }
  std::ofstream(mConfig.File("Startup.lua")) << "-- the world fixture starts its level itself\n";
}

// The engine goes first, while the clock, folder and assertion handler it runs with are still in
// place. Deleting is harmless if StartWorld never ran, as mEngine is then null.
void WorldFixture::TearDown() {
  delete mEngine;
  mEngine = nullptr;
  DREV::CogManager::Instance().DestroyAll();
  DREV::EngineConfig& config = DREV::EngineConfig::Instance();
  config.ConfigFolder.clear();
  config.StartupScript.clear();
  config.LogFile.clear();
  config.ProcessCompFolder = false;
  // Closes the log before the temporary folder holding it is destroyed with the fixture.
  DREV::Console::Instance().CloseLog();
  mTime.reset();
  mFolder.reset();
  DREV::SetAssertHandler(nullptr);
}

// On failure the engine stays in mEngine for TearDown to delete.
bool WorldFixture::StartWorld(const std::string& levelScript, std::string* why) {
  DREV::EngineConfig& config = DREV::EngineConfig::Instance();
  config.ConfigFolder = mConfig.Path();
  config.StartupScript = mConfig.File("Startup.lua");
  config.ProcessCompFolder = true;
  config.LogFile = mConfig.File("World.log");
  DREV::DrevCreators creators;
  creators.audio = [] { return new DREV::AudioDrev(); };
  creators.physics = [] { return new DREV::PhysicsDrev(); };
  creators.graphics = [] {
    auto* graphics = new DREV::GraphicsDrev();
    // Looked up when the creator runs, since no engine exists yet while the creators are being
    // filled in.
    DREV::CoreEngine* engine = DREV::CoreEngine::Instance();
    graphics->SetClocks(&engine->GetGameClock(), &engine->GetTimer());
    graphics->SetDeviceFactory([](const plat::PresentParams& p, std::string*) {
      return std::unique_ptr<plat::GfxDevice>(std::make_unique<plat::RecordingDevice>(p, plat::DeviceCaps{}));
    });
    return graphics;
  };
  creators.logic = [] { return new DREV::LogicDrev(); };
  // Must come before the creators are moved into the engine, or additions would be lost.
  ExtendWorld(creators, mConfig.Path());
  mEngine = new DREV::CoreEngine(nullptr, std::move(creators));
  mEngine->SetFixedStep(&mClock, kStep);
  mEngine->Start();
  // Seeded after Start, so random numbers drawn during start-up do not shift the level's sequence.
  plat::SeedRandom(kSeed);
  if (!Logic()) {
    if (why) *why = "the logic drev did not start";
    return false;
  }
  // What the engine logs before (such as compositions of the GUI, which is not here) is not
  // the level's.
  mLogBefore = ReadText(mConfig.File("World.log")).size();
  Logic()->LogicCreateLevel(levelScript);
  if (!Map()) {
    if (why) *why = levelScript + " made no level map";
    return false;
  }
  return true;
}

void WorldFixture::StepTurns(int n) {
  for (int i = 0; i < n && mEngine; ++i) mEngine->Turn();
}

DREV::Cog* WorldFixture::CreateAt(const std::string& archetype, const DREV::Vector3& position) {
  return DREV::CogManager::Instance().CreateAt(archetype, position);
}

DREV::Cog* WorldFixture::CreateAtTile(const std::string& archetype, int x, int z) {
  DREV::TileMap* map = Map();
  // Outside the map TileCentre gives the zero vector, which would put the cog at the world origin.
  if (!map || !map->IsInside(x, z)) return nullptr;
  DREV::Vector3 p = map->TileCentre(x, z);
  DREV::Ground* g = GroundNow();
  p.y = g ? g->GetHeight(p.x, p.z) : 0.0f;
  return CreateAt(archetype, p);
}

DREV::LogicDrev* WorldFixture::Logic() const { return DREV::LogicDrev::Instance(); }
DREV::DataController* WorldFixture::Data() const { return Logic() ? Logic()->GetDataController() : nullptr; }
DREV::TileMap* WorldFixture::Map() const { return DREV::TileMap::Current(); }
DREV::HeightMap* WorldFixture::Heights() const { return DREV::HeightMap::Active; }
DREV::Ground* WorldFixture::GroundNow() const { return DREV::Ground::Current(); }
int WorldFixture::Credits() const { return Data() ? Data()->GetCredits() : 0; }
int WorldFixture::Kills() const { return Data() ? Data()->GetKills() : 0; }
int WorldFixture::LiveZorblins() const { return Data() ? Data()->GetLiveZorblins() : 0; }
// Without a data controller this gives -1, while the counters above give 0.
int WorldFixture::GameState() const { return Data() ? Data()->GetGameState() : -1; }

std::vector<std::string> WorldFixture::Errors() const {
  const std::string log = ReadText(mConfig.File("World.log"));
  // If the logic drev never started, mLogBefore is still 0 and the whole log is searched.
  return ErrorEntries(log.size() > mLogBefore ? log.substr(mLogBefore) : std::string());
}

}  // namespace gametest
