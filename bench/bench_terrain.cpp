// The test level's terrain (257 x 257 vertices, shaped by its map generator) seen by a camera
// above its edge: a frame with levels of detail against the reference, the same frame with every
// cell at full detail (triangles drawn printed for both); and the cost per call of the height
// map's bilinear height against reading the nearest vertex, and of its ray test against a ray
// meeting a plane. Frames need a display (run under xvfb-run); without one only the queries run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "DREV/cog/Cog.h"
#include "DREV/cog/CogComposer.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "DREV/engine/EngineConfig.h"
#include "DREV/engine/MainWindow.h"
#include "DREV/math/Quat.h"
#include "DREV/math/Ray.h"
#include "GraphicsSettingsFolder.h"
#include "RatioReporter.h"
#include "graphics/GraphicsDrev.h"
#include "graphics/scene/Camera.h"
#include "graphics/terrain/HeightMap.h"
#include "graphics/terrain/Terrain.h"

namespace {

constexpr int kW = 800, kH = 600;

struct Scene {
  std::string configDir;
  std::unique_ptr<DREV::GraphicsDrev> drev;
  DREV::HeightMap* map = nullptr;
  DREV::Terrain* terrain = nullptr;
  bool frames = false;
};
Scene* gScene = nullptr;

void Register() {
  DREV::CogManager& cm = DREV::CogManager::Instance();
  cm.RegisterFactory(DREV::COMP_POSITIONAL, &DREV::PositionalFactory::Instance());
  auto* level = new DREV::CogComposer;
  level->SetName("TerrainTest");
  level->AddComponent(DREV::COMP_POSITIONAL, &DREV::PositionalFactory::Instance());
  level->AddComponent(DREV::COMP_HEIGHTMAP, &DREV::HeightMapFactory::Instance());
  level->AddComponent(DREV::COMP_TERRAIN, &DREV::TerrainFactory::Instance());
  cm.RegisterArchetype("TerrainTest", level);
  auto* camera = new DREV::CogComposer;
  camera->SetName("BenchCamera");
  camera->AddComponent(DREV::COMP_POSITIONAL, &DREV::PositionalFactory::Instance());
  camera->AddComponent(DREV::COMP_CAMERA, &DREV::CameraFactory::Instance());
  cm.RegisterArchetype("BenchCamera", camera);
}

bool StartScene(Scene& s, std::string* why) {
  s.configDir = benchtools::MakeGraphicsSettings("bench_terrain", kW, kH);
  DREV::MainWindow::Create();
  s.drev = std::make_unique<DREV::GraphicsDrev>();
  s.drev->RegisterTypes();
  Register();
  if (DREV::GetMainWindowHandle()) {
    s.drev->Init();
    s.frames = s.drev->GetDevice() != nullptr;
  }
  if (!s.frames) *why = "no display: frames skipped (run under xvfb-run)";
  DREV::Cog* level = DREV::CogManager::Instance().Create("Data/Maps/TerrainTest.xml");
  if (!level) {
    *why = "the test level did not load";
    return false;
  }
  s.map = static_cast<DREV::HeightMap*>(level->GetComponent(DREV::COMP_HEIGHTMAP));
  s.terrain = static_cast<DREV::Terrain*>(level->GetComponent(DREV::COMP_TERRAIN));
  if (s.frames) {
    DREV::Cog* cog = DREV::CogManager::Instance().Create("BenchCamera");
    auto* camera = static_cast<DREV::Camera*>(cog->GetComponent(DREV::COMP_CAMERA));
    auto* pos = static_cast<DREV::Positional*>(cog->GetComponent(DREV::COMP_POSITIONAL));
    camera->UpVector = DREV::Vector3{0, 1, 0};
    camera->FarPlane = 2000;
    pos->Position = DREV::Vector3{256, 120, -40};
    pos->Orientation = DREV::Quat::FromDirection(DREV::Vector3{0, -0.45f, 1});
  }
  return s.map && s.map->IsBuilt();
}

void StopScene(Scene& s) {
  DREV::CogManager::Instance().DestroyAll();
  s.drev.reset();
  DREV::MainWindow::Destroy();
  benchtools::RemoveGraphicsSettings(s.configDir);
}

void Frames(benchmark::State& state, bool full) {
  if (!gScene->frames || !gScene->terrain->IsAttached()) {
    state.SkipWithError("no display");
    return;
  }
  gScene->terrain->SetForceFullDetail(full);
  for (auto _ : state) gScene->drev->Update();
  state.counters["triangles"] = double(gScene->terrain->TrianglesDrawn());
  gScene->terrain->SetForceFullDetail(false);
}

// Frames of the terrain with its levels of detail.
void FrameWithLevels(benchmark::State& state) { Frames(state, false); }
// The reference: the same frames with every cell drawn at full detail.
void FrameFullDetail(benchmark::State& state) { Frames(state, true); }

void SampleHeight(benchmark::State& state) {
  float x = 1, z = 1, sum = 0;
  for (auto _ : state) {
    sum += gScene->map->SampleHeight(x, z);
    x = x > 500 ? 1 : x + 1.37f;
    z = z > 500 ? 1 : z + 0.71f;
  }
  benchmark::DoNotOptimize(sum);
}

// The reference: the height of the nearest vertex, read straight from the grid.
void NearestVertex(benchmark::State& state) {
  float x = 1, z = 1, sum = 0;
  const float recip = gScene->map->InverseTileScale();
  for (auto _ : state) {
    sum += gScene->map->Vertex(int(x * recip + 0.5f), int(z * recip + 0.5f)).y;
    x = x > 500 ? 1 : x + 1.37f;
    z = z > 500 ? 1 : z + 0.71f;
  }
  benchmark::DoNotOptimize(sum);
}

// Rays from above the map's edge down into it, as picking casts them.
void IntersectRay(benchmark::State& state) {
  float x = 20;
  DREV::Vector3 hit;
  int hits = 0;
  for (auto _ : state) {
    hits += gScene->map->IntersectRay({x, 150, -20}, {0.1f, -0.6f, 1}, hit);
    x = x > 480 ? 20 : x + 3.1f;
  }
  benchmark::DoNotOptimize(hits);
}

// The reference: the same rays meeting the plane y = 0.
void RayPlane(benchmark::State& state) {
  float x = 20;
  DREV::Vector3 hit;
  int hits = 0;
  for (auto _ : state) {
    hits += DREV::IntersectRayPlane(DREV::Ray{{x, 150, -20}, {0.1f, -0.6f, 1}}, DREV::Plane{0, 1, 0, 0}, &hit);
    x = x > 480 ? 20 : x + 3.1f;
  }
  benchmark::DoNotOptimize(hits);
}

}  // namespace

BENCHMARK(FrameWithLevels)->Unit(benchmark::kMillisecond);
BENCHMARK(FrameFullDetail)->Unit(benchmark::kMillisecond);
BENCHMARK(SampleHeight);
BENCHMARK(NearestVertex);
BENCHMARK(IntersectRay);
BENCHMARK(RayPlane);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Scene scene;
  std::string why;
  if (!StartScene(scene, &why)) {
    std::printf("bench_terrain skipped: %s\n", why.c_str());
    StopScene(scene);
    return 0;
  }
  if (!why.empty()) std::printf("bench_terrain: %s\n", why.c_str());
  gScene = &scene;
  benchtools::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto ratio = [&](const char* a, const char* b, const char* what) {
    auto x = reporter.ns.find(a), y = reporter.ns.find(b);
    if (x != reporter.ns.end() && y != reporter.ns.end() && y->second > 0)
      std::printf("%s: %.3f against %.3f, %.2fx the reference\n", what, x->second, y->second, x->second / y->second);
  };
  std::printf("\nTerrain of %d x %d vertices\n", scene.map->Width(), scene.map->Depth());
  if (scene.frames) {
    scene.terrain->SetForceFullDetail(false);
    scene.drev->Update();
    const unsigned levels = scene.terrain->TrianglesDrawn();
    scene.terrain->SetForceFullDetail(true);
    scene.drev->Update();
    std::printf("Triangles drawn: %u with levels of detail, %u at full detail\n", levels,
                scene.terrain->TrianglesDrawn());
    ratio("FrameWithLevels", "FrameFullDetail", "Frame (ms) with levels against full detail");
  }
  ratio("SampleHeight", "NearestVertex", "SampleHeight (ns) against a nearest-vertex read");
  ratio("IntersectRay", "RayPlane", "IntersectRay (ns) against a ray meeting a plane");
  gScene = nullptr;
  StopScene(scene);
  return 0;
}
