// Feeds arbitrary bytes to the readers of the configuration files: "Physics.xml" (then a few
// steps of two bodies that fall and collide under what it set), "config.xml", "Graphics.xml",
// "IOConfig.xml", "QTree.xml" (then a body filed in the tree it built), "Controls.xml" and
// "Methods.xml" (compiled on the recording device). The first byte picks the file; the seeds are
// the shipped files. Besides crashes and undefined behaviour, every reader must leave its
// settings usable.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "DREV/base/Assert.h"
#include "DREV/base/GameClock.h"
#include "DREV/call/ArgumentBuffer.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogComposer.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "DREV/cog/QTree.h"
#include "DREV/engine/EngineConfig.h"
#include "FuzzSeeds.h"
#include "graphics/GraphicsSettings.h"
#include "graphics/render/ShaderControl.h"
#include "input/ControlMapData.h"
#include "input/IOConfig.h"
#include "physics/PhysicsComp.h"
#include "physics/PhysicsDrev.h"
#include "platform/gfx/RecordingDevice.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// The files in the order of the first byte's choice.
const char* const kFiles[] = {"Config/Physics.xml", "config.xml",   "Config/Graphics.xml", "Config/IOConfig.xml",
                              "Config/QTree.xml",   "Controls.xml", "Config/Methods.xml"};
constexpr int kFileCount = int(sizeof(kFiles) / sizeof(kFiles[0]));

void Physics(const std::string& file) {
  static DREV::QTree tree;
  static DREV::GameClock clock;
  static DREV::PhysicsDrev* drev = [] {
    tree.SetDepth(5);
    tree.BuildTree(1024);
    auto* d = new DREV::PhysicsDrev;
    DREV::CogManager& m = DREV::CogManager::Instance();
    m.RegisterFactory(DREV::COMP_POSITIONAL, &DREV::PositionalFactory::Instance());
    d->RegisterTypes();
    d->SetGameClock(&clock);
    auto* c = new DREV::CogComposer;
    c->SetName("Ball");
    c->AddComponent(DREV::COMP_POSITIONAL, &DREV::PositionalFactory::Instance());
    c->AddComponent(DREV::COMP_PHYSICSCOMP, m.FindFactory(DREV::COMP_PHYSICSCOMP));
    c->AddComponent(DREV::COMP_COLLISIONCOMP, m.FindFactory(DREV::COMP_COLLISIONCOMP));
    m.RegisterArchetype("Ball", c);
    clock.mDeltaSeconds = 1.0 / 60.0;
    return d;
  }();
  drev->Reset();
  drev->SetSettingsFile(file);
  drev->Init();
  DREV::CogManager& m = DREV::CogManager::Instance();
  DREV::Cog* a = m.CreateAt("Ball", DREV::Vector3{500, 20, 500});
  DREV::Cog* b = m.CreateAt("Ball", DREV::Vector3{500.5f, 18, 500});
  for (DREV::Cog* cog : {a, b}) {
    if (!cog) continue;
    auto* pos = static_cast<DREV::Positional*>(cog->GetComponent(DREV::COMP_POSITIONAL));
    pos->SetRadius(1);
    pos->Velocity = DREV::Vector3{3, -1, 2};
    pos->UpdateTree();
  }
  for (int i = 0; i < 8; ++i) drev->Step();
  m.DestroyAll();
}

void Tree(const std::string& file) {
  DREV::QTree tree;
  tree.Init(file);
  Check(tree.IsInitialized());
  DREV::CogManager& m = DREV::CogManager::Instance();
  static bool registered = [] {
    DREV::CogManager::Instance().RegisterFactory(DREV::COMP_POSITIONAL, &DREV::PositionalFactory::Instance());
    auto* c = new DREV::CogComposer;
    c->SetName("Dot");
    c->AddComponent(DREV::COMP_POSITIONAL, &DREV::PositionalFactory::Instance());
    DREV::CogManager::Instance().RegisterArchetype("Dot", c);
    return true;
  }();
  (void)registered;
  for (float at : {-1e9f, 0.0f, 300.0f, 1e9f}) {
    if (DREV::Cog* cog = m.CreateAt("Dot", DREV::Vector3{at, at, at})) {
      auto* pos = static_cast<DREV::Positional*>(cog->GetComponent(DREV::COMP_POSITIONAL));
      pos->SetRadius(at > 0 ? at : 1.0f);
      pos->UpdateTree();
    }
  }
  m.DestroyAll();
}

void Methods(const std::string& file) {
  plat::PresentParams small;
  small.backBufferWidth = small.backBufferHeight = 16;
  plat::RecordingDevice device(small);
  DREV::ShaderControl shaders;
  shaders.SetCompileFailureHandler([](const std::string&) {});
  shaders.Load(device, file, true);
  Check(shaders.MethodCount() <= size_t(DREV::ShaderControl::kMaxMethods));
  for (const DREV::ShaderRecord& r : shaders.GetRecords()) shaders.GetMethod(r.Name);
  shaders.Release();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  if (!fuzzseeds::WorkInPrivateFolder()) __builtin_trap();
  DREV::SetAssertHandler([](const std::string&, const std::string&, const std::string&) { return false; });
  DREV::ArgumentBuffer::Allocate(DREV::kInitialArgumentBlocks);
  // The effects Methods.xml names, so its methods compile.
  for (const char* fx :
       {"Basic.fx", "BumpReflect.fx", "Clouds.fx", "Cube.fx", "Decal.fx", "NWater.fx", "Post.fx", "Quad.fx",
        "Shadow.fx", "Skin.fx", "SkinShadow.fx", "Sky.fx", "Terra.fx", "Trans.fx", "Water.fx"})
    fuzzseeds::WriteFile(std::string("Effects/") + fx, fuzzseeds::DataFile(std::string("Effects/") + fx));
  fuzzseeds::SeedFolder& seeds = fuzzseeds::Folder();
  for (int i = 0; i < kFileCount; ++i) seeds.Add("seed" + std::to_string(i), char(i) + fuzzseeds::DataFile(kFiles[i]));
  // Found by this target: a method whose file is a folder threw out of the effect reader.
  std::string folder = fuzzseeds::DataFile(kFiles[6]);
  const std::string basic = "Effects\\Basic.fx";
  if (size_t at = folder.find(basic); at != std::string::npos) folder.replace(at, basic.size(), "Effects");
  seeds.Add("methods-folder", char(6) + folder);
  seeds.Use(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int kind = data[0] % kFileCount;
  const std::string file = kFiles[kind];
  fuzzseeds::WriteFile(file, std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  switch (kind) {
    case 0: Physics(file); break;
    case 1: {
      DREV::EngineConfig config;
      config.Load(file);
      config.ConfigFilePath("Graphics.xml");
      break;
    }
    case 2: {
      DREV::GraphicsSettings settings;
      settings.Load(file);
      settings.ToPresentParams();
      break;
    }
    case 3: {
      DREV::IOConfig config;
      config.Load(file);
      break;
    }
    case 4: Tree(file); break;
    case 5: {
      DREV::ControlMapData map;
      map.Load(file);
      break;
    }
    case 6: Methods(file); break;
  }
  return 0;
}
