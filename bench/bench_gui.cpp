// Frame time at 800 x 600 of a screen of 60 widgets, the size of the game's HUD (buttons with
// captions, text boxes, pictures, bars and icons in one window), through the GUI system's update
// and draw, against the reference: the same quads (the window's and every widget's rectangle
// with its texture, and a glyph-sized quad of the font for every character of their texts)
// drawn in one fixed-pipeline call per texture through the device layer, with the same clear
// and present. Goals: at most 1.5x the reference, and at most 1 ms of processor time a frame
// for the GUI's own update and draw calls. Needs a display (run under xvfb-run).
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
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
#include "graphics/overlay/BitmapFont.h"
#include "graphics/overlay/GuiDrawing.h"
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
  std::vector<DREV::Widget*> widgets;
  // The reference's quads, one run per texture.
  struct Run {
    plat::BaseTexture* texture = nullptr;
    std::vector<ScreenVertex> vertices;
  };
  std::vector<Run> runs;
  int drawCalls = 0;
  double guiCpuMs = 0;  // processor time of the GUI's calls, summed over frames
  long guiFrames = 0;
};
Screen* gScreen = nullptr;

template <class T>
T* Place(Screen& s, T* w, int i) {
  w->Name = "W" + std::to_string(i);
  const int col = i % 6, row = i / 6;
  w->scrPosition = DREV::Vector3{-0.85f + 0.33f * float(col), 0.65f - 0.14f * float(row), 0};
  w->scrSize = DREV::Vector3{0.3f, 0.11f, 0};
  s.root->AddChild(w);
  s.widgets.push_back(w);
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
  return true;
}

void Stop(Screen& s) {
  s.root.reset();
  s.drev.reset();
  DREV::MainWindow::Destroy();
  benchtools::RemoveGraphicsSettings(s.configDir);
}

// One frame: clear, the GUI's update and its widgets drawn, present.
void GuiFrame(Screen& s) {
  plat::GfxDevice& d = *s.drev->GetDevice();
  d.BeginScene();
  d.Clear(plat::CLEAR_TARGET | plat::CLEAR_ZBUFFER | plat::CLEAR_STENCIL, plat::PackARGB(255, 128, 128, 128), 1.0f, 0);
  timespec t0{}, t1{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t0);
  s.gui->Update();
  s.gui->BeginDraw();
  s.root->Update(0.016f);
  s.root->Draw(s.gui, DREV::Matrix4{});
  s.gui->EndDraw();
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t1);
  s.guiCpuMs += double(t1.tv_sec - t0.tv_sec) * 1e3 + double(t1.tv_nsec - t0.tv_nsec) * 1e-6;
  ++s.guiFrames;
  d.EndScene();
  d.Present();
}

void GuiUpdateAndDraw(benchmark::State& state) {
  gScreen->guiCpuMs = 0;
  gScreen->guiFrames = 0;
  for (auto _ : state) GuiFrame(*gScreen);
  state.counters["widgets"] = kWidgets;
  state.counters["sprite draws"] = gScreen->drawCalls;
}

// The reference: clear, the same quads with their textures, one draw call per texture, present.
void OneRawBatch(benchmark::State& state) {
  plat::GfxDevice& d = *gScreen->drev->GetDevice();
  size_t quads = 0;
  for (const Screen::Run& r : gScreen->runs) quads += r.vertices.size() / 6;
  for (auto _ : state) {
    d.BeginScene();
    d.Clear(plat::CLEAR_TARGET | plat::CLEAR_ZBUFFER | plat::CLEAR_STENCIL, plat::PackARGB(255, 128, 128, 128), 1.0f,
            0);
    d.SetRenderState(plat::RenderState::CullMode, plat::CULL_NONE);
    d.SetRenderState(plat::RenderState::AlphaBlendEnable, 1);
    d.SetFVF(plat::FVF_XYZRHW | plat::FVF_DIFFUSE | plat::FVF_TEX1);
    for (const Screen::Run& r : gScreen->runs) {
      d.SetTexture(0, r.texture);
      d.DrawPrimitiveUP(plat::PrimitiveType::TriangleList, unsigned(r.vertices.size() / 3), r.vertices.data(),
                        sizeof(ScreenVertex));
    }
    d.SetTexture(0, nullptr);
    d.EndScene();
    d.Present();
  }
  state.counters["quads"] = double(quads);
  state.counters["draw calls"] = double(gScreen->runs.size());
}

// A quad over a pixel rectangle, into the run of its texture.
void AddQuad(Screen& s, plat::BaseTexture* texture, float l, float t, float r, float b) {
  auto run = std::find_if(s.runs.begin(), s.runs.end(), [&](const Screen::Run& x) { return x.texture == texture; });
  if (run == s.runs.end()) run = s.runs.insert(s.runs.end(), Screen::Run{texture, {}});
  const uint32_t white = 0xFFFFFFFFu;
  const ScreenVertex tri[6] = {{l, b, 0.5f, 1, white, 0, 1}, {l, t, 0.5f, 1, white, 0, 0},
                               {r, b, 0.5f, 1, white, 1, 1}, {r, b, 0.5f, 1, white, 1, 1},
                               {l, t, 0.5f, 1, white, 0, 0}, {r, t, 0.5f, 1, white, 1, 0}};
  run->vertices.insert(run->vertices.end(), tri, tri + 6);
}

// The quads of the drawn screen: each rectangle with its texture, and its text's glyphs.
void BuildReference(Screen& s) {
  const DREV::BitmapFont* font = s.drev->GetGuiDrawing()->CurrentFont();
  plat::BaseTexture* glyphs = font ? font->GetTexture() : nullptr;
  auto rect = [&](const DREV::Widget& w, plat::BaseTexture* texture) {
    const DREV::Rect& r = w.GetScreenRect();
    AddQuad(s, texture, float(r.left), float(r.top), float(r.right), float(r.bottom));
  };
  auto text = [&](const DREV::Widget& w, const std::string& t) {
    const DREV::Rect& r = w.GetScreenRect();
    const float h = 0.8f * float(font ? font->CellHeight() : 16), adv = 0.5f * h;
    float x = float(r.left) + 4;
    const float y = 0.5f * float(r.top + r.bottom) - 0.5f * h;
    for (size_t i = 0; i < t.size(); ++i, x += adv) AddQuad(s, glyphs, x, y, x + adv, y + h);
  };
  rect(*s.root, s.root->texture.GetD3DTexture());
  for (DREV::Widget* w : s.widgets) {
    if (auto* b = dynamic_cast<DREV::Button*>(w)) {
      rect(*w, b->texture.GetD3DTexture());
      text(*w, b->Text);
    } else if (auto* t = dynamic_cast<DREV::TextBox*>(w)) {
      rect(*w, nullptr);
      text(*w, t->Text);
    } else if (auto* m = dynamic_cast<DREV::ImageBox*>(w)) {
      rect(*w, m->texture.GetD3DTexture());
    } else if (auto* p = dynamic_cast<DREV::ProgressBar*>(w)) {
      // The bar's back and its fill.
      rect(*w, p->texture.GetD3DTexture());
      rect(*w, p->texture.GetD3DTexture());
    }
  }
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
  // One frame places the widgets and counts the GUI's sprite draws; the reference then draws the
  // quads of that screen.
  GuiFrame(screen);
  screen.gui->ClearDrawCalls();
  GuiFrame(screen);
  screen.drawCalls = screen.gui->DrawCalls();
  BuildReference(screen);
  benchtools::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto gui = reporter.ns.find("GuiUpdateAndDraw");
  auto raw = reporter.ns.find("OneRawBatch");
  if (gui != reporter.ns.end() && raw != reporter.ns.end() && raw->second > 0) {
    std::printf("\n%dx%d, %d widgets, %d sprite draw calls a frame, device %s\n", kW, kH, kWidgets, screen.drawCalls,
                screen.drev->GetDevice()->BackendName());
    size_t quads = 0;
    for (const Screen::Run& r : screen.runs) quads += r.vertices.size() / 6;
    std::printf("Reference: the same %zu quads in %zu draw calls (one a texture) %.3f ms a frame\n", quads,
                screen.runs.size(), raw->second);
    std::printf("GUI update and draw %.3f ms a frame: %.2fx the reference (goal at most 1.5x)\n", gui->second,
                gui->second / raw->second);
    if (screen.guiFrames > 0)
      std::printf("Processor time of the GUI's update and draw calls: %.3f ms a frame (goal at most 1 ms)\n",
                  screen.guiCpuMs / double(screen.guiFrames));
  }
  gScreen = nullptr;
  Stop(screen);
  return 0;
}
