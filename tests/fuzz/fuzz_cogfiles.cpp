// Feeds arbitrary bytes to the cog manager as a composition, cog or list file, then makes cogs
// from whatever was registered; any crash, hang or read outside the data is a fault.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "DREV/ArgumentBuffer.h"
#include "DREV/Assert.h"
#include "DREV/CogManager.h"
#include "DREV/Positional.h"

namespace {

const std::string& Folder() {
  static std::string folder = [] {
    char pattern[] = "/tmp/drev-fuzz-cogs-XXXXXX";
    const char* made = mkdtemp(pattern);
    return std::string(made ? made : "/tmp");
  }();
  return folder;
}

// A valid composition and cog file first, so the inputs have something to break.
void Seed(DREV::CogManager& m) {
  const std::string comp = Folder() + "/seed.xml";
  // Its file archetype reads each input as a cog file too.
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Stream version=\"2.0\">\n\t<FileComposition>\n"
      "\t\t<string name=\"CogName\">Seed</string>\n\t\t<string name=\"GroupName\">G</string>\n"
      "\t\t<list name=\"Components\" size=\"1\" type=\"CompID\">\n\t\t\t<CompID>1</CompID>\n\t\t</list>\n"
      "\t\t<list name=\"Functions\" size=\"0\" type=\"Funcmapping\">\n\t\t</list>\n"
      "\t\t<list name=\"UpdateList\" size=\"0\" type=\"func\">\n\t\t</list>\n"
      "\t\t<list name=\"Archetypes\" size=\"1\" type=\"Archetype\">\n\t\t\t<Archetype>\n"
      "\t\t\t\t<string name=\"Name\">Fuzzed</string>\n\t\t\t\t<file name=\"File\">" +
      Folder() + "/input.xml</file>\n\t\t\t</Archetype>\n\t\t</list>\n\t</FileComposition>\n</Stream>";
  if (FILE* f = std::fopen(comp.c_str(), "wb")) {
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }
  m.LoadFile(comp);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    DREV::SetAssertHandler([](const std::string&, const std::string&, const std::string&) { return false; });
    DREV::ArgumentBuffer::Allocate(DREV::kInitialArgumentBlocks);
    DREV::CogManager& m = DREV::CogManager::Instance();
    m.RegisterFactory(DREV::COMP_POSITIONAL, &DREV::PositionalFactory::Instance());
    m.RegisterTestFunctions();
    Seed(m);
    return true;
  }();
  (void)ready;
  // Caching off: every input is read as the file archetype's cog file.
  DREV::CogManager::Instance().CacheBinaryArchetypes = false;
  const std::string file = Folder() + "/input.xml";
  if (FILE* f = std::fopen(file.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  DREV::CogManager& m = DREV::CogManager::Instance();
  m.LoadFile(file);
  m.Create(file);
  m.Create("Seed");
  m.Create("Fuzzed");
  m.UpdateCogs();
  m.DestroyAll();
  return 0;
}
