/*
 * Checks the layer order in two ways. A table of path pairs pins the expected verdict for chosen
 * includes, and a scan of the real source tree collects the quoted includes of its headers and
 * sources. Both send each path through PlaceOf and hand the two places to MayInclude, so the table
 * guards the rules and the scan guards the code that has to follow them. Violations are gathered
 * over the whole scan and reported together at the end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "LayerRules.h"

namespace fs = std::filesystem;

namespace {

// The path of a quoted include on the line, or "".
std::string QuotedInclude(const std::string& line) {
  size_t i = line.find_first_not_of(" \t");
  // Blanks are allowed before and after the '#', so an indented directive is read like a plain
  // one.
  if (i == std::string::npos || line[i] != '#') return "";
  i = line.find_first_not_of(" \t", i + 1);
  if (i == std::string::npos || line.compare(i, 7, "include") != 0) return "";
  size_t open = line.find('"', i + 7);
  // The quote must be the first thing after the word, so an angle include with a quoted word in a
  // trailing comment gives "".
  if (open == std::string::npos || line.find_first_not_of(" \t", i + 7) != open) return "";
  size_t close = line.find('"', open + 1);
  // For #include "a/B.h" the quotes sit at 9 and 15, so five characters are taken from position
  // 10.
  return close == std::string::npos ? "" : line.substr(open + 1, close - open - 1);
}

struct Case {
  const char* from;
  const char* to;
  bool allowed;
};

TEST(LayerRules, TableOfIncludes) {
  const Case cases[] = {
      {"DREV/cog/Cog.cpp", "DREV/base/Assert.h", true},
      {"DREV/base/Assert.cpp", "DREV/console/Console.h", false},
      {"DREV/stream/Stream.cpp", "DREV/call/ArgumentBuffer.h", false},  // siblings
      {"DREV/call/ArgumentBuffer.cpp", "DREV/stream/Stream.h", false},
      {"DREV/cog/Cog.cpp", "DREV/cog/Component.h", true},
      {"DREV/engine/CoreEngine.cpp", "DREV/script/ScriptSystem.h", true},
      {"DREV/base/Timer.cpp", "platform/sys/Clock.h", true},
      {"platform/sys/Clock.cpp", "DREV/base/Timer.h", false},
      {"graphics/render/Texture.cpp", "graphics/GraphicsDrev.h", false},
      {"graphics/GraphicsDrev.cpp", "graphics/render/Texture.h", true},
      {"graphics/model/Mesh.cpp", "graphics/scene/Camera.h", true},
      {"graphics/scene/Camera.cpp", "graphics/model/Mesh.h", false},
      {"input/IODrev.cpp", "graphics/GraphicsDrev.h", false},
      {"network/NetworkDrev.cpp", "input/IODrev.h", false},  // siblings
      {"DREV/engine/CoreEngine.cpp", "graphics/GraphicsDrev.h", false},
      {"game/LogicDrev.cpp", "graphics/GraphicsDrev.h", true},
      {"graphics/GraphicsDrev.cpp", "gui/GuiSystem.h", false},
      {"physics/PhysicsDrev.cpp", "audio/AudioDrev.h", false},
      {"app/Main.cpp", "game/LogicDrev.h", true},
      {"graphics/effects/Effect.cpp", "graphics/particles/ParticleSystem.h", true},  // effects own particles
      {"graphics/particles/ParticleComp.cpp", "graphics/effects/Sun.h", false},
      {"graphics/effects/Sun.cpp", "graphics/GraphicsDrev.h", false},
      {"game/traps/TrapData.cpp", "game/zorblins/BaseZorblin.h", true},
      {"game/zorblins/BaseZorblin.cpp", "game/traps/TrapData.h", false},
      {"game/zorblins/BaseZorblin.cpp", "game/player/CursorComp.h", false},  // through core's TrapCursor
      {"game/hud/HUDComp.cpp", "game/player/TrapDropButton.h", true},
      {"game/core/DataController.cpp", "game/LogicDrev.h", false},
  };
  for (const Case& c : cases) {
    auto from = layers::PlaceOf(c.from);
    auto to = layers::PlaceOf(c.to);
    // Both places must exist before they are dereferenced below; a mistyped folder in the table
    // stops here with its paths.
    ASSERT_TRUE(from && to) << c.from << " " << c.to;
    EXPECT_EQ(layers::MayInclude(*from, *to), c.allowed) << c.from << " -> " << c.to;
  }
  EXPECT_FALSE(layers::PlaceOf("tests/DREV/base/AssertTest.cpp"));
}

TEST(LayerRules, EverySourceIncludesOnlyDownward) {
  const fs::path root = DREV_SOURCE_DIR;
  std::vector<std::string> violations;
  int files = 0, includes = 0;
  for (const char* module :
       {"platform", "DREV", "graphics", "input", "physics", "gui", "game", "audio", "network", "app", "tools"}) {
    // The directory iterator throws on a folder that does not exist.
    if (!fs::exists(root / module)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / module)) {
      const fs::path& p = entry.path();
      if (!entry.is_regular_file() || (p.extension() != ".h" && p.extension() != ".cpp")) continue;
      std::string rel = fs::relative(p, root).generic_string();
      auto from = layers::PlaceOf(rel);
      if (!from) continue;
      ++files;
      std::ifstream in(p);
      std::string line;
      while (std::getline(in, line)) {
        std::string target = QuotedInclude(line);
        if (target.empty()) continue;
        ++includes;
        auto to = layers::PlaceOf(target);
        // An include with no place in the tree, such as a library header, is counted but not
        // judged.
        if (to && !layers::MayInclude(*from, *to)) violations.push_back(rel + " includes " + target);
      }
    }
  }
  // An empty scan would find no violations and pass. With 101 files the next line needs at least
  // 127 includes, as 505 / 4 rounds down to 126.
  EXPECT_GT(files, 100);
  EXPECT_GT(includes, 5 * files / 4);  // the scan reads the includes it is there to check
  std::string all;
  for (const std::string& v : violations) all += v + "\n";
  EXPECT_TRUE(violations.empty()) << all;
}

}  // namespace
