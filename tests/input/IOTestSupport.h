#pragma once
// An IO drev on the scripted backend, a recording component for named calls, and helpers to
// write configuration and control-map files into a private folder.
#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "DREV/base/Assert.h"
#include "DREV/cog/Archetype.h"
#include "DREV/cog/BoundComponentMethod.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogComposer.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Component.h"
#include "DREV/cog/ComponentFactory.h"
#include "DREV/console/Console.h"
#include "common/TempDir.h"
#include "input/ControlMap.h"
#include "input/IODrev.h"
#include "platform/input/ScriptedInputSystem.h"

namespace iotest {

// A number the CompID list leaves unused.
constexpr uint32_t kRecorderID = 15;

// Key codes used by the tests.
constexpr int kEsc = 1, kOne = 2, kBack = 14, kQ = 16, kW = 17, kA = 30, kS = 31, kD = 32;
constexpr int kLShift = 42, kZ = 44, kPeriod = 52, kRShift = 54, kF1 = 59;

// What the recorder's functions were called with, in order.
inline std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

// Binds "Press", "Release", "Other" (no parameters), "Named" (string), "Look" (int, int) and
// "UpdateText" on the cog; each call is recorded.
class Recorder : public DREV::Component {
 public:
  std::string GetTypeName() const override { return "Recorder"; }
  int GetCompID() const override { return kRecorderID; }
  void Press() { Calls().push_back("Press"); }
  void Release() { Calls().push_back("Release"); }
  void Alpha() { Calls().push_back("Alpha"); }
  void Beta() { Calls().push_back("Beta"); }
  void Named(std::string key) { Calls().push_back("Named " + key); }
  void Look(int32_t dx, int32_t dy) { Calls().push_back("Look " + std::to_string(dx) + " " + std::to_string(dy)); }
  void UpdateText() { Calls().push_back("UpdateText"); }
};

class RecorderFactory : public DREV::TypedComponentFactory<Recorder> {
 public:
  void RegisterFunctions(DREV::Archetype& a) override {
    using DREV::BindComponentMethod;
    a.AddFunction("Press", BindComponentMethod(kRecorderID, &Recorder::Press));
    a.AddFunction("Release", BindComponentMethod(kRecorderID, &Recorder::Release));
    a.AddFunction("Alpha", BindComponentMethod(kRecorderID, &Recorder::Alpha));
    a.AddFunction("Beta", BindComponentMethod(kRecorderID, &Recorder::Beta));
    a.AddFunction("Named", BindComponentMethod(kRecorderID, &Recorder::Named));
    a.AddFunction("Look", BindComponentMethod(kRecorderID, &Recorder::Look));
    a.AddFunction("UpdateText", BindComponentMethod(kRecorderID, &Recorder::UpdateText));
  }
  static RecorderFactory& Instance() {
    static RecorderFactory f;
    return f;
  }
};

// Registers a composer of the given components under name.
inline void MakeComposer(const std::string& name, std::initializer_list<uint32_t> compIDs) {
  auto* c = new DREV::CogComposer;
  c->SetName(name);
  for (uint32_t id : compIDs) {
    DREV::ComponentFactory* f =
        id == kRecorderID ? &RecorderFactory::Instance() : DREV::CogManager::Instance().FindFactory(id);
    c->AddComponent(id, f);
  }
  DREV::CogManager::Instance().RegisterArchetype(name, c);
}

inline void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// The text of a stream file holding one record.
inline std::string StreamFile(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Stream version=\"2.0\">\n\t<serializable>\n" + body +
         "\t</serializable>\n</Stream>";
}

inline std::string IOConfigText(bool mouseFg, bool mouseEx, bool keysFg, bool keysEx, int primary) {
  auto b = [](const char* name, bool v) {
    return std::string("\t\t<bool name=\"") + name + "\">" + (v ? "true" : "false") + "</bool>\n";
  };
  return StreamFile(b("MouseForeground", mouseFg) + b("MouseExclusive", mouseEx) + b("KeyboardForeground", keysFg) +
                    b("KeyboardExclusive", keysEx) + "\t\t<int name=\"PrimaryInput\">" + std::to_string(primary) +
                    "</int>\n");
}

struct BindingText {
  const char* command;
  const char* button;
  bool press;
  bool release;
};

// The text of a control-map file.
inline std::string ControlsText(bool active, bool mouseMove, const std::string& moveCommand,
                                std::initializer_list<BindingText> keys, std::initializer_list<BindingText> buttons) {
  auto b = [](const char* name, bool v) {
    return std::string("\t\t<bool name=\"") + name + "\">" + (v ? "true" : "false") + "</bool>\n";
  };
  auto list = [&](const char* field, const char* tag, std::initializer_list<BindingText> entries) {
    std::string t = std::string("\t\t<list name=\"") + field + "\" size=\"" + std::to_string(entries.size()) +
                    "\" type=\"" + tag + "\">\n";
    for (const BindingText& e : entries) {
      t += std::string("\t\t\t<") + tag + ">\n";
      t += "\t\t" + b("SignalPress", e.press) + "\t\t" + b("SignalRelease", e.release);
      t += std::string("\t\t\t\t<string name=\"CommandName\">") + e.command + "</string>\n";
      t += std::string("\t\t\t\t<string name=\"ButtonName\">") + e.button + "</string>\n";
      t += std::string("\t\t\t</") + tag + ">\n";
    }
    return t + "\t\t</list>\n";
  };
  return StreamFile("\t\t<string name=\"CommandList\">test bindings</string>\n" + b("IsActive", active) +
                    b("MouseMove", mouseMove) + "\t\t<string name=\"MoveCommand\">" + moveCommand + "</string>\n" +
                    list("Keys", "Key", keys) + list("MouseKeys", "MouseButton", buttons));
}

// Every report of the assertion report, answered "Exit" without ending the process.
class AssertRecorder {
 public:
  AssertRecorder() {
    DREV::SetAssertHandler([this](const std::string&, const std::string&, const std::string& m) {
      messages.push_back(m);
      return false;
    });
  }
  ~AssertRecorder() { DREV::SetAssertHandler(nullptr); }
  std::vector<std::string> messages;
};

// True when a recent console line contains text.
inline bool Logged(const std::string& text) {
  for (const DREV::ConsoleLine& line : DREV::Console::Instance().DisplayLines(DREV::Console::kDisplayLines)) {
    if (line.message.find(text) != std::string::npos) return true;
  }
  return false;
}

// The console line open or closed (Enter toggles it; an empty line runs nothing).
inline void SetConsoleOpen(bool open) {
  if (DREV::Console::Instance().InputActive() != open) DREV::Console::Instance().OnKey(13);
}

// A started IO drev on the scripted backend, its configuration folder a private folder.
class IOFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    static bool registered = false;
    if (!registered) {
      // Commands and factories are registered once per process, as the engine does.
      DREV::IODrev probe;
      probe.RegisterTypes();
      registered = true;
    }
    DREV::CogManager::Instance().DestroyAll();
    Calls().clear();
    SetConsoleOpen(false);
    DREV::Console::Instance().SetConfigFolder(dir.Path() + "/");
    WriteText(dir.File("IOConfig.xml"), IOConfigText(true, false, true, false, 0));
    io = std::make_unique<DREV::IODrev>();
    io->SetSystemMaker([this] {
      auto s = std::make_unique<plat::ScriptedInputSystem>();
      system = s.get();
      return s;
    });
  }
  void TearDown() override {
    DREV::CogManager::Instance().DestroyAll();
    SetConsoleOpen(false);
    io.reset();
  }

  void Start() {
    io->Init();
    ASSERT_NE(system, nullptr);
  }

  // Sets exactly the given keys down and runs one turn.
  void TurnWith(std::initializer_list<int> keys) {
    plat::KeyboardState k;
    for (int code : keys) k.keys[code] = plat::kDownBit;
    system->SetKeyboard(k);
    io->Update();
  }

  // A cog of ControlMap and Recorder reading the control-map text given.
  DREV::Cog* MakeControlled(const std::string& controls, bool sendKeyDown = false) {
    static int files = 0;
    std::string path = dir.File("Controls" + std::to_string(++files) + ".xml");
    WriteText(path, controls);
    MakeComposer("Controlled", {DREV::COMP_CONTROLMAP, kRecorderID});
    DREV::Cog* cog = DREV::CogManager::Instance().Allocate("Controlled");
    if (!cog) return nullptr;
    auto* map = static_cast<DREV::ControlMap*>(cog->GetComponent(DREV::COMP_CONTROLMAP));
    map->ControlMapFile = path;
    map->SendKeyDown = sendKeyDown;
    cog->Init();
    return cog;
  }

  static DREV::ControlMap* MapOf(DREV::Cog* cog) {
    return static_cast<DREV::ControlMap*>(cog->GetComponent(DREV::COMP_CONTROLMAP));
  }

  drevtest::TempDir dir;
  std::unique_ptr<DREV::IODrev> io;
  plat::ScriptedInputSystem* system = nullptr;
};

}  // namespace iotest
