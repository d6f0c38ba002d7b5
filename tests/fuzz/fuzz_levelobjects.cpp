// Feeds arbitrary bytes as the binary level file of the level cog, in a copy of the shipped data
// folder with every shipped composition loaded and the game's level objects (tower, doodads,
// walls, traps) registered beside them, on a graphics drev with the recording device and a GUI.
// The level cog's map loads the file and every object record becomes a cog of the archetype it
// names (a composition or a cog file); then a few turns run and the level
// goes. Besides crashes, hangs and undefined behaviour, every cog goes with the level.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "DREV/base/Assert.h"
#include "DREV/call/ArgumentBuffer.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogComposer.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "DREV/cog/QTree.h"
#include "DREV/engine/EngineConfig.h"
#include "DREV/stream/BinaryWriter.h"
#include "DREV/stream/Serialization.h"
#include "FuzzSeeds.h"
#include "game/Registration.h"
#include "game/tiles/TileMap.h"
#include "graphics/GraphicsDrev.h"
#include "graphics/scene/Camera.h"
#include "graphics/scene/SceneManager.h"
#include "gui/GuiSystem.h"
#include "physics/PhysicsDrev.h"
#include "platform/gfx/RecordingDevice.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

const char kLevelFile[] = "Data/Maps/Fuzz.bin";
// The level cog file whose level file is the fuzzed one; a record may name it again.
const char kLevelCogFile[] = "Data/Maps/FuzzLevel.xml";

std::string Image(DREV::LevelData data) {
  DREV::BinaryWriter writer;
  writer.OpenMemory();
  DREV::SerializeLevelData(writer, data);
  writer.Close();
  return writer.GetData();
}

struct World {
  DREV::QTree tree;
  std::unique_ptr<DREV::GraphicsDrev> drev;
  std::unique_ptr<DREV::PhysicsDrev> physics;
  DREV::Camera camera;

  World() {
    tree.SetDepth(5);
    tree.BuildTree(1024);
    DREV::EngineConfig::Instance().ConfigFolder = "Config";
    drev = std::make_unique<DREV::GraphicsDrev>();
    drev->AdoptGui(std::make_unique<DREV::GuiSystem>());
    drev->SetDeviceFactory([](const plat::PresentParams& p, std::string*) {
      return std::make_unique<plat::RecordingDevice>(p, plat::DeviceCaps{});
    });
    drev->Init();
    DREV::CogManager& m = DREV::CogManager::Instance();
    m.RegisterFactory(DREV::COMP_POSITIONAL, &DREV::PositionalFactory::Instance());
    drev->RegisterTypes();
    physics = std::make_unique<DREV::PhysicsDrev>();
    physics->RegisterTypes();
    DREV::RegisterGameFactories(m);
    m.CacheBinaryArchetypes = false;
    for (const auto& entry : std::filesystem::directory_iterator("Compositions"))
      m.LoadFile("Compositions/" + entry.path().filename().string());
    // The game's level objects, by the names and groups its level files use.
    for (const auto& [name, group] : {std::pair<const char*, const char*>{"tower", "tower"},
                                      {"tree3", "doodads"},
                                      {"rock", "doodads"},
                                      {"wall", "walls"},
                                      {"Pit", "traps"}}) {
      auto* c = new DREV::CogComposer;
      c->SetName(name);
      c->SetGroupName(group);
      c->AddComponent(DREV::COMP_POSITIONAL, &DREV::PositionalFactory::Instance());
      c->AddComponent(DREV::COMP_TILECOMP, m.FindFactory(DREV::COMP_TILECOMP));
      m.RegisterArchetype(name, c);
    }
    camera.OnAttach();
    camera.UpVector = DREV::Vector3{0, 1, 0};
    camera.SetView(DREV::Vector3{32, 40, -20}, DREV::Vector3{32, 0, 32}, camera.UpVector);
    camera.Update();
  }
};

World& TheWorld() {
  static World* world = new World;
  return *world;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  if (!fuzzseeds::WorkInPrivateFolder()) __builtin_trap();
  DREV::SetAssertHandler([](const std::string&, const std::string&, const std::string&) { return false; });
  DREV::ArgumentBuffer::Allocate(DREV::kInitialArgumentBlocks);
  std::error_code ignored;
  std::filesystem::copy(std::string(DREV_SOURCE_DIR) + "/data", ".", std::filesystem::copy_options::recursive, ignored);
  TheWorld();
  DREV::CogManager& m = DREV::CogManager::Instance();
  if (DREV::Cog* cog = m.Allocate("LevelBase")) {
    if (auto* map = static_cast<DREV::TileMap*>(cog->GetComponent(DREV::COMP_TILEMAP))) {
      map->width = map->depth = 16;
      map->WorldOffset = DREV::Vector3{0, 0, 0};
      map->WorldTileScale = DREV::Vector3{4, 1, 4};
      map->MainLevelFile = kLevelFile;
    }
    cog->Init();
    if (!DREV::SaveCogToXmlFile(*cog, kLevelCogFile)) __builtin_trap();
    m.DestroyAll();
  }

  DREV::LevelData level;
  level.version = 1;
  level.width = level.depth = 16;
  level.flags.assign(256, 3);
  level.flags[17] = 1;
  level.objects = {{"tower", {32, 0, 32}, {}, 1.0f},
                   {"tree3", {12, 0, 40}, {0, 1, 0, 0}, 0.9f},
                   {"wall", {20, 0, 20}, {}, 1.0f},
                   {"rock", {44, 0, 8}, {}, 1.25f},
                   {"Pit", {8, 0, 8}, {}, 1.0f},
                   {"Smoke", {30, 2, 30}, {}, 1.0f},
                   {"Aura", {28, 0, 30}, {}, 1.0f},
                   {"ZorblinViewerModel", {1, 0, 1}, {}, 2.0f},
                   {"Data\\Effects\\Sparks.xml", {3, 0, 3}, {}, 1.0f},
                   {"Data\\Effects\\Explosion.xml", {0, 0, 0}, {}, 1.0f},
                   {"nothing", {0, 0, 0}, {}, 1.0f}};
  fuzzseeds::SeedFolder& seeds = fuzzseeds::Folder();
  seeds.Add("objects.bin", Image(level));
  level.version = 0;
  seeds.Add("objects-v0.bin", Image(level));
  level.version = 1;
  level.objects = {{"Data\\Maps\\FuzzLevel.xml", {4, 0, 4}, {}, 1.0f}, {"tower", {32, 0, 32}, {}, 1.0f}};
  seeds.Add("names-itself.bin", Image(level));
  seeds.Use(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  World& w = TheWorld();
  fuzzseeds::WriteFile(kLevelFile, std::string(reinterpret_cast<const char*>(data), size));
  DREV::CogManager& m = DREV::CogManager::Instance();
  // Made from its cog file, so a record can name the level itself.
  m.Create(kLevelCogFile);
  DREV::SceneManager& scene = *DREV::SceneManager::Current();
  for (int turn = 0; turn < 3; ++turn) {
    m.UpdateCogs();
    scene.Update(1.0f / 30, *w.drev->GetRenderQueue());
  }
  m.DestroyAll();
  m.UpdateCogs();
  Check(m.GetQueuedCount() == 0);
  static_cast<plat::RecordingDevice*>(w.drev->GetDevice())->ClearCalls();
  return 0;
}
