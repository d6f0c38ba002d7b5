// Frame time at 800 x 600 of N skinned walkers through the whole model path (each SkinModel
// advances its animation by a fixed 1/60 s, is submitted to the render queue, poses its bone
// palette and draws through the "Skin" method), against the reference: a bare loop over the
// device layer doing the same work (per character: advance the same animation, pose the bones,
// a world matrix, the palette and a draw; one method begin), with the same clear and present
// and no sky on either side. Printed for 50 and 200 characters; goal at 200: at most 1.5x. Needs a display (run under
// xvfb-run); without one it says so and does nothing.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "DREV/base/GameClock.h"
#include "DREV/base/Timer.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogComposer.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "DREV/engine/EngineConfig.h"
#include "DREV/engine/MainWindow.h"
#include "GraphicsSettingsFolder.h"
#include "RatioReporter.h"
#include "graphics/GraphicsDrev.h"
#include "graphics/effects/SkyDome.h"
#include "graphics/model/Mesh.h"
#include "graphics/model/Skeleton.h"
#include "graphics/model/SkinModel.h"
#include "graphics/render/Material.h"
#include "graphics/render/ShaderMethod.h"
#include "graphics/scene/Camera.h"

namespace {

constexpr int kW = 800, kH = 600;
constexpr int kMost = 200;
constexpr double kStep = 1.0 / 60.0;  // animation time a frame, on both sides
const char* const kWalker = "Models/Samples/Walker.dmf";

struct Scene {
  std::string configDir;
  DREV::GameClock clock;
  DREV::Timer realTime;
  std::unique_ptr<DREV::GraphicsDrev> drev;
  std::unique_ptr<DREV::Camera> camera;
  std::vector<DREV::SkinModel*> walkers;
  int shown = 0;
};
Scene* gScene = nullptr;

bool StartScene(Scene& s, std::string* why) {
  s.configDir = benchtools::MakeGraphicsSettings("bench_models", kW, kH);
  DREV::MainWindow::Create();
  if (!DREV::GetMainWindowHandle()) {
    *why = "no display: run under xvfb-run";
    return false;
  }
  s.drev = std::make_unique<DREV::GraphicsDrev>();
  s.drev->SetClocks(&s.clock, &s.realTime);
  s.drev->Init();
  if (!s.drev->GetDevice() || !s.drev->GetShaderControl().GetMethod("Skin")) {
    *why = "the graphics did not start";
    return false;
  }
  // The reference draws no sky, so neither does the frame.
  DREV::SkyDome* sky = s.drev->GetSkyDome();
  sky->SetCube(false);
  sky->SetSky(false);
  sky->SetClouds(false);
  s.camera = std::make_unique<DREV::Camera>();
  s.camera->OnAttach();
  s.camera->UpVector = DREV::Vector3{0, 1, 0};
  s.camera->SetView(DREV::Vector3{0, 6, 30}, DREV::Vector3{0, 0, -1}, s.camera->UpVector);

  DREV::CogManager& cm = DREV::CogManager::Instance();
  auto* composer = new DREV::CogComposer;
  composer->SetName("BenchWalker");
  composer->AddComponent(DREV::COMP_POSITIONAL, &DREV::PositionalFactory::Instance());
  composer->AddComponent(DREV::COMP_SKINMODEL, &DREV::SkinModelFactory::Instance());
  cm.RegisterArchetype("BenchWalker", composer);
  // Twenty a row, ten rows deep, each at its own point of the walk.
  for (int i = 0; i < kMost; ++i) {
    DREV::Cog* cog = cm.Create("BenchWalker");
    auto* p = static_cast<DREV::Positional*>(cog->GetComponent(DREV::COMP_POSITIONAL));
    p->Position = DREV::Vector3{float(i % 20) * 1.6f - 15.2f, 0, -float(i / 20) * 2.5f};
    auto* w = static_cast<DREV::SkinModel*>(cog->GetComponent(DREV::COMP_SKINMODEL));
    w->FileMaterial = "Materials/Samples/Walker.xml";
    w->shader = "Skin";
    w->SetModel(kWalker);
    w->Animation.CurTime = float(i % 10) * 0.1f;
    if (!w->CanSkin()) {
      *why = "the walker cannot be skinned";
      return false;
    }
    s.walkers.push_back(w);
  }
  // Only the first `shown` walkers are in view; the scene's quad-tree marks are set here.
  s.drev->SetSceneUpdate([&s](float, DREV::RenderQueue&) {
    for (int i = 0; i < kMost; ++i) {
      DREV::Positional* p = s.walkers[size_t(i)]->GetPositional();
      p->Visible = i < s.shown;
      p->InView = true;
    }
  });
  return true;
}

void StopScene(Scene& s) {
  DREV::CogManager::Instance().DestroyAll();
  s.walkers.clear();
  s.camera.reset();
  s.drev.reset();
  DREV::MainWindow::Destroy();
  benchtools::RemoveGraphicsSettings(s.configDir);
}

// The whole frame of the graphics drev with N walkers through the model path.
void SkinnedModelPath(benchmark::State& state) {
  gScene->shown = int(state.range(0));
  for (auto _ : state) {
    gScene->clock.mDeltaSeconds = kStep;
    gScene->drev->Update();
  }
  state.counters["characters"] = double(gScene->shown);
}

// The reference: clear, then per character a world matrix, its palette and one draw, present.
void BareSkinnedLoop(benchmark::State& state) {
  const int n = int(state.range(0));
  DREV::GraphicsDrev& g = *gScene->drev;
  plat::GfxDevice& d = *g.GetDevice();
  DREV::ShaderMethod& skin = *g.GetShaderControl().GetMethod("Skin");
  DREV::SkinModel& first = *gScene->walkers[0];
  DREV::Mesh& mesh = *first.GetMesh();
  std::vector<DREV::Matrix4> worlds;
  for (int i = 0; i < n; ++i)
    worlds.push_back(DREV::Matrix4::FromRotationScaleTranslation(gScene->walkers[size_t(i)]->GetPositional()->Position,
                                                                 DREV::IdentityQuat, 1));
  for (auto _ : state) {
    d.BeginScene();
    d.Clear(plat::CLEAR_TARGET | plat::CLEAR_ZBUFFER | plat::CLEAR_STENCIL, plat::PackARGB(255, 128, 128, 128), 1.0f,
            128);
    skin.SetTechnique(0);
    skin.BindMaterial(first.GetMaterial());
    mesh.Bind(d);
    skin.Begin();
    for (int i = 0; i < n; ++i) {
      DREV::SkinModel& w = *gScene->walkers[size_t(i)];
      w.Animation.Advance(float(kStep));
      DREV::Skeleton::PoseSkinnedRoots(w.GetSkeleton()->Roots, DREV::Matrix4{}, w.Animation.Matrices, w.Animation);
      const std::vector<DREV::Matrix4>& palette = w.Animation.Matrices;
      skin.SetWorld(worlds[size_t(i)]);
      skin.SetBones(palette.data(), unsigned(palette.size()));
      skin.BeginPass(0);
      mesh.DrawSubMesh(d, 0);
      skin.EndPass();
    }
    skin.End();
    d.EndScene();
    d.Present();
  }
  state.counters["characters"] = double(n);
}

}  // namespace

BENCHMARK(SkinnedModelPath)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BareSkinnedLoop)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Scene scene;
  std::string why;
  if (!StartScene(scene, &why)) {
    std::printf("bench_models skipped: %s\n", why.c_str());
    StopScene(scene);
    return 0;
  }
  gScene = &scene;
  benchtools::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%dx%d, skinned walkers of %u triangles, device %s\n", kW, kH, scene.walkers[0]->GetMesh()->TotalFaces,
              scene.drev->GetDevice()->BackendName());
  for (int n : {50, 200}) {
    auto path = reporter.ns.find("SkinnedModelPath/" + std::to_string(n));
    auto bare = reporter.ns.find("BareSkinnedLoop/" + std::to_string(n));
    if (path == reporter.ns.end() || bare == reporter.ns.end() || !(bare->second > 0)) continue;
    std::printf("%3d characters: model path %.3f ms a frame, bare loop %.3f ms: %.2fx the reference%s\n", n,
                path->second, bare->second, path->second / bare->second, n == 200 ? " (goal at most 1.5x)" : "");
  }
  gScene = nullptr;
  StopScene(scene);
  return 0;
}
