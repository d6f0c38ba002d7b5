#pragma once
// Small component classes and helpers shared by the object-model tests.
#include <functional>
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
#include "DREV/stream/Serialization.h"

namespace cogtest {

// The log entries made since it was constructed (the console keeps the last 20).
class LogSpy {
 public:
  LogSpy() {
    auto lines = DREV::Console::Instance().DisplayLines(DREV::Console::kDisplayLines);
    mAfter = lines.empty() ? 0 : lines.back().id + 1;
  }
  std::vector<DREV::ConsoleLine> Lines() const {
    std::vector<DREV::ConsoleLine> out;
    for (auto& l : DREV::Console::Instance().DisplayLines(DREV::Console::kDisplayLines)) {
      if (l.id >= mAfter) out.push_back(l);
    }
    return out;
  }
  int Count(const std::string& message) const {
    int n = 0;
    for (auto& l : Lines()) n += l.message == message;
    return n;
  }
  bool Has(const std::string& message, int type) const {
    for (auto& l : Lines()) {
      if (l.message == message && l.type == type) return true;
    }
    return false;
  }
  size_t Size() const { return Lines().size(); }

 private:
  uint32_t mAfter = 0;
};

// Records assertion reports instead of ending the process; answers "Exit" (carry on).
struct AssertSpy {
  AssertSpy() {
    DREV::SetAssertHandler([this](const std::string& e, const std::string&, const std::string& m) {
      reports.push_back(e + " | " + m);
      return false;
    });
  }
  ~AssertSpy() { DREV::SetAssertHandler(nullptr); }
  std::vector<std::string> reports;
};

// Unused numbers of the CompID list, free for test classes.
constexpr uint32_t kProbeID = 9;
constexpr uint32_t kEchoID = 13;

// What test components saw, in order.
inline std::vector<std::string>& Events() {
  static std::vector<std::string> events;
  return events;
}

// A component with two serialized fields and a few named functions.
class Probe : public DREV::Component {
 public:
  ~Probe() override {
    Events().push_back("~Probe " + Text);
    if (onDestroy) onDestroy();
  }
  void Serialize(DREV::Stream& s) override {
    Component::Serialize(s);
    DREV::SerializeLeaf(s, "Value", Value);
    DREV::SerializeLeaf(s, "Text", Text);
  }
  std::string GetTypeName() const override { return "Probe"; }
  int GetCompID() const override { return kProbeID; }
  void OnAttach() override {
    ++attaches;
    if (onAttach) onAttach(*this);
  }

  void SetText(std::string t) {
    Text = t;
    Events().push_back("Probe.SetText " + t);
  }
  int32_t GetValue() { return Value; }
  void Tick() { ++ticks; }

  int32_t Value = 7;
  std::string Text = "probe";
  int attaches = 0;
  int ticks = 0;
  static std::function<void()> onDestroy;
  static std::function<void(Probe&)> onAttach;
};
inline std::function<void()> Probe::onDestroy;
inline std::function<void(Probe&)> Probe::onAttach;

// A second class that binds the same name as Probe, to make a multicast.
class Echo : public DREV::Component {
 public:
  void Serialize(DREV::Stream& s) override { Component::Serialize(s); }
  std::string GetTypeName() const override { return "Echo"; }
  int GetCompID() const override { return kEchoID; }
  void SetText(std::string t) { Events().push_back("Echo.SetText " + t); }
};

class ProbeFactory : public DREV::TypedComponentFactory<Probe> {
 public:
  void RegisterFunctions(DREV::Archetype& a) override {
    a.AddFunction("SetText", DREV::BindComponentMethod(kProbeID, &Probe::SetText));
    a.AddFunction("GetValue", DREV::BindComponentMethod(kProbeID, &Probe::GetValue));
    if (withUpdate) a.AddUpdateFunction(DREV::BindComponentMethod(kProbeID, &Probe::Tick));
  }
  bool withUpdate = false;
};

class EchoFactory : public DREV::TypedComponentFactory<Echo> {
 public:
  void RegisterFunctions(DREV::Archetype& a) override {
    a.AddFunction("SetText", DREV::BindComponentMethod(kEchoID, &Echo::SetText));
  }
};

inline ProbeFactory& Probes() {
  static ProbeFactory f;
  return f;
}
inline ProbeFactory& TickingProbes() {
  static ProbeFactory f;
  f.withUpdate = true;
  return f;
}
inline EchoFactory& Echoes() {
  static EchoFactory f;
  return f;
}

// Registers a composer of the given components under name.
inline DREV::CogComposer* MakeComposer(const std::string& name,
                                       std::vector<std::pair<uint32_t, DREV::ComponentFactory*>> comps,
                                       const std::string& group = "") {
  auto* c = new DREV::CogComposer;
  c->SetName(name);
  c->SetGroupName(group);
  for (auto& [id, f] : comps) c->AddComponent(id, f);
  DREV::CogManager::Instance().RegisterArchetype(name, c);
  return c;
}

// Every cog gone and IDs back at 1 before and after each test.
struct CleanCogs {
  CleanCogs() { Reset(); }
  ~CleanCogs() { Reset(); }
  static void Reset() {
    Probe::onDestroy = nullptr;
    Probe::onAttach = nullptr;
    DREV::CogManager::Instance().DestroyAll();
    Events().clear();
  }
};

}  // namespace cogtest
