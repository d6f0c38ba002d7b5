#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "LayerRules.h"

namespace fs = std::filesystem;

namespace {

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
  };
  for (const Case& c : cases) {
    auto from = layers::PlaceOf(c.from);
    auto to = layers::PlaceOf(c.to);
    ASSERT_TRUE(from && to) << c.from << " " << c.to;
    EXPECT_EQ(layers::MayInclude(*from, *to), c.allowed) << c.from << " -> " << c.to;
  }
  EXPECT_FALSE(layers::PlaceOf("tests/DREV/base/AssertTest.cpp"));
}

TEST(LayerRules, EverySourceIncludesOnlyDownward) {
  const fs::path root = DREV_SOURCE_DIR;
  const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
  std::vector<std::string> violations;
  int files = 0;
  for (const char* module : {"platform", "DREV", "graphics", "input", "physics", "gui", "game", "audio",
                             "network", "app", "tools"}) {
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
        std::smatch m;
        if (!std::regex_search(line, m, include)) continue;
        auto to = layers::PlaceOf(m[1].str());
        if (to && !layers::MayInclude(*from, *to)) violations.push_back(rel + " includes " + m[1].str());
      }
    }
  }
  EXPECT_GT(files, 100);
  std::string all;
  for (const std::string& v : violations) all += v + "\n";
  EXPECT_TRUE(violations.empty()) << all;
}

}  // namespace
