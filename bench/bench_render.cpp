// Frame time at 800 x 600 of 1 024 textured quads, each a render-queue item (a QuadRenderable
// with its world matrix and texture) drawn through the "Basic" shader method, against the
// reference: the same triangles in one fixed-pipeline draw call through the device layer, with
// the same clear and present and no sky on either side. Goal: at most 1.5x. Needs a display (run under xvfb-run);
// without one it says so and does nothing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DREV/console/Console.h"
#include "DREV/engine/EngineConfig.h"
#include "DREV/engine/MainWindow.h"
#include "GraphicsSettingsFolder.h"
#include "RatioReporter.h"
#include "graphics/GraphicsDrev.h"
#include "graphics/effects/SkyDome.h"
#include "graphics/render/QuadRenderable.h"
#include "graphics/render/TextureHandle.h"
#include "graphics/scene/Camera.h"

namespace {

constexpr int kW = 800, kH = 600;
constexpr int kGrid = 32;  // kGrid x kGrid quads

struct ScreenVertex {
  float x, y, z, rhw;
  uint32_t color;
  float u, v;
};

struct Scene {
  std::string configDir;
  std::unique_ptr<DREV::GraphicsDrev> drev;
  std::unique_ptr<DREV::Camera> camera;
  DREV::TextureHandle white;
  std::vector<DREV::QuadRenderable> quads;
  std::vector<ScreenVertex> flat;  // the same quads as one triangle list in screen space
  std::unique_ptr<plat::Texture> flatTexture;
};
Scene* gScene = nullptr;

bool StartScene(Scene& s, std::string* why) {
  s.configDir = benchtools::MakeGraphicsSettings("bench_render", kW, kH);
  DREV::MainWindow::Create();
  if (!DREV::GetMainWindowHandle()) {
    *why = "no display: run under xvfb-run";
    return false;
  }
  s.drev = std::make_unique<DREV::GraphicsDrev>();
  s.drev->Init();
  if (!s.drev->GetDevice() || !s.drev->GetShaderControl().GetMethod("Basic")) {
    *why = "the graphics did not start";
    return false;
  }
  s.camera = std::make_unique<DREV::Camera>();
  s.camera->OnAttach();
  s.camera->UpVector = DREV::Vector3{0, 1, 0};
  s.camera->SetView(DREV::Vector3{0, 0, 40}, DREV::Vector3{0, 0, -1}, s.camera->UpVector);
  s.white.SetTexture("Textures/White.bmp");
  // The reference draws no sky, so neither does the frame.
  DREV::SkyDome* sky = s.drev->GetSkyDome();
  sky->SetCube(false);
  sky->SetSky(false);
  sky->SetClouds(false);

  // A grid of quads filling most of the view.
  s.quads.resize(size_t(kGrid * kGrid));
  const float step = 1.0f, origin = -kGrid * step * 0.5f;
  for (int y = 0; y < kGrid; ++y) {
    for (int x = 0; x < kGrid; ++x) {
      DREV::QuadRenderable& q = s.quads[size_t(y * kGrid + x)];
      q.Texture = s.white.GetD3DTexture();
      q.World = DREV::Matrix4{};
      q.World.m[0][0] = q.World.m[1][1] = step * 0.8f;
      q.World.m[3][0] = origin + float(x) * step;
      q.World.m[3][1] = origin + float(y) * step;
    }
  }
  // The reference draws each quad where the camera puts it, so both sides fill the same pixels:
  // one frame sets the camera's projection, then every corner goes through view x projection.
  s.drev->Update();
  const DREV::Matrix4 vp = s.camera->GetView() * s.camera->GetProjection();
  auto toScreen = [&vp](const DREV::Matrix4& world, float qx, float qy, float u, float v) {
    const float p[4] = {qx * world.m[0][0] + world.m[3][0], qy * world.m[1][1] + world.m[3][1], world.m[3][2], 1};
    float c[4];
    for (int j = 0; j < 4; ++j) c[j] = p[0] * vp.m[0][j] + p[1] * vp.m[1][j] + p[2] * vp.m[2][j] + p[3] * vp.m[3][j];
    return ScreenVertex{
        (c[0] / c[3] + 1) * 0.5f * kW, (1 - c[1] / c[3]) * 0.5f * kH, c[2] / c[3], 1, 0xFFFFFFFFu, u, v};
  };
  for (const DREV::QuadRenderable& q : s.quads) {
    ScreenVertex lb = toScreen(q.World, 0, 0, 0, 1), lt = toScreen(q.World, 0, 1, 0, 0),
                 rb = toScreen(q.World, 1, 0, 1, 1), rt = toScreen(q.World, 1, 1, 1, 0);
    ScreenVertex tri[6] = {lb, lt, rb, rb, lt, rt};
    s.flat.insert(s.flat.end(), tri, tri + 6);
  }
  uint16_t basic = s.drev->GetShaderControl().GetMethod("Basic")->GetIndex();
  s.drev->SetSceneUpdate([&s, basic](float, DREV::RenderQueue& queue) {
    for (DREV::QuadRenderable& q : s.quads) {
      DREV::RenderItem* item = queue.Allocate();
      item->method = basic;
      item->renderable = &q;
      queue.AddItem(item);
    }
  });
  return true;
}

void StopScene(Scene& s) {
  s.white.Release();
  s.camera.reset();
  s.drev.reset();
  DREV::MainWindow::Destroy();
  benchtools::RemoveGraphicsSettings(s.configDir);
}

// A whole frame of the graphics drev: clear, the queue's items through the effect, present.
void QuadsThroughEffects(benchmark::State& state) {
  for (auto _ : state) gScene->drev->Update();
  state.counters["quads"] = double(gScene->quads.size());
}

// The reference: clear, the same triangles in one fixed-pipeline draw call, present.
void OneRawDrawCall(benchmark::State& state) {
  plat::GfxDevice& d = *gScene->drev->GetDevice();
  plat::BaseTexture* tex = gScene->white.GetD3DTexture();
  const unsigned triangles = unsigned(gScene->flat.size() / 3);
  for (auto _ : state) {
    d.BeginScene();
    d.Clear(plat::CLEAR_TARGET | plat::CLEAR_ZBUFFER | plat::CLEAR_STENCIL, plat::PackARGB(255, 128, 128, 128), 1.0f,
            128);
    d.SetRenderState(plat::RenderState::CullMode, plat::CULL_NONE);
    d.SetTexture(0, tex);
    d.SetFVF(plat::FVF_XYZRHW | plat::FVF_DIFFUSE | plat::FVF_TEX1);
    d.DrawPrimitiveUP(plat::PrimitiveType::TriangleList, triangles, gScene->flat.data(), sizeof(ScreenVertex));
    d.SetTexture(0, nullptr);
    d.EndScene();
    d.Present();
  }
  state.counters["triangles"] = double(triangles);
}

}  // namespace

BENCHMARK(QuadsThroughEffects)->Unit(benchmark::kMillisecond);
BENCHMARK(OneRawDrawCall)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Scene scene;
  std::string why;
  if (!StartScene(scene, &why)) {
    std::printf("bench_render skipped: %s\n", why.c_str());
    StopScene(scene);
    return 0;
  }
  gScene = &scene;
  benchtools::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto fx = reporter.ns.find("QuadsThroughEffects");
  auto raw = reporter.ns.find("OneRawDrawCall");
  if (fx != reporter.ns.end() && raw != reporter.ns.end() && raw->second > 0) {
    std::printf("\n%dx%d, %zu textured quads, device %s\n", kW, kH, scene.quads.size(),
                scene.drev->GetDevice()->BackendName());
    std::printf("Reference: one draw call of the same triangles %.3f ms a frame\n", raw->second);
    std::printf("Effect layer and render queue %.3f ms a frame: %.2fx the reference (goal at most 1.5x)\n", fx->second,
                fx->second / raw->second);
  }
  gScene = nullptr;
  StopScene(scene);
  benchmark::Shutdown();
  return 0;
}
