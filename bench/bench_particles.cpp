// 5000 live particles updated and drawn as point sprites each frame through a particle system
// of the shared pool, against the reference: the same particles in a plain array, moved by a
// plain loop and drawn with one point draw straight from memory, with the same clear and
// present. Also the cost of an emitter's spawn against taking the same particles from the pool.
// Needs a display (run under xvfb-run); without one it says so and does nothing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "DREV/engine/EngineConfig.h"
#include "DREV/engine/MainWindow.h"
#include "GraphicsSettingsFolder.h"
#include "RatioReporter.h"
#include "graphics/GraphicsDrev.h"
#include "graphics/particles/Emitter.h"
#include "graphics/particles/ParticlePool.h"
#include "graphics/particles/ParticleSystem.h"
#include "graphics/render/GfxMath.h"
#include "graphics/scene/Camera.h"

namespace {

constexpr int kW = 800, kH = 600;
constexpr int kParticles = 5000;
constexpr int kSpawn = 500;
constexpr float kStep = 1.0f / 60;

struct Plain {
  float x, y, z, vx, vy, vz, r, g, b, a, dr, dg, db, da, age;
};

struct Scene {
  std::string configDir;
  std::unique_ptr<DREV::GraphicsDrev> drev;
  std::unique_ptr<DREV::Camera> camera;
  std::unique_ptr<DREV::ParticleSystem> system;
  std::vector<Plain> plain;
  std::vector<DREV::PointVertex> vertices;
};
Scene* gScene = nullptr;

bool StartScene(Scene& s, std::string* why) {
  s.configDir = benchtools::MakeGraphicsSettings("bench_particles", kW, kH);
  DREV::MainWindow::Create();
  if (!DREV::GetMainWindowHandle()) {
    *why = "no display: run under xvfb-run";
    return false;
  }
  s.drev = std::make_unique<DREV::GraphicsDrev>();
  s.drev->Init();
  if (!s.drev->GetDevice()) {
    *why = "the graphics did not start";
    return false;
  }
  s.camera = std::make_unique<DREV::Camera>();
  s.camera->OnAttach();
  s.camera->UpVector = DREV::Vector3{0, 1, 0};
  s.camera->SetView(DREV::Vector3{0, 0, 60}, DREV::Vector3{0, 0, -1}, s.camera->UpVector);
  s.camera->Update();
  plat::GfxDevice& d = *s.drev->GetDevice();
  d.SetTransform(plat::TransformState::View, DREV::ToDeviceMatrix(s.camera->GetView()));
  d.SetTransform(plat::TransformState::Projection, DREV::ToDeviceMatrix(s.camera->GetProjection()));

  DREV::ParticlePool::ResetAll();
  s.system = std::make_unique<DREV::ParticleSystem>();
  s.system->maxParticles = kParticles;
  s.system->UpdaterType = DREV::ParticleSystem::RULE_FADE;
  s.system->ParticleSize = 0.5f;
  s.system->texture.name = "Textures/Particles/Spark.png";
  s.system->Init();
  for (int i = 0; i < kParticles; ++i) {
    DREV::Particle* p = DREV::ParticlePool::Take();
    const float fx = float(i % 100) - 50, fy = float(i / 100) - 25;
    p->position = DREV::Vector3{fx * 0.8f, fy * 0.8f, 0};
    p->velocity = DREV::Vector3{0.001f, 0.002f, 0};
    p->color = DREV::Color{1, 0.8f, 0.4f, 1};
    p->rate = DREV::Color{};
    p->lifetime = 1e9f;
    s.system->AddParticle(p);
    s.plain.push_back(Plain{p->position.x, p->position.y, 0, 0.001f, 0.002f, 0, 1, 0.8f, 0.4f, 1, 0, 0, 0, 0, 0});
  }
  s.vertices.resize(kParticles);
  return true;
}

void StopScene(Scene& s) {
  s.system.reset();
  s.camera.reset();
  s.drev.reset();
  DREV::MainWindow::Destroy();
  benchtools::RemoveGraphicsSettings(s.configDir);
}

void Clear(plat::GfxDevice& d) {
  d.BeginScene();
  d.Clear(plat::CLEAR_TARGET | plat::CLEAR_ZBUFFER, plat::PackARGB(255, 128, 128, 128), 1.0f, 0);
}

// The system's update and its point draw in batches through the pool's buffer.
void SystemUpdateAndDraw(benchmark::State& state) {
  plat::GfxDevice& d = *gScene->drev->GetDevice();
  for (auto _ : state) {
    gScene->system->Update(kStep);
    Clear(d);
    DREV::ParticleSystem::BeginPoints(d);
    gScene->system->RenderPoints(d);
    DREV::ParticleSystem::EndPoints(d);
    d.EndScene();
    d.Present();
  }
  state.counters["particles"] = double(gScene->system->Count());
}

// The reference: a plain loop over an array and one point draw of all of them from memory.
void PlainLoopOneDraw(benchmark::State& state) {
  plat::GfxDevice& d = *gScene->drev->GetDevice();
  std::vector<Plain>& ps = gScene->plain;
  std::vector<DREV::PointVertex>& v = gScene->vertices;
  plat::BaseTexture* tex = gScene->system->texture.GetD3DTexture();
  for (auto _ : state) {
    for (size_t i = 0; i < ps.size(); ++i) {
      Plain& p = ps[i];
      p.age += kStep;
      p.r += p.dr * kStep;
      p.g += p.dg * kStep;
      p.b += p.db * kStep;
      p.a += p.da * kStep;
      p.x += p.vx * kStep;
      p.y += p.vy * kStep;
      p.z += p.vz * kStep;
      v[i] = DREV::PointVertex{p.x, p.y, p.z, DREV::Color{p.r, p.g, p.b, p.a}.ToARGB()};
    }
    Clear(d);
    DREV::ParticleSystem::BeginPoints(d);
    d.SetRenderState(plat::RenderState::PointSize, plat::FloatBits(0.5f));
    d.SetRenderState(plat::RenderState::SrcBlend, plat::BLEND_SRCALPHA);
    d.SetRenderState(plat::RenderState::DestBlend, plat::BLEND_ONE);
    d.SetTexture(0, tex);
    d.DrawPrimitiveUP(plat::PrimitiveType::PointList, unsigned(v.size()), v.data(), sizeof(DREV::PointVertex));
    DREV::ParticleSystem::EndPoints(d);
    d.EndScene();
    d.Present();
  }
  state.counters["particles"] = double(ps.size());
}

// An emitter placing 500 particles at a point with a cone velocity, then all given back.
void EmitterSpawn(benchmark::State& state) {
  DREV::ParticleSystem target;
  target.maxParticles = kSpawn;
  std::vector<DREV::ParticleSystem*> systems{&target};
  DREV::Emitter e;
  e.EmitType = DREV::Emitter::EMIT_CONE;
  e.EmitDirection = DREV::Vector3{0, 1, 0};
  e.EmitPhi = 0.4f;
  e.PartSpeed.Min = 1;
  e.PartSpeed.Max = 3;
  e.PartSpeed.ranged = true;
  e.PartLifeTime.Min = e.PartLifeTime.Max = 2;
  e.EmitRate = float(kSpawn);
  e.Init();
  gScene->system->ReleaseAll();
  for (auto _ : state) {
    e.SetActive(true);
    benchmark::DoNotOptimize(e.Update(false, DREV::Matrix4{}, 1.0f, systems));
    target.ReleaseAll();
  }
  state.counters["spawned"] = double(kSpawn);
}

// The reference: the same number of particles taken from the pool and linked, then given back.
void PoolTakeAndLink(benchmark::State& state) {
  DREV::ParticleSystem target;
  target.maxParticles = kSpawn;
  for (auto _ : state) {
    for (int i = 0; i < kSpawn; ++i) target.AddParticle(DREV::ParticlePool::Take());
    target.ReleaseAll();
  }
}

}  // namespace

BENCHMARK(SystemUpdateAndDraw)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainLoopOneDraw)->Unit(benchmark::kMillisecond);
BENCHMARK(EmitterSpawn)->Unit(benchmark::kMicrosecond);
BENCHMARK(PoolTakeAndLink)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Scene scene;
  std::string why;
  if (!StartScene(scene, &why)) {
    std::printf("bench_particles skipped: %s\n", why.c_str());
    StopScene(scene);
    return 0;
  }
  gScene = &scene;
  benchtools::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto ratio = [&](const char* a, const char* b, const char* what) {
    auto x = reporter.ns.find(a), y = reporter.ns.find(b);
    if (x != reporter.ns.end() && y != reporter.ns.end() && y->second > 0)
      std::printf("%s: %.2fx the reference\n", what, x->second / y->second);
  };
  std::printf("\n%dx%d, %d live particles, device %s\n", kW, kH, kParticles, scene.drev->GetDevice()->BackendName());
  ratio("SystemUpdateAndDraw", "PlainLoopOneDraw", "Particle system update and point draw (goal 1.5x or less)");
  ratio("EmitterSpawn", "PoolTakeAndLink", "Emitter spawn of 500 particles");
  gScene = nullptr;
  StopScene(scene);
  benchmark::Shutdown();
  return 0;
}
