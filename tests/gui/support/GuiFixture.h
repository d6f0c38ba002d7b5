/*
 * Runs the GUI without a display or a real mouse: a test writes XML widget files, has a cog load
 * one, changes the scripted input and then looks at the commands that came out. A widget's command
 * reaches the cog's archetype, where a NoteCall turns the arguments into text and appends them to
 * sPosted, or a RunCall runs the test's hook. The archetype may outlive a single test, so its
 * functions write to static storage and not to the fixture. Widget files and component fields have
 * to be in place before the cog's Init.
 */
#pragma once
// A GUI system carried by a graphics drev on the recording device, run in the built data folder
// with a configuration of its own; scripted mouse input and clocks; widget files written to a
// folder of the test's own; cogs holding a widget component; the commands widgets posted.
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DREV/base/Assert.h"
#include "DREV/call/ArgumentBuffer.h"
#include "DREV/call/BoundFunction.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogComposer.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/CompID.h"
#include "DREV/cog/Positional.h"
#include "DREV/console/Console.h"
#include "DREV/engine/EngineConfig.h"
#include "common/TempDir.h"
#include "graphics/GraphicsDrev.h"
#include "gui/GuiSystem.h"
#include "gui/Widget.h"
#include "gui/WidgetComp.h"
#include "platform/gfx/ImageFile.h"
#include "platform/gfx/RecordingDevice.h"

namespace drevtest {

// Makes the parent folders first, since opening an ofstream does not create them. An existing file
// is replaced, and binary mode keeps the line ends as given.
inline void WriteText(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Matches text as part of a single message, so text spread over two console lines is not found.
// SetUp first logs a screenful of "-" lines, which keeps a match from coming from an earlier
// test's output.
inline bool LoggedText(const std::string& text) {
  for (const DREV::ConsoleLine& l : DREV::Console::Instance().DisplayLines(DREV::Console::kDisplayLines))
    if (l.message.find(text) != std::string::npos) return true;
  return false;
}

// A PNG of w x h pixels of one colour.
inline void WritePng(const std::string& path, unsigned w, unsigned h, uint8_t r, uint8_t g, uint8_t b,
                     uint8_t a = 255) {
  plat::Image img;
  img.width = w;
  img.height = h;
  // Four bytes a pixel, so 2 x 1 pixels take 8 bytes. The cast comes first so that the product is
  // computed as size_t and not as unsigned.
  img.rgba.resize(size_t(w) * h * 4);
  for (size_t i = 0; i < img.rgba.size(); i += 4) {
    img.rgba[i] = r;
    img.rgba[i + 1] = g;
    img.rgba[i + 2] = b;
    img.rgba[i + 3] = a;
  }
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  plat::SaveImageFile(path, plat::ImageFileFormat::Png, img);
}

// One posted command: its name and the values it carried, as text.
struct Posted {
  std::string name;
  std::vector<std::string> values;
};

// A named function of the test archetype that notes each call with its values.
class NoteCall : public DREV::BoundFunction {
 public:
  // The list is not owned: out is kept as a bare pointer and must outlive this function object.
  NoteCall(std::string name, uint32_t signature, std::vector<Posted>* out)
      : mName(std::move(name)), mSignature(signature), mOut(out) {}
  // Tells the argument types this function takes, packed one type to a byte with the first
  // argument in the lowest; see "Chosen" in MakeArchetype.
  uint32_t ParamHash() const override { return mSignature; }

 protected:
  void Call(void*, DREV::ArgumentCursor& args) override {
    Posted p{mName, {}};
    args.SeekStart();
    for (uint32_t i = 0; i < args.Count(); ++i) {
      // The type is looked up by index before the matching Pop, because the Pop has to name the
      // C++ type it reads.
      switch (args.TypeAt(int(i))) {
        case DREV::TYPE_INT: p.values.push_back(std::to_string(args.Pop<int32_t>())); break;
        case DREV::TYPE_BOOL: p.values.push_back(args.Pop<bool>() ? "true" : "false"); break;
        // std::to_string writes six decimals, so 0.5 is noted as "0.500000" and a test has to
        // compare with that spelling.
        case DREV::TYPE_FLOAT: p.values.push_back(std::to_string(args.Pop<float>())); break;
        case DREV::TYPE_STRING: p.values.push_back(args.PopString()); break;
        case DREV::TYPE_VECTOR: {
          DREV::Vector3 v = args.Pop<DREV::Vector3>();
          // The three parts become one value: (1, 0, 0.5) is noted as "1.000000 0.000000
          // 0.500000".
          p.values.push_back(std::to_string(v.x) + " " + std::to_string(v.y) + " " + std::to_string(v.z));
          break;
        }
        default: p.values.push_back("?"); break;
      }
    }
    args.Rewind();
    mOut->push_back(p);
  }

 private:
  std::string mName;
  uint32_t mSignature;
  std::vector<Posted>* mOut;
};

// A named function that runs a test's own code.
class RunCall : public DREV::BoundFunction {
 public:
  // The function is stored and may be called long after the caller has returned, so whatever it
  // captures must live as long as this object.
  RunCall(uint32_t signature, std::function<void(DREV::ArgumentCursor&)> fn)
      : mSignature(signature), mFn(std::move(fn)) {}
  uint32_t ParamHash() const override { return mSignature; }

 protected:
  void Call(void*, DREV::ArgumentCursor& args) override {
    args.SeekStart();
    mFn(args);
    args.Rewind();
  }

 private:
  uint32_t mSignature;
  std::function<void(DREV::ArgumentCursor&)> mFn;
};

// Base of the GUI tests. SetUp builds the engine parts anew for each test, while sPosted, sHook
// and possibly the archetype are shared between tests, which is why TearDown empties the first
// two.
class GuiTest : public ::testing::Test {
 protected:
  // The widget-holding archetype and the named functions its cogs answer.
  static constexpr const char* kArchetype = "GuiTestHolder";

  void SetUp() override {
    // Installed before anything else so that reports made during the setup are collected too;
    // TearDown fails the test on them unless expectReports is set.
    DREV::SetAssertHandler([this](const std::string& e, const std::string&, const std::string& m) {
      reports.push_back(e + ": " + m);
      return false;
    });
    folder = std::make_unique<InFolder>(DREV_DATA_DIR);
    DREV::EngineConfig::Instance().ConfigFolder = config.Path();
    WriteText(config.File("Graphics.xml"), ReadFile(std::string(DREV_DATA_DIR) + "/Config/Graphics.xml"));
    WriteText(config.File("Methods.xml"), ReadFile(std::string(DREV_DATA_DIR) + "/Config/Methods.xml"));
    // The three configuration files must exist before drev->Init below. The call is virtual and
    // the object is complete by now, so a derived fixture's text is the one written.
    WriteText(config.File("GuiConfig.xml"), GuiConfigText());
    for (int i = 0; i < DREV::Console::kDisplayLines; ++i) DREV::Console::Instance().Log("-", DREV::LOG_GENERAL);
    DREV::CogManager& cm = DREV::CogManager::Instance();
    cm.DestroyAll();
    drev = std::make_unique<DREV::GraphicsDrev>();
    auto owned = std::make_unique<DREV::GuiSystem>();
    // The plain pointer is taken before the move hands ownership to drev; gui is valid until drev
    // is reset.
    gui = owned.get();
    drev->AdoptGui(std::move(owned));
    // Must come before Init so that the device made is a RecordingDevice, which the cast in
    // Device() relies on.
    drev->SetDeviceFactory([](const plat::PresentParams& p, std::string*) {
      return std::make_unique<plat::RecordingDevice>(p, plat::DeviceCaps{});
    });
    drev->RegisterTypes();
    drev->Init();
    // Both sources read the fixture's members at the time of the call, so a test steers the next
    // update by changing input or times.
    gui->SetInputSource([this] { return input; });
    gui->SetTimeSource([this] { return times; });
    gui->UpdateScreenSize(800, 600);
    MakeArchetype();
  }

  // The order matters: the hook goes first because it may refer to the test's locals, cogs go
  // before the GUI their widgets belong to, and the assert handler goes last because it captures
  // this fixture and the earlier steps may still report.
  void TearDown() override {
    if (!expectReports) { EXPECT_TRUE(reports.empty()) << ::testing::PrintToString(reports); }
    sHook = nullptr;
    sPosted.clear();
    DREV::CogManager::Instance().DestroyAll();
    drev.reset();
    folder.reset();
    DREV::EngineConfig::Instance().ConfigFolder.clear();
    DREV::SetAssertHandler(nullptr);
  }

  static std::string ColorText(const char* name, float r, float g, float b, float a) {
    return std::string("<color name=\"") + name + "\">\n<real name=\"Red\">" + std::to_string(r) +
           "</real>\n<real name=\"Green\">" + std::to_string(g) + "</real>\n<real name=\"Blue\">" + std::to_string(b) +
           "</real>\n<real name=\"Alpha\">" + std::to_string(a) + "</real>\n</color>\n";
  }
  // Defines one font, at index 0, which is the index ButtonFile writes. Override it to start a
  // test with another configuration.
  virtual std::string GuiConfigText() const {
    return "<?xml version=\"1.0\"?>\n<Stream version=\"2.0\">\n<serializable>\n"
           "<bool name=\"Active\">true</bool>\n<bool name=\"ShowMouse\">true</bool>\n"
           "<texture name=\"mousetex\"></texture>\n<uint name=\"MouseIcon\">0</uint>\n" +
           ColorText("PrimaryColor", 1, 1, 1, 1) + ColorText("SecondaryColor", 0, 0, 0, 1) +
           "<list name=\"Backgrounds\" size=\"0\" type=\"file\">\n</list>\n"
           "<list name=\"BitmapFonts\" size=\"1\" type=\"FontInfo\">\n<FontInfo>\n"
           "<texture name=\"texture\">Fonts\\DejaVuSans.png</texture>\n"
           "<file name=\"widthFile\">Fonts\\DejaVuSans.dat</file>\n<int name=\"subFont\">0</int>\n"
           "</FontInfo>\n</list>\n</serializable>\n</Stream>\n";
  }

  void MakeArchetype() {
    DREV::CogManager& cm = DREV::CogManager::Instance();
    // A later test may find the archetype still registered and then keeps its functions, so they
    // must not point into one fixture object.
    if (cm.FindArchetype(kArchetype)) return;
    auto* composer = new DREV::CogComposer;
    composer->SetName(kArchetype);
    composer->AddComponent(DREV::COMP_POSITIONAL, &DREV::PositionalFactory::Instance());
    composer->AddComponent(DREV::COMP_WIDGETCOMP, &DREV::WidgetCompFactory::Instance());
    static std::vector<Posted>* sink = nullptr;
    sink = &sPosted;
    const uint32_t none = 0, i = DREV::TYPE_INT, b = DREV::TYPE_BOOL, f = DREV::TYPE_FLOAT, s = DREV::TYPE_STRING,
                   v = DREV::TYPE_VECTOR;
    composer->AddFunction("Clicked", new NoteCall("Clicked", none, sink));
    composer->AddFunction("Numbered", new NoteCall("Numbered", i, sink));
    composer->AddFunction("Toggled", new NoteCall("Toggled", b, sink));
    composer->AddFunction("Slid", new NoteCall("Slid", f, sink));
    composer->AddFunction("Typed", new NoteCall("Typed", s, sink));
    // Shifting binds tighter than or, so this is s | (i << 8): the string is the first argument,
    // the int the second.
    composer->AddFunction("Chosen", new NoteCall("Chosen", s | i << 8, sink));
    composer->AddFunction("MapMove", new NoteCall("MapMove", v, sink));
    static std::function<void()>* hook = nullptr;
    hook = &sHook;
    composer->AddFunction("RunHook", new RunCall(none, [](DREV::ArgumentCursor&) {
                            // With no hook set the command does nothing.
                            if (*hook) (*hook)();
                          }));
    cm.RegisterArchetype(kArchetype, composer);
  }

  // A cog whose widget component loads that widget file.
  DREV::Cog* Holder(const std::string& widgetFile, int zOrder = 0, float faderate = 0.1f) {
    DREV::Cog* cog = DREV::CogManager::Instance().Allocate(kArchetype);
    // A gtest ASSERT needs a function returning void, so the failure is noted here and the null
    // goes back to the caller.
    EXPECT_NE(cog, nullptr);
    if (!cog) return nullptr;
    auto* w = Comp(cog);
    // The fields are set between Allocate and Init, as Init is when the component takes them up.
    // The manager owns the cog, and TearDown's DestroyAll ends it.
    w->WigetFile = widgetFile;
    w->zOrder = zOrder;
    w->faderate = faderate;
    cog->Init();
    return cog;
  }
  static DREV::WidgetComp* Comp(DREV::Cog* cog) {
    return static_cast<DREV::WidgetComp*>(cog->GetComponent(DREV::COMP_WIDGETCOMP));
  }

  // A widget file in the test's folder; its path.
  std::string Widget(const std::string& name, const std::string& type, const std::string& fields) {
    // A name used twice in one test overwrites the earlier file. The fields go in as they are, so
    // they must already be well-formed XML.
    const std::string path = files.File(name);
    WriteText(path, "<?xml version=\"1.0\"?>\n<Stream version=\"2.0\">\n<widget type=\"" + type + "\">\n" + fields +
                        "</widget>\n</Stream>\n");
    return path;
  }
  // The base fields of a widget file.
  static std::string Base(const std::string& name, float x, float y, float w, float h, int align = 0,
                          int drawOrder = 0) {
    auto vec = [](const char* n, float a, float b) {
      return std::string("<vector name=\"") + n + "\">\n<real name=\"x\">" + std::to_string(a) +
             "</real>\n<real name=\"y\">" + std::to_string(b) + "</real>\n<real name=\"z\">0</real>\n</vector>\n";
    };
    return "<string name=\"Name\">" + name + "</string>\n<string name=\"ToolTipDescription\">tip of " + name +
           "</string>\n<int name=\"Align\" type=\"Alignment\">" + std::to_string(align) + "</int>\n" +
           vec("scrSize", w, h) + vec("scrPosition", x, y) + "<real name=\"Rotation\">0</real>\n" +
           "<file name=\"AnimationFile\"></file>\n<int name=\"PathIndex\">-1</int>\n<int name=\"DrawOrder\">" +
           std::to_string(drawOrder) + "</int>\n";
  }
  // Takes left, top, right, bottom but writes bottom, left, right, top: 1, 2, 3, 4 gives bottom 4,
  // left 1, right 3, top 2.
  static std::string Rect(const char* name, int l, int t, int r, int b) {
    return std::string("<rect name=\"") + name + "\">\n<int name=\"bottom\">" + std::to_string(b) +
           "</int>\n<int name=\"left\">" + std::to_string(l) + "</int>\n<int name=\"right\">" + std::to_string(r) +
           "</int>\n<int name=\"top\">" + std::to_string(t) + "</int>\n</rect>\n";
  }
  // A window without frame holding the given files.
  std::string WindowFile(const std::string& file, const std::string& name, const std::vector<std::string>& children,
                         bool renderWin = false, float x = 0, float y = 0, float w = 2, float h = 1.5f) {
    // The size attribute is taken from the vector, so it agrees with the entries that follow. The
    // children are paths as returned by Widget or ButtonFile.
    std::string list = "<list name=\"Files\" size=\"" + std::to_string(children.size()) + "\" type=\"file\">\n";
    for (const std::string& c : children) list += "<file>" + c + "</file>\n";
    list += "</list>\n";
    return Widget(file, "Window",
                  Base(name, x, y, w, h) + "<bool name=\"RenderWin\">" + (renderWin ? "true" : "false") +
                      "</bool>\n<color name=\"TexColor\">\n<real name=\"Red\">1</real>\n<real name=\"Green\">1</real>\n"
                      "<real name=\"Blue\">1</real>\n<real name=\"Alpha\">1</real>\n</color>\n" +
                      Rect("TextureRect", 0, 0, 0, 0) + "<texture name=\"texture\"></texture>\n" +
                      "<bool name=\"FullImage\">false</bool>\n<string name=\"FileFolder\"></string>\n" + list);
  }

  // A button of no texture posting command.
  std::string ButtonFile(const std::string& file, const std::string& name, float x, float y, float w, float h,
                         const std::string& command, int drawOrder = 0, int align = 0) {
    // The name doubles as the caption. Note that this method takes drawOrder before align, while
    // Base takes align first; both are ints, so a swap would compile.
    return Widget(file, "Button",
                  Base(name, x, y, w, h, align, drawOrder) +
                      "<int name=\"Font\">0</int>\n<texture name=\"texture\"></texture>\n"
                      "<string name=\"Text\">" +
                      name + "</string>\n<string name=\"Command\">" + command + "</string>\n" +
                      Rect("BackRect", 0, 0, 0, 0) + Rect("ForeRect", 0, 0, 0, 0));
  }
  // The names of the commands posted, in order.
  static std::vector<std::string> PostedNames() {
    // Covers what was posted since the test began or since it last cleared sPosted.
    std::vector<std::string> n;
    for (const Posted& p : sPosted) n.push_back(p.name);
    return n;
  }

  // One GUI frame: update with the input as it is, then draw.
  void Frame() {
    gui->Update();
    gui->Draw();
    // The movement is cleared after the frame so that one move is not seen twice; position and
    // button state stay.
    input.moved = false;
    input.dx = input.dy = 0;
  }
  // Moves the mouse; the update of the same turn sees the move.
  void MoveTo(float x, float y) {
    // The differences are taken before the position is overwritten: from (220, 180) to (150, 166)
    // gives dx -70 and dy -14.
    input.dx = int(x - input.x);
    input.dy = int(y - input.y);
    input.x = x;
    input.y = y;
    input.moved = true;
    gui->Update();
    gui->Draw();
    input.moved = false;
    input.dx = input.dy = 0;
  }
  // The button stays down until Release, so a MoveTo in between acts as a drag.
  void Press() {
    input.primaryDown = true;
    Frame();
  }
  void Release() {
    input.primaryDown = false;
    Frame();
  }
  // Three frames, so the widget sees the mouse arrive, the button go down and the button come up
  // in separate updates.
  void Click(float x, float y) {
    MoveTo(x, y);
    Press();
    Release();
  }
  plat::RecordingDevice& Device() { return static_cast<plat::RecordingDevice&>(*drev->GetDevice()); }

  TempDir config;
  TempDir files;
  std::unique_ptr<InFolder> folder;
  std::unique_ptr<DREV::GraphicsDrev> drev;
  DREV::GuiSystem* gui = nullptr;
  DREV::GuiInput input;
  // Does not advance by itself: the same values are handed out until a test changes them.
  DREV::GuiTimes times{0.016f, 0.016f, 0, false};
  std::vector<std::string> reports;
  bool expectReports = false;  // a test of bad input sets it
  static inline std::vector<Posted> sPosted;
  // What the "RunHook" command does.
  static inline std::function<void()> sHook;
};

}  // namespace drevtest
