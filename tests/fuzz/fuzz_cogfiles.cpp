// Feeds arbitrary bytes to the cog manager as a composition, cog or list file, then makes cogs
// from whatever was registered; any crash, hang or read outside the data is a fault. The seeds
// are one file of each kind.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "DREV/base/Assert.h"
#include "DREV/call/ArgumentBuffer.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "DREV/stream/Serialization.h"
#include "FuzzSeeds.h"

namespace {

// The working folder, where the inputs are written; removed at exit.
struct WorkFolder {
  std::string path;
  WorkFolder() {
    char pattern[] = "/tmp/drev-fuzz-cogs-XXXXXX";
    const char* made = mkdtemp(pattern);
    path = made ? made : "";
  }
  ~WorkFolder() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
};

const std::string& Folder() {
  static WorkFolder folder;
  return folder.path;
}

// The composition every run starts with; its file archetype reads each input as a cog file too.
const char kComposition[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Stream version=\"2.0\">\n\t<FileComposition>\n"
    "\t\t<string name=\"CogName\">Seed</string>\n\t\t<string name=\"GroupName\">G</string>\n"
    "\t\t<list name=\"Components\" size=\"1\" type=\"CompID\">\n\t\t\t<CompID>1</CompID>\n\t\t</list>\n"
    "\t\t<list name=\"Functions\" size=\"0\" type=\"Funcmapping\">\n\t\t</list>\n"
    "\t\t<list name=\"UpdateList\" size=\"0\" type=\"func\">\n\t\t</list>\n"
    "\t\t<list name=\"Archetypes\" size=\"1\" type=\"Archetype\">\n\t\t\t<Archetype>\n"
    "\t\t\t\t<string name=\"Name\">Fuzzed</string>\n\t\t\t\t<file name=\"File\">input.xml</file>\n"
    "\t\t\t</Archetype>\n\t\t</list>\n\t</FileComposition>\n</Stream>";

void WriteFile(const std::string& path, const std::string& text) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // Relative names keep the seeds the same from run to run.
  if (Folder().empty() || ::chdir(Folder().c_str()) != 0) __builtin_trap();
  DREV::SetAssertHandler([](const std::string&, const std::string&, const std::string&) { return false; });
  DREV::ArgumentBuffer::Allocate(DREV::kInitialArgumentBlocks);
  DREV::CogManager& m = DREV::CogManager::Instance();
  m.RegisterFactory(DREV::COMP_POSITIONAL, &DREV::PositionalFactory::Instance());
  m.RegisterTestFunctions();
  // A valid composition first, so the inputs have something to break.
  WriteFile("seed.xml", kComposition);
  m.LoadFile("seed.xml");

  fuzzseeds::SeedFolder& seeds = fuzzseeds::Folder();
  seeds.Add("composition.xml", kComposition);
  if (DREV::Cog* cog = m.Create("Seed")) DREV::SaveCogToXmlFile(*cog, seeds.Reserve("cog.xml"));
  m.DestroyAll();
  seeds.Add("list.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Stream version=\"2.0\">\n\t<list size=\"2\" type=\"file\">\n"
            "\t\t<file>seed.xml</file>\n\t\t<file>input.xml</file>\n\t</list>\n</Stream>");
  seeds.Use(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Caching off: every input is read as the file archetype's cog file.
  DREV::CogManager::Instance().CacheBinaryArchetypes = false;
  const std::string file = "input.xml";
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
