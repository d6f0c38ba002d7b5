// Frame time at 800 x 600 of a screen of 60 widgets, the size of the game's HUD (buttons with
// captions, text boxes, pictures, bars and icons in one window), through the GUI system's update
// and draw, against the reference: the same number of textured quads in one fixed-pipeline draw
// call through the device layer, with the same clear and present. Needs a display (run under
// xvfb-run); without one it says so and does nothing.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "DREV/cog/CogManager.h"
#include "DREV/engine/EngineConfig.h"
#include "DREV/engine/MainWindow.h"
#include "GraphicsSettingsFolder.h"
#include "RatioReporter.h"
#include "graphics/GraphicsDrev.h"
#include "gui/GuiSystem.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/ImageBox.h"
#include "gui/widgets/Slider.h"
#include "gui/widgets/TextBox.h"
#include "gui/widgets/Window.h"

namespace {

constexpr int kW = 800, kH = 600;
constexpr int kWidgets = 60;

struct ScreenVertex {
  float x, y, z, rhw;
  uint32_t color;
  float u, v;
};

struct Screen {
  std::string configDir;
  std::unique_ptr<DREV::GraphicsDrev> drev;
  DREV::GuiSystem* gui = nullptr;
  std::unique_ptr<DREV::Window> root;
  DREV::TextureHandle white;
  std::vector<ScreenVertex> flat;
  int drawCalls = 0;
};
Screen* gScreen = nullptr;

template <class T>
T* Place(Screen& s, T* w, int i) {
  w->Name = "W" + std::to_string(i);
  const int col = i % 6, row = i / 6;
  w->scrPosition = DREV::Vector3{-0.85f + 0.33f * float(col), 0.65f - 0.14f * float(row), 0};
  w->scrSize = DREV::Vector3{0.3f, 0.11f, 0};
  s.root->AddChild(w);
  return w;
}

bool Start(Screen& s, std::string* why) {
  s.configDir = benchtools::MakeGraphicsSettings("bench_gui", kW, kH, {"Methods.xml", "GuiConfig.xml"});
  DREV::MainWindow::Create();
  if (!DREV::GetMainWindowHandle()) {
    *why = "no display: run under xvfb-run";
    return false;
  }
  s.drev = std::make_unique<DREV::GraphicsDrev>();
  auto gui = std::make_unique<DREV::GuiSystem>();
  s.gui = gui.get();
  s.drev->AdoptGui(std::move(gui));
  s.drev->Init();
  if (!s.drev->GetDevice()) {
    *why = "the graphics did not start";
    return false;
  }
  s.gui->SetTimeSource([] { return DREV::GuiTimes{0.016f, 0.016f, 0, false}; });
  s.gui->SetInputSource([] {
    DREV::GuiInput in;
    in.x = 300;
    in.y = 200;
    in.moved = true;
    return in;
  });
  s.root = std::make_unique<DREV::Window>();
  s.root->scrSize = DREV::Vector3{2, 1.5f, 0};
  s.root->texture.name = "Textures\\Gui\\Frame256.png";
  for (int i = 0; i < kWidgets; ++i) {
    switch (i % 6) {
      case 0:
      case 1:
      case 2: {
        auto* b = Place(s, new DREV::Button, i);
        b->texture.name = "Textures\\Gui\\Button.png";
        b->BackRect = DREV::Rect{0, 0, 256, 64};
        b->ForeRect = DREV::Rect{0, 64, 256, 128};
        b->Text = "Button " + std::to_string(i);
        break;
      }
      case 3: {
        auto* t = Place(s, new DREV::TextBox, i);
        t->Text = "Text " + std::to_string(i);
        break;
      }
      case 4: {
        auto* m = Place(s, new DREV::ImageBox, i);
        m->texture.name = "Textures\\Gui\\Icons.png";
        break;
      }
      default: {
        auto* p = Place(s, new DREV::ProgressBar, i);
        p->texture.name = "Textures\\Gui\\Progress.png";
        p->Side = 8;
        break;
      }
    }
  }
  s.root->Init(s.gui);
  s.white.SetTexture("Textures/White.bmp");
  return true;
}

void Stop(Screen& s) {
  s.root.reset();
  s.white.Release();
  s.drev.reset();
  DREV::MainWindow::Destroy();
  benchtools::RemoveGraphicsSettings(s.configDir);
}

// One frame: clear, the GUI's update and its widgets drawn, present.
void GuiFrame(Screen& s) {
  plat::GfxDevice& d = *s.drev->GetDevice();
  d.BeginScene();
  d.Clear(plat::CLEAR_TARGET | plat::CLEAR_ZBUFFER | plat::CLEAR_STENCIL, plat::PackARGB(255, 128, 128, 128), 1.0f, 0);
  s.gui->Update();
  s.gui->BeginDraw();
  s.root->Update(0.016f);
  s.root->Draw(s.gui, DREV::Matrix4{});
  s.gui->EndDraw();
  d.EndScene();
  d.Present();
}

void GuiUpdateAndDraw(benchmark::State& state) {
  for (auto _ : state) GuiFrame(*gScreen);
  state.counters["widgets"] = kWidgets;
  state.counters["sprite draws"] = gScreen->drawCalls;
}

// The reference: clear, as many textured quads as the GUI drew, in one draw call, present.
void OneRawBatch(benchmark::State& state) {
  plat::GfxDevice& d = *gScreen->drev->GetDevice();
  plat::BaseTexture* tex = gScreen->white.GetD3DTexture();
  const unsigned triangles = unsigned(gScreen->flat.size() / 3);
  for (auto _ : state) {
    d.BeginScene();
    d.Clear(plat::CLEAR_TARGET | plat::CLEAR_ZBUFFER | plat::CLEAR_STENCIL, plat::PackARGB(255, 128, 128, 128), 1.0f,
            0);
    d.SetRenderState(plat::RenderState::CullMode, plat::CULL_NONE);
    d.SetTexture(0, tex);
    d.SetFVF(plat::FVF_XYZRHW | plat::FVF_DIFFUSE | plat::FVF_TEX1);
    d.DrawPrimitiveUP(plat::PrimitiveType::TriangleList, triangles, gScreen->flat.data(), sizeof(ScreenVertex));
    d.SetTexture(0, nullptr);
    d.EndScene();
    d.Present();
  }
  state.counters["quads"] = double(triangles / 2);
}

}  // namespace

BENCHMARK(GuiUpdateAndDraw)->Unit(benchmark::kMillisecond);
BENCHMARK(OneRawBatch)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Screen screen;
  std::string why;
  if (!Start(screen, &why)) {
    std::printf("bench_gui skipped: %s\n", why.c_str());
    Stop(screen);
    return 0;
  }
  gScreen = &screen;
  // One frame counts the GUI's sprite draws; the reference draws as many quads at once.
  GuiFrame(screen);
  screen.gui->ClearDrawCalls();
  GuiFrame(screen);
  screen.drawCalls = screen.gui->DrawCalls();
  const uint32_t white = 0xFFFFFFFFu;
  for (int i = 0; i < screen.drawCalls; ++i) {
    const float l = float(20 + (i % 30) * 25), t = float(20 + (i / 30) * 25), r = l + 20, b = t + 20;
    const ScreenVertex tri[6] = {{l, b, 0.5f, 1, white, 0, 1}, {l, t, 0.5f, 1, white, 0, 0},
                                 {r, b, 0.5f, 1, white, 1, 1}, {r, b, 0.5f, 1, white, 1, 1},
                                 {l, t, 0.5f, 1, white, 0, 0}, {r, t, 0.5f, 1, white, 1, 0}};
    screen.flat.insert(screen.flat.end(), tri, tri + 6);
  }
  benchtools::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto gui = reporter.ns.find("GuiUpdateAndDraw");
  auto raw = reporter.ns.find("OneRawBatch");
  if (gui != reporter.ns.end() && raw != reporter.ns.end() && raw->second > 0) {
    std::printf("\n%dx%d, %d widgets, %d sprite draw calls a frame, device %s\n", kW, kH, kWidgets, screen.drawCalls,
                screen.drev->GetDevice()->BackendName());
    std::printf("Reference: the same number of quads in one draw call %.3f ms a frame\n", raw->second);
    std::printf("GUI update and draw %.3f ms a frame: %.2fx the reference\n", gui->second, gui->second / raw->second);
  }
  gScreen = nullptr;
  Stop(screen);
  return 0;
}
