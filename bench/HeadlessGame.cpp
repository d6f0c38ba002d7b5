#include "HeadlessGame.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "DREV/cog/CogManager.h"
#include "DREV/engine/CoreEngine.h"
#include "DREV/engine/EngineConfig.h"
#include "audio/AudioDrev.h"
#include "game/LogicDrev.h"
#include "graphics/GraphicsDrev.h"
#include "physics/PhysicsDrev.h"
#include "platform/gfx/RecordingDevice.h"
#include "platform/sys/Random.h"

namespace benchtools {

HeadlessGame::HeadlessGame(const std::string& bench, std::initializer_list<const char*> configFiles,
                           const std::string& startupScript, std::function<void(DREV::GraphicsDrev&)> graphicsSetUp)
    : mBench(bench) {
  namespace fs = std::filesystem;
  setenv("ALSOFT_DRIVERS", "null", 1);
  setenv("DREV_NONINTERACTIVE", "1", 1);
  const fs::path config = fs::temp_directory_path() / (bench + "_config");
  fs::create_directories(config);
  for (const char* file : configFiles) {
    std::error_code ec;
    fs::copy_file(std::string(DREV_DATA_DIR) + "/Config/" + file, config / file, fs::copy_options::overwrite_existing,
                  ec);
  }
  std::ofstream(config / "Startup.lua") << startupScript;
  fs::current_path(DREV_DATA_DIR);
  DREV::EngineConfig& ec = DREV::EngineConfig::Instance();
  ec.ConfigFolder = config.string();
  ec.StartupScript = (config / "Startup.lua").string();
  ec.ProcessCompFolder = true;
  ec.LogFile = (config / "Bench.log").string();
  DREV::DrevCreators creators;
  creators.audio = [] { return new DREV::AudioDrev(); };
  creators.physics = [] { return new DREV::PhysicsDrev(); };
  creators.graphics = [setUp = std::move(graphicsSetUp)] {
    auto* graphics = new DREV::GraphicsDrev();
    if (setUp) setUp(*graphics);
    DREV::CoreEngine* engine = DREV::CoreEngine::Instance();
    graphics->SetClocks(&engine->GetGameClock(), &engine->GetTimer());
    graphics->SetDeviceFactory([](const plat::PresentParams& p, std::string*) {
      return std::unique_ptr<plat::GfxDevice>(std::make_unique<plat::RecordingDevice>(p, plat::DeviceCaps{}));
    });
    return graphics;
  };
  creators.logic = [] { return new DREV::LogicDrev(); };
  mEngine = new DREV::CoreEngine(nullptr, std::move(creators));
  mEngine->SetFixedStep(&mTime, kStep);
}

HeadlessGame::~HeadlessGame() {
  delete mEngine;
  DREV::CogManager::Instance().DestroyAll();
}

DREV::LogicDrev* HeadlessGame::Start() {
  mEngine->Start();
  plat::SeedRandom(24);
  DREV::LogicDrev* logic = DREV::LogicDrev::Instance();
  if (!logic) std::printf("%s: the logic drev did not start\n", mBench.c_str());
  return logic;
}

}  // namespace benchtools
