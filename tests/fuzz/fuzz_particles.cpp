// Feeds arbitrary bytes to the particle and effect readers on a graphics drev with the recording
// device and an active camera: as a particle system file, an emitter file, a colour stream or an
// effect cog file. The shipped "EffectCog" and "ParticleCog" compositions are loaded, and a cog
// of each kind is made from an effect cog file that uses the fuzzed system, emitter and stream
// (the shipped Smoke ones where the input is another kind); then the scene runs and draws some
// frames, carried and left behind, and the cogs go. The first byte picks the kind; the seeds are
// every shipped file of each kind. Besides crashes and undefined behaviour, every particle must
// go back to the pool.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DREV/base/Assert.h"
#include "DREV/call/ArgumentBuffer.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "DREV/engine/EngineConfig.h"
#include "FuzzSeeds.h"
#include "graphics/GraphicsDrev.h"
#include "graphics/particles/LoadReport.h"
#include "graphics/particles/ParticlePool.h"
#include "graphics/scene/Camera.h"
#include "graphics/scene/SceneManager.h"
#include "platform/gfx/ImageFile.h"
#include "platform/gfx/RecordingDevice.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

const char* const kSystems[] = {"AuraSys", "DustSys", "FireSys", "SmokeSys", "SparkSys"};
const char* const kEmitters[] = {"AuraEmit", "DustEmit", "ExplosionSparkEmit", "FireEmit", "SmokeEmit", "SparkEmit"};
const char* const kStreams[] = {"Aura", "Fire", "Smoke", "Spark", "TextFade"};
const char* const kEffects[] = {"Aura", "DustPuff", "Explosion", "FloatingText", "Smoke", "Sparks"};

// Where each kind of input goes, in the order of the first byte's choice.
const char* const kTargets[] = {"Data/Particles/FuzzSys.xml", "Data/Particles/FuzzEmit.xml", "Data/Streams/Fuzz.xml",
                                "Data/Effects/Fuzz.xml"};

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The fuzzed files' defaults: the shipped Smoke system (on the fuzzed stream) and emitter, and an
// effect cog of both an effect and a particle component that use them.
std::string DefaultSystem() {
  return Replace(fuzzseeds::DataFile("Data/Particles/SmokeSys.xml"), "Data\\Streams\\Smoke.xml",
                 "Data\\Streams\\Fuzz.xml");
}
std::string DefaultEffect() {
  std::string text = fuzzseeds::DataFile("Data/Effects/Smoke.xml");
  text = Replace(text, "Data\\Particles\\SmokeEmit.xml", "Data\\Particles\\FuzzEmit.xml");
  return Replace(text, "Data\\Particles\\SmokeSys.xml", "Data\\Particles\\FuzzSys.xml");
}
std::string DefaultParticleCog() {
  std::string text = fuzzseeds::DataFile("Data/Effects/Aura.xml");
  text = Replace(text, "Data\\Particles\\AuraEmit.xml", "Data\\Particles\\FuzzEmit.xml");
  return Replace(text, "Data\\Particles\\AuraSys.xml", "Data\\Particles\\FuzzSys.xml");
}

struct World {
  std::unique_ptr<DREV::GraphicsDrev> drev;
  DREV::Camera camera;

  World() {
    DREV::EngineConfig::Instance().ConfigFolder = "Config";
    drev = std::make_unique<DREV::GraphicsDrev>();
    drev->SetDeviceFactory([](const plat::PresentParams& p, std::string*) {
      return std::make_unique<plat::RecordingDevice>(p, plat::DeviceCaps{});
    });
    drev->Init();
    DREV::CogManager& m = DREV::CogManager::Instance();
    m.RegisterFactory(DREV::COMP_POSITIONAL, &DREV::PositionalFactory::Instance());
    drev->RegisterTypes();
    m.CacheBinaryArchetypes = false;
    m.LoadFile("Compositions/EffectCog.xml");
    m.LoadFile("Compositions/ParticleCog.xml");
    camera.OnAttach();
    camera.UpVector = DREV::Vector3{0, 1, 0};
    camera.SetView(DREV::Vector3{0, 5, 30}, DREV::Vector3{0, 0, 0}, camera.UpVector);
    camera.Update();
  }
};

World& TheWorld() {
  static World* world = new World;
  return *world;
}

void Run(World& w) {
  DREV::CogManager& m = DREV::CogManager::Instance();
  DREV::SceneManager& scene = *DREV::SceneManager::Current();
  std::vector<DREV::Cog*> cogs;
  for (const char* name : {"Data/Effects/Fuzz.xml", "Data/Effects/FuzzParticles.xml", "Smoke", "Aura"})
    if (DREV::Cog* cog = m.Create(name)) cogs.push_back(cog);
  for (int frame = 0; frame < 12; ++frame) {
    // Moved each frame, so carried particles and those left behind part ways.
    for (DREV::Cog* cog : cogs) {
      if (auto* pos = static_cast<DREV::Positional*>(cog->GetComponent(DREV::COMP_POSITIONAL)))
        pos->Position = DREV::Vector3{float(frame), 0, float(-frame)};
    }
    m.UpdateCogs();
    scene.Update(frame == 5 ? 0.5f : 1.0f / 30, *w.drev->GetRenderQueue());
    scene.DrawParticles();
  }
  m.DestroyAll();
  m.UpdateCogs();
  Check(DREV::ParticlePool::InUse() == 0);
  static_cast<plat::RecordingDevice*>(w.drev->GetDevice())->ClearCalls();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  if (!fuzzseeds::WorkInPrivateFolder()) __builtin_trap();
  DREV::SetAssertHandler([](const std::string&, const std::string&, const std::string&) { return false; });
  DREV::ArgumentBuffer::Allocate(DREV::kInitialArgumentBlocks);
  for (const char* file :
       {"Config/Graphics.xml", "Config/Methods.xml", "Compositions/EffectCog.xml", "Compositions/ParticleCog.xml"})
    fuzzseeds::WriteFile(file, fuzzseeds::DataFile(file));
  for (const char* fx :
       {"Basic.fx", "BumpReflect.fx", "Clouds.fx", "Cube.fx", "Decal.fx", "NWater.fx", "Post.fx", "Quad.fx",
        "Shadow.fx", "Skin.fx", "SkinShadow.fx", "Sky.fx", "Terra.fx", "Trans.fx", "Water.fx"})
    fuzzseeds::WriteFile(std::string("Effects/") + fx, fuzzseeds::DataFile(std::string("Effects/") + fx));
  fuzzseeds::SeedFolder& seeds = fuzzseeds::Folder();
  auto ship = [&](const std::string& file, char kind, const std::string& seed) {
    const std::string text = fuzzseeds::DataFile(file);
    fuzzseeds::WriteFile(file, text);
    seeds.Add(seed, kind + text);
  };
  for (const char* n : kSystems) ship(std::string("Data/Particles/") + n + ".xml", '\0', std::string("sys-") + n);
  for (const char* n : kEmitters) ship(std::string("Data/Particles/") + n + ".xml", '\1', std::string("emit-") + n);
  for (const char* n : kStreams) ship(std::string("Data/Streams/") + n + ".xml", '\2', std::string("stream-") + n);
  for (const char* n : kEffects) ship(std::string("Data/Effects/") + n + ".xml", '\3', std::string("effect-") + n);
  plat::Image img;
  img.width = img.height = 8;
  img.rgba.assign(8 * 8 * 4, 180);
  for (const char* t : {"Dust", "Fire", "Glow", "Smoke", "Spark"}) {
    const std::string path = std::string("Textures/Particles/") + t + ".png";
    fuzzseeds::WriteFile(path, "");
    plat::SaveImageFile(path, plat::ImageFileFormat::Png, img);
  }
  fuzzseeds::WriteFile("Data/Effects/FuzzParticles.xml", DefaultParticleCog());
  TheWorld();
  seeds.Use(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  World& w = TheWorld();
  const int kind = data[0] % 4;
  fuzzseeds::WriteFile(kTargets[0], DefaultSystem());
  fuzzseeds::WriteFile(kTargets[1], fuzzseeds::DataFile("Data/Particles/SmokeEmit.xml"));
  fuzzseeds::WriteFile(kTargets[2], fuzzseeds::DataFile("Data/Streams/Smoke.xml"));
  fuzzseeds::WriteFile(kTargets[3], DefaultEffect());
  fuzzseeds::WriteFile(kTargets[kind], std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  // Each input is reported afresh: a file reported bad once is otherwise not reported again.
  DREV::ClearBadFileReports();
  Run(w);
  return 0;
}
