// Feeds arbitrary bytes to the GUI on a graphics drev with the recording device: as
// "GuiConfig.xml" read by a fresh start of the GUI system, as a widget file a cog's widget
// component loads, or as a font's width file; each is followed by frames of mouse moves, clicks,
// drags and keys over the shipped demo window (and the fuzzed widget), with text drawn in every
// alignment, and the fuzzed widget written back out. The first byte picks the form; the seeds
// are the shipped configuration, every shipped demo widget file and a valid width file.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DREV/base/Assert.h"
#include "DREV/call/ArgumentBuffer.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogComposer.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "DREV/engine/EngineConfig.h"
#include "FuzzSeeds.h"
#include "graphics/GraphicsDrev.h"
#include "graphics/overlay/BitmapFont.h"
#include "gui/GuiSystem.h"
#include "gui/Widget.h"
#include "gui/WidgetComp.h"
#include "platform/gfx/ImageFile.h"
#include "platform/gfx/RecordingDevice.h"

namespace {

const char* const kDemoFiles[] = {"Button",   "CheckBox",    "ComboBox",    "GuiModel",  "HealthBar", "IconButton",
                                  "ImageBox", "MapImageBox", "ProgressBar", "Root",      "Slider",    "TextBox",
                                  "Title",    "ToolBar",     "ToolBox",     "ToolBubble"};
const char kFuzzWidget[] = "MenuData/Fuzz.xml";
const char kWidthFile[] = "Fonts/DejaVuSans.dat";
const char kHolder[] = "FuzzHolder";

std::string Widths() {
  std::string w(size_t(DREV::BitmapFont::kWidthFileBytes), '\0');
  for (int i = 0; i < DREV::BitmapFont::kGlyphs; ++i) w[size_t(i) * 2] = char(4 + i % 9);
  return w;
}

void WritePng(const std::string& path, unsigned size) {
  plat::Image img;
  img.width = img.height = size;
  img.rgba.assign(size_t(size) * size * 4, 200);
  fuzzseeds::WriteFile(path, "");
  plat::SaveImageFile(path, plat::ImageFileFormat::Png, img);
}

struct World {
  std::unique_ptr<DREV::GraphicsDrev> drev;
  DREV::GuiSystem* gui = nullptr;
  DREV::GuiInput input;
  DREV::GuiTimes times{0.016f, 0.016f, 0, false};

  World() {
    DREV::EngineConfig::Instance().ConfigFolder = "Config";
    drev = std::make_unique<DREV::GraphicsDrev>();
    auto owned = std::make_unique<DREV::GuiSystem>();
    gui = owned.get();
    drev->AdoptGui(std::move(owned));
    drev->SetDeviceFactory([](const plat::PresentParams& p, std::string*) {
      return std::make_unique<plat::RecordingDevice>(p, plat::DeviceCaps{});
    });
    drev->RegisterTypes();
    drev->Init();
    gui->SetInputSource([this] { return input; });
    gui->SetTimeSource([this] { return times; });
    gui->UpdateScreenSize(800, 600);
    DREV::CogManager& m = DREV::CogManager::Instance();
    m.RegisterFactory(DREV::COMP_POSITIONAL, &DREV::PositionalFactory::Instance());
    auto* c = new DREV::CogComposer;
    c->SetName(kHolder);
    c->AddComponent(DREV::COMP_POSITIONAL, &DREV::PositionalFactory::Instance());
    c->AddComponent(DREV::COMP_WIDGETCOMP, &DREV::WidgetCompFactory::Instance());
    m.RegisterArchetype(kHolder, c);
  }
  DREV::Cog* Holder(const std::string& file, int zOrder) {
    DREV::Cog* cog = DREV::CogManager::Instance().Allocate(kHolder);
    if (!cog) return nullptr;
    auto* w = static_cast<DREV::WidgetComp*>(cog->GetComponent(DREV::COMP_WIDGETCOMP));
    w->WigetFile = file;
    w->zOrder = zOrder;
    w->faderate = 0.5f;
    cog->Init();
    return cog;
  }
  void Frame(float x, float y, bool down) {
    input.dx = int(x - input.x);
    input.dy = int(y - input.y);
    input.moved = input.dx != 0 || input.dy != 0;
    input.x = x;
    input.y = y;
    input.primaryDown = down;
    times.runMillis += 16;
    gui->Update();
    gui->Draw();
  }
};

World& TheWorld() {
  static World* world = new World;
  return *world;
}

void Restart(World& w) {
  w.gui->Shutdown();
  w.gui->Init(*w.drev->GetDevice());
  w.gui->UpdateScreenSize(800, 600);
}

void Exercise(World& w, bool withFuzzedWidget) {
  DREV::CogManager& m = DREV::CogManager::Instance();
  w.Holder("MenuData/Demo/Root.xml", 0);
  DREV::Cog* fuzzed = withFuzzedWidget ? w.Holder(kFuzzWidget, 1) : nullptr;
  // A sweep over the screen with presses and a drag, then typing into whatever took focus.
  for (int i = 0; i <= 6; ++i) {
    const float x = float(i) * 130.0f, y = float((i * 197) % 600);
    w.Frame(x, y, false);
    w.Frame(x + 1, y + 1, true);
    w.Frame(x + 30, y + 20, true);
    w.Frame(x + 30, y + 20, false);
  }
  for (int code : {int('a'), int('Z'), int(' '), 8, 13, 9, 27, 200, 203, 205, 208}) w.gui->OnKey(code);
  w.Frame(400, 300, false);
  if (DREV::BitmapFont* font = w.gui->GetFont(0)) {
    const std::string text = "Zorblins go\nhome, zorblins go far \x01\xff~ and wrap";
    font->BeginText();
    for (int align : {0, 1, 3}) font->DrawTextInRect(align, text, plat::GfxRect{10, 10, 90, 40}, 0xffffffffu, 1.0f);
    font->DrawText(text, 400, 300, 0xffffffffu, 2.0f, 0, false, 50.0f);
    font->GetTextExtent(text, 0, 0, 1.0f);
    font->WordWidth(text, 3, 1.0f);
    font->TextHeight(text, 1.0f);
    font->EndText();
  }
  if (fuzzed) {
    auto* comp = static_cast<DREV::WidgetComp*>(fuzzed->GetComponent(DREV::COMP_WIDGETCOMP));
    if (DREV::Widget* root = comp->GetRoot()) DREV::WidgetComp::SaveWidgetFile(root, "saved.xml");
  }
  m.DestroyAll();
  w.Frame(0, 0, false);
  static_cast<plat::RecordingDevice*>(w.drev->GetDevice())->ClearCalls();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  if (!fuzzseeds::WorkInPrivateFolder()) __builtin_trap();
  DREV::SetAssertHandler([](const std::string&, const std::string&, const std::string&) { return false; });
  DREV::ArgumentBuffer::Allocate(DREV::kInitialArgumentBlocks);
  for (const char* file : {"Config/Graphics.xml", "Config/Methods.xml", "Config/GuiConfig.xml"})
    fuzzseeds::WriteFile(file, fuzzseeds::DataFile(file));
  for (const char* fx :
       {"Basic.fx", "BumpReflect.fx", "Clouds.fx", "Cube.fx", "Decal.fx", "NWater.fx", "Post.fx", "Quad.fx",
        "Shadow.fx", "Skin.fx", "SkinShadow.fx", "Sky.fx", "Terra.fx", "Trans.fx", "Water.fx"})
    fuzzseeds::WriteFile(std::string("Effects/") + fx, fuzzseeds::DataFile(std::string("Effects/") + fx));
  for (const char* name : kDemoFiles) {
    const std::string file = std::string("MenuData/Demo/") + name + ".xml";
    fuzzseeds::WriteFile(file, fuzzseeds::DataFile(file));
  }
  fuzzseeds::WriteFile(kWidthFile, Widths());
  fuzzseeds::WriteFile("Fonts/DejaVuSansBold.dat", Widths());
  WritePng("Fonts/DejaVuSans.png", 64);
  WritePng("Fonts/DejaVuSansBold.png", 64);
  WritePng("Textures/Gui/Cursor.png", 16);
  WritePng("Textures/Gui/MenuBack.png", 16);
  TheWorld();

  fuzzseeds::SeedFolder& seeds = fuzzseeds::Folder();
  seeds.Add("config", '\0' + fuzzseeds::DataFile("Config/GuiConfig.xml"));
  for (const char* name : kDemoFiles)
    seeds.Add(std::string("widget-") + name, '\1' + fuzzseeds::DataFile(std::string("MenuData/Demo/") + name + ".xml"));
  seeds.Add("widths", '\2' + Widths());
  seeds.Use(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  World& w = TheWorld();
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const int form = data[0] % 3;
  fuzzseeds::WriteFile("Config/GuiConfig.xml", form == 0 ? bytes : fuzzseeds::DataFile("Config/GuiConfig.xml"));
  fuzzseeds::WriteFile(kWidthFile, form == 2 ? bytes : Widths());
  if (form == 1) fuzzseeds::WriteFile(kFuzzWidget, bytes);
  Restart(w);
  Exercise(w, form == 1);
  return 0;
}
