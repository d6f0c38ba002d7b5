// Feeds arbitrary text to the console: as command lines to Execute (tokenizing, typed
// parameters, the cog prefix), or as key codes to the input line. Only the console's own
// harmless commands and a few recording ones are registered; the working folder is a private
// one, so "List" writes its file there. Besides crashes, every argument block must go back to
// the pool and the cursor must stay inside the input line.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "DREV/base/Assert.h"
#include "DREV/call/ArgumentBuffer.h"
#include "DREV/console/Console.h"
#include "DREV/console/FreeCommand.h"
#include "FuzzSeeds.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

int gCalls = 0;
void NoArgs() { ++gCalls; }
void TakeInt(int v) { gCalls += v & 1; }
void TakeFloat(float v) { gCalls += v > 0; }
void TakeUInt(unsigned v) { gCalls += v & 1; }
void TakeDouble(double v) { gCalls += v > 0; }
void TakeBool(bool v) { gCalls += v; }
void TakeString(std::string s) { gCalls += int(s.size() & 1); }
void TakeVector(DREV::Vector3 v) { gCalls += v.x > v.y; }
void TakeColor(DREV::Color c) { gCalls += c.r > c.g; }
void TakeFour(int a, float b, std::string c, bool d) { gCalls += a + int(b > 0) + int(c.size()) + d; }

void Register(DREV::Console& c) {
  c.AddCommand("none", DREV::MakeCommand(&NoArgs), "no parameters");
  c.AddCommand("int", DREV::MakeCommand(&TakeInt), "an int");
  c.AddCommand("float", DREV::MakeCommand(&TakeFloat), "a float");
  c.AddCommand("uint", DREV::MakeCommand(&TakeUInt), "an unsigned");
  c.AddCommand("double", DREV::MakeCommand(&TakeDouble), "a double");
  c.AddCommand("bool", DREV::MakeCommand(&TakeBool), "a bool");
  c.AddCommand("string", DREV::MakeCommand(&TakeString), "a string");
  c.AddCommand("vec", DREV::MakeCommand(&TakeVector), "a vector");
  c.AddCommand("col", DREV::MakeCommand(&TakeColor), "a colour");
  c.AddFunction("four", DREV::MakeCommand(&TakeFour));
  DREV::CogAccess cogs;
  cogs.findByID = [](uint32_t id) { return id == 7 ? 7u : 0u; };
  cogs.findByName = [](const std::string& name) { return name == "Zorb" ? 7u : 0u; };
  cogs.call = [](uint32_t, const std::string& function, DREV::ArgumentCursor& args) {
    // Read every value back by its type byte, as a named call would.
    args.SeekStart();
    for (uint32_t i = 0; i < args.Count(); ++i) {
      switch (args.TypeAt(int(i))) {
        case DREV::TYPE_STRING: gCalls += int(args.PopString().size()); break;
        case DREV::TYPE_VECTOR: gCalls += args.Pop<DREV::Vector3>().x > 0; break;
        case DREV::TYPE_COLOR: gCalls += args.Pop<DREV::Color>().a > 0; break;
        case DREV::TYPE_DOUBLE: gCalls += args.Pop<double>() > 0; break;
        case DREV::TYPE_BOOL: gCalls += args.Pop<bool>(); break;
        default: gCalls += int(args.Pop<uint32_t>() & 1); break;
      }
    }
    gCalls += int(function.size());
  };
  c.SetCogAccess(std::move(cogs));
}

// The private working folder, removed at exit.
struct WorkFolder {
  std::string path;
  WorkFolder() {
    char pattern[] = "/tmp/drev-fuzz-console-XXXXXX";
    if (const char* made = mkdtemp(pattern)) path = made;
  }
  ~WorkFolder() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static WorkFolder work;
  if (work.path.empty() || ::chdir(work.path.c_str()) != 0) __builtin_trap();
  DREV::SetAssertHandler([](const std::string&, const std::string&, const std::string&) { return false; });
  DREV::ArgumentBuffer::Allocate(DREV::kInitialArgumentBlocks);
  // The first byte picks the form: even, command lines; odd, key codes.
  fuzzseeds::SeedFolder& seeds = fuzzseeds::Folder();
  seeds.Add("lines", std::string("L") +
                         "Mes \"Hello, Zorblins (all)\"\nint -12\nfloat 2.5\nuint 7u\ndouble 1.25d\nbool on\n"
                         "vec vector(1, 2, 3)\ncol color 0.5 0.25 1 1\nfour 3 -1.5 \"name here\" false\n"
                         "none\nc 7 Damage 5.0 v 1 2\ncog Zorb Heal 3 \"x\"\nc 99 Gone\nc Zorb\nDebugValue fps 60\n"
                         "RemoveDebugValue fps\nconsole true\nScript \"start.lua\"\nList\nnosuch 1 2\n");
  seeds.Add("keys",
            std::string("K\r") + "Mes abc\x08\x08xy\x04\x04\x05z\x03\r\r\x01\x01\x02\r\x06\x07`" + "\rint 5\r\r\x01\r");
  seeds.Use(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int freeBefore = DREV::ArgumentBuffer::FreeCount();
  const int totalBefore = DREV::ArgumentBuffer::TotalCount();
  {
    DREV::Console console;
    Register(console);
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0) {
      size_t start = 0;
      while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        console.Execute(text.substr(start, end - start));
        start = end + 1;
      }
    } else {
      for (char c : text) {
        console.OnKey(static_cast<signed char>(c));
        Check(console.Cursor() >= 0 && size_t(console.Cursor()) <= console.GetInputLine().size());
      }
    }
    Check(console.DisplayCount() <= DREV::Console::kDisplayLines);
    Check(console.DisplayLines().size() <= size_t(DREV::Console::kShownLines));
  }
  // Every block taken for a line went back; the pool grows only when blocks are in use.
  Check(DREV::ArgumentBuffer::FreeCount() - freeBefore == DREV::ArgumentBuffer::TotalCount() - totalBefore);
  return 0;
}
