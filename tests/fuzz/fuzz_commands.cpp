// Calls the real handlers of the console commands and of the cogs' named functions with arguments
// made from the input. The engine runs whole (graphics and GUI on the recording device, physics,
// sound on the recording system, input on the scripted backend; no network, no game) in a copy of
// the shipped data folder, with one cog of each shipped composition and one of every engine
// component. Each record of the input
// picks a console command or a cog's function by index and fills its parameters, by the types its
// signature names, from the bytes that follow; the call goes straight to the handler, or through
// Lua as "D.<command>(...)" or "cog:<function>(...)" with the values as literals (sometimes of
// the wrong type, to reach the script layer's checks). A turn of the engine runs after each
// input. Names of files are kept to the working folder. "exit", the restarts and the CD tray are
// left out: they end or rebuild the engine, or reach a device.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DREV/base/Assert.h"
#include "DREV/base/TypeCode.h"
#include "DREV/call/ArgumentBuffer.h"
#include "DREV/call/BoundFunction.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogComposer.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/CompID.h"
#include "DREV/cog/ComponentFactory.h"
#include "DREV/console/Command.h"
#include "DREV/console/Console.h"
#include "DREV/engine/CoreEngine.h"
#include "DREV/engine/EngineConfig.h"
#include "DREV/script/ScriptSystem.h"
#include "FuzzSeeds.h"
#include "audio/AudioDrev.h"
#include "graphics/GraphicsDrev.h"
#include "gui/GuiSystem.h"
#include "input/IODrev.h"
#include "physics/PhysicsDrev.h"
#include "platform/gfx/RecordingDevice.h"
#include "platform/input/ScriptedInputSystem.h"
#include "platform/sound/RecordingSoundSystem.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// The shipped compositions and the archetypes they bring, one cog of each (the terrain test
// level is left to the ground's own target: it builds a 257 x 257 map).
const char* const kArchetypes[] = {"EffectCog", "Explosion", "Smoke",       "Sparks", "DustPuff",     "FloatingText",
                                   "GuiWindow", "LevelBase", "ParticleCog", "Aura",   "ZorblinViewer"};
constexpr size_t kArchetypeCount = sizeof(kArchetypes) / sizeof(kArchetypes[0]);
// Console names are kept in lower case.
const char* const kLeftOut[] = {"exit", "restart", "softrestart", "opencdtray"};

// Reads values from the input bytes; zeros once they run out.
class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
  bool Empty() const { return mAt >= mSize; }
  uint8_t Byte() { return mAt < mSize ? mData[mAt++] : 0; }
  void Raw(void* out, size_t n) {
    auto* o = static_cast<uint8_t*>(out);
    for (size_t i = 0; i < n; ++i) o[i] = Byte();
  }
  // A length byte, then that many characters; path separators and NULs are left out so a file
  // name stays in the working folder.
  std::string Text() {
    size_t n = Byte() % 40;
    std::string s;
    for (size_t i = 0; i < n; ++i) {
      char c = char(Byte());
      if (c != '/' && c != '\\' && c != '\0') s += c;
    }
    return s;
  }

 private:
  const uint8_t* mData;
  size_t mSize;
  size_t mAt = 0;
};

int Width(uint8_t code) {
  switch (code) {
    case DREV::TYPE_DOUBLE: return 8;
    case DREV::TYPE_BYTE:
    case DREV::TYPE_BOOL:
    case DREV::TYPE_CHAR: return 1;
    case DREV::TYPE_VECTOR: return 12;
    case DREV::TYPE_QUAT:
    case DREV::TYPE_COLOR: return 16;
    default: return 4;
  }
}

// Fills the buffer with one value of each type the signature names.
void Fill(DREV::ArgumentCursor& args, uint32_t signature, Bytes& in, uint32_t cogID) {
  for (int i = 0; i < 4; ++i) {
    const uint8_t code = uint8_t(signature >> (8 * i));
    if (code == 0) break;
    if (code == DREV::TYPE_STRING) {
      args.PushString(in.Text());
    } else if (code == DREV::TYPE_COG) {
      args.PushCog(in.Byte() % 4 == 0 ? uint32_t(in.Byte()) : cogID);
    } else {
      uint8_t bytes[16];
      const int width = Width(code);
      in.Raw(bytes, size_t(width));
      args.PushBytes(code, bytes, width);
    }
  }
}

std::string Number(double v) {
  if (std::isnan(v)) return "(0/0)";
  if (std::isinf(v)) return v > 0 ? "(1/0)" : "(-1/0)";
  char text[40];
  std::snprintf(text, sizeof text, "%.9g", v);
  return text;
}

float Float(Bytes& in) {
  float f;
  in.Raw(&f, 4);
  return f;
}

// One Lua literal of the type, or now and then of another one.
std::string Literal(uint8_t code, Bytes& in) {
  if (in.Byte() % 16 == 0) code = uint8_t(DREV::TYPE_UINT + in.Byte() % 11);
  switch (code) {
    case DREV::TYPE_UINT:
    case DREV::TYPE_INT:
    case DREV::TYPE_BYTE:
    case DREV::TYPE_CHAR: {
      int32_t v;
      in.Raw(&v, 4);
      return std::to_string(v);
    }
    case DREV::TYPE_FLOAT:
    case DREV::TYPE_DOUBLE: return Number(Float(in));
    case DREV::TYPE_BOOL: return in.Byte() & 1 ? "true" : "false";
    case DREV::TYPE_STRING: {
      std::string out = "\"";
      for (unsigned char c : in.Text()) out += "\\" + std::to_string(int(c));
      return out + "\"";
    }
    case DREV::TYPE_COG: return "fuzzcog";
    case DREV::TYPE_VECTOR: {
      std::string x = Number(Float(in)), y = Number(Float(in)), z = Number(Float(in));
      return "Vector3(" + x + ", " + y + ", " + z + ")";
    }
    case DREV::TYPE_QUAT:
    case DREV::TYPE_COLOR: {
      std::string a = Number(Float(in)), b = Number(Float(in)), c = Number(Float(in)), d = Number(Float(in));
      return std::string(code == DREV::TYPE_QUAT ? "Quat(" : "Color(") + a + ", " + b + ", " + c + ", " + d + ")";
    }
    default: return "nil";
  }
}

std::string Literals(uint32_t signature, Bytes& in) {
  std::string out;
  for (int i = 0; i < 4; ++i) {
    const uint8_t code = uint8_t(signature >> (8 * i));
    if (code == 0) break;
    out += (i ? ", " : "") + Literal(code, in);
  }
  return out;
}

struct World {
  std::unique_ptr<DREV::CoreEngine> engine;
  std::vector<std::string> commands;
  uint32_t cogs[kArchetypeCount] = {};

  World() {
    DREV::EngineConfig& config = DREV::EngineConfig::Instance();
    config.Load("config.xml");
    config.LogFile.clear();
    DREV::DrevCreators creators;
    creators.audio = [] {
      auto* audio = new DREV::AudioDrev();
      audio->SetSystemMaker([] { return std::make_unique<plat::RecordingSoundSystem>(); });
      return audio;
    };
    creators.io = [] {
      DREV::IODrev* io = DREV::IODrev::Create();
      io->SetSystemMaker([] { return std::make_unique<plat::ScriptedInputSystem>(); });
      return io;
    };
    creators.physics = [] { return new DREV::PhysicsDrev(); };
    creators.graphics = [] {
      auto* graphics = new DREV::GraphicsDrev();
      graphics->AdoptGui(std::make_unique<DREV::GuiSystem>());
      DREV::CoreEngine* engine = DREV::CoreEngine::Instance();
      graphics->SetClocks(&engine->GetGameClock(), &engine->GetTimer());
      graphics->SetDeviceFactory([](const plat::PresentParams& p, std::string*) {
        return std::make_unique<plat::RecordingDevice>(p, plat::DeviceCaps{});
      });
      return graphics;
    };
    engine = std::make_unique<DREV::CoreEngine>(nullptr, std::move(creators));
    engine->Start();
    for (const auto& [name, entry] : DREV::Console::Instance().Commands()) {
      bool left = false;
      for (const char* l : kLeftOut) left = left || name == l;
      if (!left) commands.push_back(name);
    }
    Check(commands.size() > 50);
    // One archetype of every engine component, so every component's named functions are there.
    DREV::CogManager& m = DREV::CogManager::Instance();
    auto* all = new DREV::CogComposer;
    all->SetName("FuzzEverything");
    all->AddComponent(DREV::COMP_POSITIONAL, m.FindFactory(DREV::COMP_POSITIONAL));
    for (uint32_t id = 2; id < 100; ++id)
      if (DREV::ComponentFactory* f = m.FindFactory(id)) all->AddComponent(id, f);
    m.RegisterArchetype("FuzzEverything", all);
  }

  DREV::Cog* CogOf(size_t index) {
    DREV::CogManager& m = DREV::CogManager::Instance();
    if (DREV::Cog* cog = m.AccessCog(cogs[index])) return cog;
    DREV::Cog* cog = m.Create(kArchetypes[index]);
    cogs[index] = cog ? cog->GetID() : 0;
    return cog;
  }
};

World& TheWorld() {
  static World* world = new World;
  return *world;
}

// One record: a command or a cog's function, called directly or through Lua.
void Call(World& w, Bytes& in) {
  const uint8_t how = in.Byte();
  const bool viaLua = (how & 1) != 0;
  const size_t archetype = size_t(in.Byte()) % kArchetypeCount;
  DREV::Cog* cog = w.CogOf(archetype);
  const uint32_t cogID = cog ? cog->GetID() : 0;
  if ((how & 2) == 0) {
    uint16_t pick;
    in.Raw(&pick, 2);
    const std::string& name = w.commands[pick % w.commands.size()];
    DREV::Command* command = DREV::Console::Instance().FindCommand(name);
    if (!command) return;
    if (viaLua) {
      DREV::ScriptSystem::Instance().SetGlobalCogID("fuzzcog", cogID);
      fuzzseeds::WriteFile("fuzz.lua", "D." + name + "(" + Literals(command->ParamHash(), in) + ")\n");
      DREV::ScriptSystem::Instance().RunFile("fuzz.lua");
    } else {
      DREV::ArgumentCursor args = DREV::ArgumentBuffer::Acquire();
      Fill(args, command->ParamHash(), in, cogID);
      command->Call(args);
    }
    return;
  }
  if (!cog) return;
  auto* composer = dynamic_cast<DREV::CogComposer*>(DREV::CogManager::Instance().FindArchetype(kArchetypes[archetype]));
  if (!composer || composer->GetFunctions().empty()) return;
  const auto& functions = composer->GetFunctions();
  auto it = functions.begin();
  std::advance(it, in.Byte() % functions.size());
  const std::string name = it->first;
  const uint32_t signature = it->second->ParamHash();
  if (viaLua) {
    DREV::ScriptSystem::Instance().SetGlobalCogID("fuzzcog", cogID);
    fuzzseeds::WriteFile("fuzz.lua", "fuzzcog:" + name + "(" + Literals(signature, in) + ")\n");
    DREV::ScriptSystem::Instance().RunFile("fuzz.lua");
  } else {
    DREV::ArgumentCursor args = DREV::ArgumentBuffer::Acquire();
    Fill(args, signature, in, cogID);
    cog->CallFunction(name, args);
  }
}

std::string Record(uint8_t how, uint8_t archetype, uint16_t pick, const std::string& values) {
  std::string r(1, char(how));
  r += char(archetype);
  r.append(reinterpret_cast<const char*>(&pick), 2);
  return r + values;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  if (!fuzzseeds::WorkInPrivateFolder()) __builtin_trap();
  DREV::SetAssertHandler([](const std::string&, const std::string&, const std::string&) { return false; });
  std::error_code ignored;
  std::filesystem::copy(std::string(DREV_SOURCE_DIR) + "/data", ".", std::filesystem::copy_options::recursive, ignored);
  World& w = TheWorld();
  fuzzseeds::SeedFolder& seeds = fuzzseeds::Folder();
  // Every command once, with small values, straight and through Lua; then each cog's functions.
  std::string straight, lua;
  const std::string small(
      "\x05\x01\x00\x00\x00\x00\x80\x3f\x00\x00\x00\x40\x00\x00\x40\x40\x03"
      "abc",
      21);
  for (size_t i = 0; i < w.commands.size(); ++i) {
    straight += Record(0, uint8_t(i), uint16_t(i), small);
    lua += Record(1, uint8_t(i), uint16_t(i), small);
  }
  seeds.Add("commands", straight);
  // Found by this target: a resolution of a million squared made the recording device allocate it;
  // a pass between frames, then a failing effect, left the frame composing into a freed buffer.
  for (size_t i = 0; i < w.commands.size(); ++i)
    if (w.commands[i] == "setresolution")
      seeds.Add("huge-resolution", Record(0, 0, uint16_t(i), std::string("\x40\x42\x0f\x00\x40\x42\x0f\x00", 8)));
  size_t postp = 0, pass = 0;
  for (size_t i = 0; i < w.commands.size(); ++i) {
    if (w.commands[i] == "postp") postp = i;
    if (w.commands[i] == "dopostpass") pass = i;
  }
  seeds.Add("pass-between-frames",
            Record(0, 0, uint16_t(postp), "\x02zz") + Record(0, 0, uint16_t(pass),
                                                             "\x07"
                                                             "Display" +
                                                                 std::string("\1\0\0\0\1\0\0\0\2\0\0\0", 12)));
  seeds.Add("commands-lua", lua);
  // Every function of every archetype once, straight and through Lua in turn.
  std::string functions;
  for (size_t a = 0; a < kArchetypeCount; ++a) {
    auto* c = dynamic_cast<DREV::CogComposer*>(DREV::CogManager::Instance().FindArchetype(kArchetypes[a]));
    const size_t n = c ? std::min<size_t>(c->GetFunctions().size(), 256) : 0;
    for (size_t f = 0; f < n; ++f) functions += std::string(1, char(2 + (f & 1))) + char(a) + char(f) + small;
  }
  seeds.Add("functions", functions);
  seeds.Use(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  World& w = TheWorld();
  Bytes in(data, size);
  for (int calls = 0; calls < 256 && !in.Empty(); ++calls) Call(w, in);
  w.engine->Turn();
  if (auto* graphics = DREV::GraphicsDrev::Instance())
    if (auto* device = dynamic_cast<plat::RecordingDevice*>(graphics->GetDevice())) device->ClearCalls();
  if (auto* audio = DREV::AudioDrev::Instance())
    if (auto* sound = dynamic_cast<plat::RecordingSoundSystem*>(audio->GetSystem())) sound->calls.clear();
  return 0;
}
