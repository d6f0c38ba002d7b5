// Frame time of the test terrain level at 1024 x 768: the level's terrain and sky at noon, 50
// bodies (sample block models with rigid bodies and colliders resting on the ground, blob
// shadows) and three effects (explosion, smoke, sparks, made again when they end), the physics
// stepped once a frame. Prints the median and 95th percentile of the whole frame, what each frame
// step costs (the frame without it, measured beside it), and the bare frame (clear and present)
// of the same run for scale. Goal: median at most 8 ms on llvmpipe.
// Needs a display (run under xvfb-run); without one it says so and does nothing.
// Options: --frames=N (default 150 of each variant), --sky=0 (sky layers off), --capture=file.png (last frame).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DREV/base/GameClock.h"
#include "DREV/base/Timer.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogComposer.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "DREV/cog/QTree.h"
#include "DREV/engine/MainWindow.h"
#include "DREV/math/Quat.h"
#include "GraphicsSettingsFolder.h"
#include "graphics/GraphicsDrev.h"
#include "graphics/effects/SkyDome.h"
#include "graphics/effects/Sun.h"
#include "graphics/model/Model.h"
#include "graphics/scene/Camera.h"
#include "graphics/terrain/Terrain.h"
#include "physics/PhysicsDrev.h"

namespace {

constexpr int kW = 1024, kH = 768;
constexpr int kBodies = 50;
constexpr double kStep = 1.0 / 60.0;
const char* const kEffects[] = {"Data/Effects/Explosion.xml", "Data/Effects/Smoke.xml", "Data/Effects/Sparks.xml"};

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Processor time of the whole process (the driver's rasteriser threads included), in ms.
double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

void Register(DREV::CogManager& cm) {
  auto add = [&cm](const char* name, std::initializer_list<uint32_t> comps) {
    auto* c = new DREV::CogComposer;
    c->SetName(name);
    for (uint32_t id : comps) c->AddComponent(id, cm.FindFactory(id));
    cm.RegisterArchetype(name, c);
  };
  add("TerrainTest", {DREV::COMP_POSITIONAL, DREV::COMP_HEIGHTMAP, DREV::COMP_TERRAIN});
  add("BenchCamera", {DREV::COMP_POSITIONAL, DREV::COMP_CAMERA});
  add("BenchBody", {DREV::COMP_POSITIONAL, DREV::COMP_MODEL, DREV::COMP_PHYSICSCOMP, DREV::COMP_COLLISIONCOMP});
}

struct Options {
  int frames = 150;
  bool sky = true;
  std::string capture;
};

Options ReadOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    if (!std::strncmp(argv[i], "--frames=", 9)) o.frames = std::max(10, std::atoi(argv[i] + 9));
    if (!std::strncmp(argv[i], "--sky=", 6)) o.sky = std::atoi(argv[i] + 6) != 0;
    if (!std::strncmp(argv[i], "--capture=", 10)) o.capture = argv[i] + 10;
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  const Options opt = ReadOptions(argc, argv);
  const std::string config = benchtools::MakeGraphicsSettings("bench_level_frame", kW, kH);
  DREV::MainWindow::Create();
  if (!DREV::GetMainWindowHandle()) {
    std::printf("bench_level_frame skipped: no display (run under xvfb-run)\n");
    benchtools::RemoveGraphicsSettings(config);
    return 0;
  }
  DREV::QTree tree;
  tree.SetDepth(5);
  tree.BuildTree(1024);
  DREV::GameClock clock;
  DREV::Timer realTime;
  auto graphics = std::make_unique<DREV::GraphicsDrev>();
  graphics->SetClocks(&clock, &realTime);
  DREV::PhysicsDrev physics;
  DREV::CogManager& cm = DREV::CogManager::Instance();
  cm.RegisterFactory(DREV::COMP_POSITIONAL, &DREV::PositionalFactory::Instance());
  graphics->RegisterTypes();
  physics.RegisterTypes();
  graphics->Init();
  physics.SetSettingsFile("Config/Physics.xml");
  physics.Init();
  int status = 0;
  if (!graphics->GetDevice()) {
    std::printf("bench_level_frame: the graphics did not start\n");
    status = 1;
  }
  Register(cm);
  DREV::Cog* level = status ? nullptr : cm.Create("Data/Maps/TerrainTest.xml");
  auto* terrain = level ? static_cast<DREV::Terrain*>(level->GetComponent(DREV::COMP_TERRAIN)) : nullptr;
  if (!status && !(terrain && terrain->IsAttached())) {
    std::printf("bench_level_frame: the test level did not load\n");
    status = 1;
  }
  if (status) {
    cm.DestroyAll();
    graphics.reset();
    DREV::MainWindow::Destroy();
    benchtools::RemoveGraphicsSettings(config);
    return status;
  }

  // The view of the level from above its near edge, the sun at noon.
  DREV::Cog* camCog = cm.Create("BenchCamera");
  auto* camera = static_cast<DREV::Camera*>(camCog->GetComponent(DREV::COMP_CAMERA));
  auto* camPos = static_cast<DREV::Positional*>(camCog->GetComponent(DREV::COMP_POSITIONAL));
  camera->UpVector = DREV::Vector3{0, 1, 0};
  camera->FarPlane = 2000;
  camPos->Position = DREV::Vector3{256, 120, -40};
  camPos->Orientation = DREV::Quat::FromDirection(DREV::Vector3{0, -0.45f, 1});
  graphics->SetActiveCamera(camera);
  graphics->GetSun()->SetDayMode(DREV::Sun::STREAM);
  graphics->GetSun()->SetTimeOfDay(0);
  DREV::SkyDome* sky = graphics->GetSkyDome();
  sky->SetCube(opt.sky);
  sky->SetSky(opt.sky);
  sky->SetClouds(opt.sky);

  // Fifty bodies in a 10 x 5 block in front of the camera, dropped a little above the ground.
  for (int i = 0; i < kBodies; ++i) {
    const float x = 200 + float(i % 10) * 12, z = 60 + float(i / 10) * 14;
    const DREV::Vector3 ground = graphics->GetTerrainHeight(DREV::Vector3{x, 0, z});
    DREV::Cog* cog = cm.CreateAt("BenchBody", DREV::Vector3{x, ground.y + 4, z});
    auto* model = static_cast<DREV::Model*>(cog->GetComponent(DREV::COMP_MODEL));
    model->ModelFileName = "Models/Samples/Blocks.dmf";
    model->Materials = {"Materials/Samples/Red.xml", "Materials/Samples/Green.xml", "Materials/Samples/Blue.xml"};
    model->shader = "Basic";
    model->ShadowType = 2;
    model->ShadowSize = 6;
    model->LoadModel();
    static_cast<DREV::Positional*>(cog->GetComponent(DREV::COMP_POSITIONAL))->SetRadius(2);
  }
  uint32_t effects[3] = {0, 0, 0};
  auto keepEffects = [&] {
    for (int k = 0; k < 3; ++k) {
      if (effects[k] && cm.AccessCog(effects[k])) continue;
      const float x = 230 + float(k) * 25;
      const DREV::Vector3 ground = graphics->GetTerrainHeight(DREV::Vector3{x, 0, 90});
      DREV::Cog* cog = cm.Create(kEffects[k]);
      if (!cog) continue;
      static_cast<DREV::Positional*>(cog->GetComponent(DREV::COMP_POSITIONAL))->Position =
          DREV::Vector3{x, ground.y + 2, 90};
      effects[k] = cog->GetID();
    }
  };

  bool* physicsOn = nullptr;
  struct Turn {
    double frame = 0, physics = 0;
  };
  auto turn = [&](Turn* t) {
    clock.mDeltaSeconds = kStep;
    clock.mGameSeconds += kStep;
    realTime.Update();
    keepEffects();
    const Clock::time_point start = Clock::now();
    graphics->Update();
    const Clock::time_point drawn = Clock::now();
    if (!physicsOn || *physicsOn) physics.Step();
    cm.DestroyQueued();
    const Clock::time_point end = Clock::now();
    if (t) {
      t->frame = Ms(end - start);
      t->physics = Ms(end - drawn);
    }
  };
  // Settle: the bodies land and the effects start.
  for (int i = 0; i < 60; ++i) turn(nullptr);

  // The split: the GPU runs behind the calls, so the time a step's calls take is not what it
  // costs. Each step's cost is the frame's median with it against the median without it, all the
  // variants measured in interleaved rounds of 10 frames so a change of load hits them alike.
  struct Variant {
    const char* name;
    std::function<void(bool)> set;  // true: the step is drawn
    std::vector<double> frames;
    std::vector<double> rounds;  // the median of each round
    std::vector<double> cpu;     // processor ms a frame of each round
  };
  DREV::RenderToggles& toggles = graphics->Toggles;
  bool stepPhysics = true;
  std::vector<Variant> variants = {
      {"whole frame", [](bool) {}, {}, {}, {}},
      {"Sky",
       [&](bool on) {
         sky->SetCube(on && opt.sky);
         sky->SetSky(on && opt.sky);
         sky->SetClouds(on && opt.sky);
       },
       {},
       {},
       {}},
      {"Terrain", [&](bool on) { toggles.ShowTerrain = on; }, {}, {}, {}},
      {"Objects", [&](bool on) { toggles.ShowObjects = on; }, {}, {}, {}},
      {"Shadows", [&](bool on) { toggles.Shadows = on; }, {}, {}, {}},
      {"Effects, particles",
       [&](bool on) {
         toggles.ShowEffects = on;
         toggles.ShowParticles = on;
       },
       {},
       {},
       {}},
      {"Physics", [&](bool on) { stepPhysics = on; }, {}, {}, {}},
  };
  physicsOn = &stepPhysics;
  std::vector<double> physicsMs;
  for (int done = 0; done < opt.frames; done += 10)
    for (Variant& v : variants) {
      v.set(false);
      if (&v == &variants[0]) v.set(true);
      turn(nullptr);  // the first frame after a change settles buffers and shaders
      std::vector<double> round;
      const double cpuStart = CpuMs();
      for (int i = 0; i < 10; ++i) {
        Turn t;
        turn(&t);
        round.push_back(t.frame);
        if (&v == &variants[0]) physicsMs.push_back(t.physics);
      }
      v.frames.insert(v.frames.end(), round.begin(), round.end());
      v.rounds.push_back(Percentile(round, 0.5));
      v.cpu.push_back((CpuMs() - cpuStart) / 10.0);
      v.set(true);
    }
  if (!opt.capture.empty()) {
    turn(nullptr);
    plat::GfxDevice* d = graphics->GetDevice();
    d->SaveSurfaceToFile(opt.capture, plat::ImageFileFormat::Png, d->GetBackBuffer());
  }

  // The reference: the same clear and present with nothing drawn.
  std::vector<double> bare;
  plat::GfxDevice& d = *graphics->GetDevice();
  const double bareCpuStart = CpuMs();
  for (int i = 0; i < std::min(opt.frames, 200); ++i) {
    const Clock::time_point start = Clock::now();
    d.BeginScene();
    d.Clear(plat::CLEAR_TARGET | plat::CLEAR_ZBUFFER | plat::CLEAR_STENCIL, plat::PackARGB(255, 128, 128, 128), 1.0f,
            128);
    d.EndScene();
    d.Present();
    bare.push_back(Ms(Clock::now() - start));
  }
  const double bareCpu = (CpuMs() - bareCpuStart) / double(std::max<size_t>(1, bare.size()));

  const std::vector<double>& frames = variants[0].frames;
  const double median = Percentile(frames, 0.5), p95 = Percentile(frames, 0.95);
  std::printf("bench_level_frame: %dx%d, device %s, the test terrain level, %d bodies, 3 effects, sky %s, %zu frames\n",
              kW, kH, d.BackendName(), kBodies, opt.sky ? "on" : "off", frames.size());
  std::printf("Frame: median %.2f ms, 95th percentile %.2f ms (goal: median at most 8 ms)\n", median, p95);
  const double bareMedian = Percentile(bare, 0.5);
  std::printf(
      "Reference: a bare frame (clear and present) median %.2f ms, processor %.2f ms; the level frame is %.2fx\n",
      bareMedian, bareCpu, median / std::max(1e-9, bareMedian));
  const double cpu = Percentile(variants[0].cpu, 0.5);
  std::printf("Processor time a frame, all threads (the work, whatever else loads the machine): %.2f ms\n", cpu);
  std::printf("Split by frame step (the frame with the step less the frame without it, median over rounds):\n");
  std::printf("  %-20s %9s %7s %12s %7s\n", "", "wall ms", "share", "processor ms", "share");
  double parts = 0, cpuParts = 0;
  for (size_t i = 1; i < variants.size(); ++i) {
    std::vector<double> diff, cpuDiff;
    for (size_t r = 0; r < variants[i].rounds.size(); ++r) {
      diff.push_back(variants[0].rounds[r] - variants[i].rounds[r]);
      cpuDiff.push_back(variants[0].cpu[r] - variants[i].cpu[r]);
    }
    const double cost = Percentile(diff, 0.5), cpuCost = Percentile(cpuDiff, 0.5);
    parts += cost;
    cpuParts += cpuCost;
    std::printf("  %-20s %9.2f %6.1f%% %12.2f %6.1f%%\n", variants[i].name, cost, 100.0 * cost / median, cpuCost,
                100.0 * cpuCost / cpu);
  }
  std::printf("  %-20s %9.2f %6.1f%% %12.2f %6.1f%%\n", "the rest", median - parts, 100.0 * (median - parts) / median,
              cpu - cpuParts, 100.0 * (cpu - cpuParts) / cpu);
  double phys = 0;
  for (double f : physicsMs) phys += f;
  std::printf("Physics step alone (CPU): %.2f ms a frame\n", phys / double(std::max<size_t>(1, physicsMs.size())));
  std::printf("Triangles drawn: terrain %u, all %u\n", terrain->TrianglesDrawn(), graphics->Stats.TriangleCount);

  cm.DestroyAll();
  physics.Shutdown();
  graphics.reset();
  DREV::MainWindow::Destroy();
  benchtools::RemoveGraphicsSettings(config);
  return 0;
}
