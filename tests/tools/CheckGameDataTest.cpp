// CheckGameData: the code-name list stays in step with the sources, the shipped data passes,
// and a copy of it with one file taken away is reported by that file's name.
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "DREV/stream/BinaryWriter.h"
#include "common/TempDir.h"
#include "game/tiles/TileMap.h"
#include "tools/CheckGameDataNames.h"

namespace fs = std::filesystem;

namespace {

// The exit code stays -1 when the check could not be started or was ended by a signal, which
// matches none of the codes the tests expect.
struct CheckRun {
  int exitCode = -1;
  std::string output;
};

CheckRun CheckFolder(const std::string& folder) {
  CheckRun run;
  // The single quotes keep a path with spaces in one piece, and 2>&1 puts error lines into the
  // same captured text as normal output.
  const std::string command = std::string("'") + DREV_CHECK_GAME_DATA + "' '" + folder + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
  // The pipe is read to its end first, so the child can't block on a full pipe or die writing to a
  // closed one. pclose returns a wait status, not the exit code: on Linux an exit with 2 arrives
  // as 512, hence the macros.
  const int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Lower case, "/" for either slash, as the path resolver compares names.
std::string Normal(std::string s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\') {
      // Source text spells one backslash as two characters, while a compiled string holds one.
      // Taking the pair as a single slash makes both forms of Data\Maps come out as data/maps.
      if (i + 1 < s.size() && s[i + 1] == '\\') ++i;
      out += '/';
    } else {
      // tolower is undefined for negative values, which a plain char can hold for bytes above 127.
      out += char(std::tolower(static_cast<unsigned char>(s[i])));
    }
  }
  return out;
}

// The engine's sources (not the tools, tests or benchmarks), as path and text.
std::vector<std::pair<std::string, std::string>> EngineSources() {
  std::vector<std::pair<std::string, std::string>> sources;
  const fs::path root = DREV_SOURCE_DIR;
  for (const char* folder :
       {"platform", "DREV", "input", "network", "graphics", "physics", "audio", "gui", "game", "app"}) {
    if (!fs::is_directory(root / folder)) continue;
    for (const auto& e : fs::recursive_directory_iterator(root / folder)) {
      const std::string ext = e.path().extension().string();
      if (e.is_regular_file() && (ext == ".cpp" || ext == ".h"))
        sources.emplace_back(fs::relative(e.path(), root).generic_string(), drevtest::ReadFile(e.path().string()));
    }
  }
  return sources;
}

// Compares a literal from the sources with both lists after normalising each side, so case and
// slash direction don't matter.
bool Listed(const std::string& literal) {
  const std::string n = Normal(literal);
  for (const auto& c : checkdata::kCodeNames) {
    // The added "/" makes the match start at a folder boundary: Root.xml is covered by a listed
    // Menu/Root.xml, but not by Menu/NewRoot.xml.
    const std::string listed = Normal(c.name);
    // A bare name the code opens in a known folder (the configuration folder) is listed with it.
    if (listed == n || (listed.size() > n.size() && listed.ends_with("/" + n))) return true;
  }
  // These names must match in full; the bare-name rule above does not apply to them.
  for (const char* w : checkdata::kWrittenNames) {
    if (Normal(w) == n) return true;
  }
  return false;
}

TEST(CheckGameDataNames, EveryFileNamedInTheSourcesIsListed) {
  // The raw string needs its own delimiter because the pattern itself contains )". Group 1 is the
  // name without its quotes. The first character can't be a dot, so a lone extension such as
  // ".xml" is not taken for a file, and a literal with a space or a format sign is passed over.
  const std::regex file(
      R"re("([A-Za-z0-9_][A-Za-z0-9_./\\]*\.(xml|lua|dmf|3ds|png|bmp|dds|dat|fx|wav|ogg|tga|jpg))")re",
      std::regex::icase);
  size_t seen = 0;
  for (const auto& [path, text] : EngineSources()) {
    for (auto it = std::sregex_iterator(text.begin(), text.end(), file); it != std::sregex_iterator(); ++it) {
      ++seen;
      EXPECT_TRUE(Listed((*it)[1].str()))
          << path << " names \"" << (*it)[1].str()
          << "\": add it to kCodeNames (or kWrittenNames) in tools/CheckGameDataNames.h";
    }
  }
  // Guards against a pattern or folder list that stops matching, which would let the loop pass
  // without checking a name.
  EXPECT_GT(seen, 30u);
}

TEST(CheckGameDataNames, EveryNameMadeByCodeIsListed) {
  // Finds calls whose first argument is a string literal, with group 2 as the name. A name passed
  // in a variable is not seen. The \s* also crosses a line break after the bracket.
  const std::regex maker(R"re(\b(Create|CreateAt|Allocate|CreateFromArchetype|AllocateFromArchetype)\(\s*"([^"]*)")re");
  for (const auto& [path, text] : EngineSources()) {
    for (auto it = std::sregex_iterator(text.begin(), text.end(), maker); it != std::sregex_iterator(); ++it) {
      const std::string name = (*it)[2].str();
      bool listed = false;
      // Stricter than Listed: the whole name must be equal, and kWrittenNames does not count for
      // something the code creates.
      for (const auto& c : checkdata::kCodeNames) listed = listed || Normal(c.name) == Normal(name);
      EXPECT_TRUE(listed) << path << " makes \"" << name << "\": add it to kCodeNames in tools/CheckGameDataNames.h";
    }
  }
}

// The reverse of the two tests above: an entry whose source no longer mentions it fails, so the
// list can't keep stale names.
TEST(CheckGameDataNames, EveryListedNameIsStillInItsSource) {
  for (const auto& c : checkdata::kCodeNames) {
    // The whole source is normalised, so its doubled backslashes and capitals compare equal to the
    // normalised entry.
    const std::string text = Normal(drevtest::ReadFile(std::string(DREV_SOURCE_DIR) + "/" + c.askedBy));
    ASSERT_FALSE(text.empty()) << c.askedBy << " (listed for \"" << c.name << "\") cannot be read";
    std::string base = Normal(c.name);
    // With no slash in the name, rfind gives npos, and npos + 1 wraps to 0, which keeps the whole
    // name.
    base = base.substr(base.rfind('/') + 1);
    // Only the last part of the path is looked for, either as a whole literal or as the end of a
    // longer one. This also accepts code that adds the folder separately, while the closing quote
    // rejects a longer file name.
    EXPECT_TRUE(text.find("\"" + base + "\"") != std::string::npos || text.find("/" + base + "\"") != std::string::npos)
        << c.askedBy << " no longer names \"" << c.name << "\": drop or move its entry";
  }
}

TEST(CheckGameData, ShippedDataHasEveryName) {
  const CheckRun run = CheckFolder(DREV_DATA_DIR);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("CheckGameData: all "), std::string::npos) << run.output;
  // Exactly one newline means the summary is the only line, so an extra message fails the test
  // even when the exit code is 0.
  EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
}

TEST(CheckGameData, NoFolderIsAnError) {
  drevtest::TempDir dir;
  const CheckRun run = CheckFolder(dir.File("absent"));
  // 2 is told apart from 1, the code the tests below expect for missing names or damaged files.
  EXPECT_EQ(run.exitCode, 2) << run.output;
}

// Both paths are relative to the data folder. Unused ones must be "" and not null, since their
// first character is read to see whether they are set.
struct TakenAway {
  const char* remove;  // taken from the copy; "" when one is added instead
  const char* add;     // written into the copy
  const char* report;  // a line the check must print
};

// A copy of the built data folder in dir.
fs::path CopyData(const drevtest::TempDir& dir) {
  // Each test changes its own copy, so the built folder that other tests read stays whole.
  const fs::path copy = fs::path(dir.Path()) / "data";
  fs::copy(DREV_DATA_DIR, copy, fs::copy_options::recursive);
  return copy;
}

TEST(CheckGameData, NamesTheArchetypesOfLevelObjects) {
  drevtest::TempDir dir;
  const fs::path copy = CopyData(dir);
  DREV::LevelData level;
  level.version = 1;
  level.width = level.depth = 16;
  level.objects.push_back({"watchtower", {32, 0, 32}, {}, 1.0f});
  level.objects.push_back({"Data/Maps/TestLevel.xml", {8, 0, 8}, {}, 1.0f});
  // One flag value for each tile of the 16 by 16 level: 16 * 16 = 256. A change to the level's
  // size has to change this count too.
  level.flags.assign(256, 3u);
  DREV::BinaryWriter writer;
  writer.Open((copy / "Data/Maps/TestLevel.bin").string());
  ASSERT_TRUE(writer.IsValid());
  ASSERT_TRUE(DREV::SerializeLevelData(writer, level));
  // The check runs in another process, so the file must be closed and on disk before it starts.
  writer.Close();
  const CheckRun run = CheckFolder(copy.string());
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find("missing archetype or cog file \"watchtower\": asked for by Data/Maps/TestLevel.bin (level "
                            "object)"),
            std::string::npos)
      << run.output;
  // A cog file named by a record is made from the file, as the tile map makes it.
  EXPECT_EQ(run.output.find("\"Data/Maps/TestLevel.xml\": asked for by Data/Maps/TestLevel.bin"), std::string::npos)
      << run.output;
}

TEST(CheckGameData, ReportsADamagedLevelFile) {
  drevtest::TempDir dir;
  const fs::path copy = CopyData(dir);
  // Two bytes replace the whole level. The stream is a temporary, so it is flushed and closed at
  // the end of this statement, before the check runs.
  std::ofstream(copy / "Data/Maps/TestLevel.bin", std::ios::binary | std::ios::trunc) << "xy";
  const CheckRun run = CheckFolder(copy.string());
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find("damaged level file \"Data/Maps/TestLevel.bin\": asked for by Data/Maps/TestLevel.xml"),
            std::string::npos)
      << run.output;
}

// googletest finds this by the argument's type, so it has to stay in the namespace of TakenAway.
// Without it a failing case would be shown as raw bytes.
void PrintTo(const TakenAway& c, std::ostream* os) { *os << (c.remove[0] ? c.remove : c.add); }

class CheckGameDataCopy : public ::testing::TestWithParam<TakenAway> {};

TEST_P(CheckGameDataCopy, NamesWhatIsMissing) {
  const TakenAway& c = GetParam();
  drevtest::TempDir dir;
  const fs::path copy = CopyData(dir);
  // remove returns false when there was nothing to delete, so a case whose file has moved in the
  // data fails here instead of at the report.
  if (c.remove[0]) { ASSERT_TRUE(fs::remove(copy / c.remove)) << c.remove; }
  if (c.add[0]) {
    // A composition registers its cog name; any other file is just there.
    const fs::path added(c.add);
    // The cog name is the file's stem, so Compositions/EffectCog.xml would register EffectCog.
    if (added.extension() == ".xml")
      std::ofstream(copy / added) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Stream version=\"2.0\">\n"
                                  << "\t<FileComposition>\n\t\t<string name=\"CogName\">" << added.stem().string()
                                  << "</string>\n\t</FileComposition>\n</Stream>\n";
    else
      std::ofstream(copy / added) << "x";
  }
  const CheckRun run = CheckFolder(copy.string());
  EXPECT_EQ(run.exitCode, 1) << run.output;
  // Only the expected line is searched for; taking one file away may lead to further reports.
  EXPECT_NE(run.output.find(c.report), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("names missing in"), std::string::npos) << run.output;
}

// The expected lines are compared byte for byte, so the slashes in each follow the report:
// backslashes in some names, forward slashes in others. The last cases lose a file but expect the
// name that depended on it, such as the method Skin when Config/Methods.xml is gone.
INSTANTIATE_TEST_SUITE_P(
    Files, CheckGameDataCopy,
    ::testing::Values(
        TakenAway{
            "Textures/Particles/Spark.png", "",
            "missing file \"Textures\\Particles\\Spark.png\": asked for by Data/Particles/SparkSys.xml (texture)"},
        TakenAway{"Data/Particles/SparkSys.xml", "",
                  "missing file \"Data\\Particles\\SparkSys.xml\": asked for by Data/Effects/Sparks.xml (SystemFiles)"},
        TakenAway{"Sounds/Zorblin/Hit2.ogg", "",
                  "missing file \"Sounds\\Zorblin\\Hit2.ogg\": asked for by Sounds/Sets/Zorblin.xml (SoundFilename)"},
        TakenAway{"MenuData/Demo/Root.xml", "",
                  "missing file \"MenuData\\Demo\\Root.xml\": asked for by Data/DemoWindow.xml (WigetFile)"},
        TakenAway{"Fonts/DejaVuSansBold.dat", "",
                  "missing file \"Fonts\\DejaVuSansBold.dat\": asked for by Config/GuiConfig.xml (widthFile)"},
        TakenAway{"Textures/White.bmp", "",
                  "missing file \"Textures/White.bmp\": asked for by graphics/GraphicsDrev.cpp (named in code)"},
        TakenAway{
            "Data/Maps/TestLevel.xml", "",
            "missing archetype or cog file \"Data/Maps/TestLevel.xml\": asked for by Scripts/Levels/TestLevel.lua"},
        TakenAway{"Compositions/EffectCog.xml", "",
                  "missing archetype or cog file \"EffectCog\": asked for by Data/Effects/Sparks.xml"},
        TakenAway{"Config/Methods.xml", "",
                  "missing shader method \"Skin\": asked for by Data/ZorblinViewerModel.xml (shader)"}),
    [](const ::testing::TestParamInfo<TakenAway>& info) {
      // googletest accepts only letters, digits and underscores here, and names must be unique.
      // Textures/White.bmp becomes WithoutTextures_White_bmp; two paths that differ only in
      // punctuation would collide.
      std::string name = std::string(info.param.remove[0] ? "Without" : "With") +
                         (info.param.remove[0] ? info.param.remove : info.param.add);
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

}  // namespace
