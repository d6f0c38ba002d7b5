// Simulation turn cost of walking Zorblins on the arena: 100 and 1 000 Basic Zorblins, landed
// on random free tiles and walking at a stand-in tower, each world stepped at a fixed 1/60 s.
// Prints the time a turn takes with each count, the empty arena's turn (the reference, in the
// same run) and the ratio of the two counts' Zorblin cost. Goal: at most 11x for 10x the
// Zorblins (linear). Ten times the Zorblins on the one arena stand ten times closer, and a crowd
// that close bumps, piles and knocks its own into the air far more often: so the ratio is also
// printed against 100 Zorblins at the density of the 1 000 (in a strip a tenth of the ground).
// Options: --turns=N (default 120 timed turns per count), --only=N (one world of N Zorblins, for a
// profiler: its turn alone).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "DREV/base/Assert.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "DREV/engine/CoreEngine.h"
#include "DREV/engine/EngineConfig.h"
#include "audio/AudioDrev.h"
#include "game/LogicDrev.h"
#include "game/core/DataController.h"
#include "game/core/Ground.h"
#include "game/tiles/TileMap.h"
#include "game/zorblins/BaseZorblin.h"
#include "graphics/GraphicsDrev.h"
#include "physics/PhysicsDrev.h"
#include "platform/gfx/RecordingDevice.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Random.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kStep = 1.0 / 60.0;
const char* kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Stream version=\"2.0\">\n";

std::string gFolder;

// A cog named "Tower" on the arena's free centre: a Positional and a 4 x 4 TileComp.
void MakeTower() {
  const std::string comp = gFolder + "/BenchTower.xml", cog = gFolder + "/BenchTowerCog.xml";
  std::ofstream(comp) << kHead
                      << "<FileComposition><string name=\"CogName\">BenchTower</string><string "
                         "name=\"GroupName\">tower</string><list name=\"Components\" size=\"2\" type=\"CompID\">"
                         "<CompID>1</CompID><CompID>103</CompID></list><list name=\"Functions\" size=\"0\" "
                         "type=\"Funcmapping\"></list><list name=\"UpdateList\" size=\"0\" type=\"func\"></list>"
                         "<list name=\"Archetypes\" size=\"0\" type=\"Archetype\"></list></FileComposition></Stream>\n";
  DREV::CogManager::Instance().LoadComposition(comp);
  std::ofstream(cog) << kHead
                     << "<cog CogID=\"BenchTower\"><string name=\"cogname\">Tower</string>"
                        "<comp name=\"Positional\" CompID=\"1\"><vector name=\"Position\"><real name=\"x\">256</real>"
                        "<real name=\"y\">0</real><real name=\"z\">256</real></vector><vector name=\"Velocity\"><real "
                        "name=\"x\">0</real><real name=\"y\">0</real><real name=\"z\">0</real></vector><quat "
                        "name=\"Orientation\"><real name=\"x\">0</real><real name=\"y\">0</real><real "
                        "name=\"z\">0</real><real name=\"w\">1</real></quat><uint name=\"BoundingType\" "
                        "type=\"BoundingType\">1</uint><bool name=\"Visible\">true</bool></comp><comp "
                        "name=\"TileComp\" CompID=\"103\"><int name=\"widthSize\">4</int><int "
                        "name=\"depthSize\">4</int><real name=\"objectSub_Height\">10</real><bool "
                        "name=\"IsPassable\">true</bool><bool name=\"displaceTerrain\">false</bool></comp></cog>"
                        "</Stream>\n";
  DREV::CogManager::Instance().Create(cog);
}

struct World {
  plat::SteppedTimeSource clock;
  std::unique_ptr<plat::ScopedTimeSource> time;
  DREV::CoreEngine* engine = nullptr;
  std::vector<uint32_t> ids;

  bool Start() {
    time = std::make_unique<plat::ScopedTimeSource>(&clock);
    DREV::EngineConfig& config = DREV::EngineConfig::Instance();
    config.ConfigFolder = gFolder;
    config.StartupScript = gFolder + "/Startup.lua";
    config.ProcessCompFolder = true;
    config.LogFile = gFolder + "/Bench.log";
    DREV::DrevCreators creators;
    creators.audio = [] { return new DREV::AudioDrev(); };
    creators.physics = [] { return new DREV::PhysicsDrev(); };
    creators.graphics = [] {
      auto* graphics = new DREV::GraphicsDrev();
      DREV::CoreEngine* e = DREV::CoreEngine::Instance();
      graphics->SetClocks(&e->GetGameClock(), &e->GetTimer());
      graphics->SetDeviceFactory([](const plat::PresentParams& p, std::string*) {
        return std::unique_ptr<plat::GfxDevice>(std::make_unique<plat::RecordingDevice>(p, plat::DeviceCaps{}));
      });
      return graphics;
    };
    creators.logic = [] { return new DREV::LogicDrev(); };
    engine = new DREV::CoreEngine(nullptr, std::move(creators));
    engine->SetFixedStep(&clock, kStep);
    engine->Start();
    plat::SeedRandom(24);
    DREV::LogicDrev* logic = DREV::LogicDrev::Instance();
    if (!logic) return false;
    logic->LogicCreateLevel("Scripts/Levels/Arena.lua");
    if (!DREV::TileMap::Current()) return false;
    MakeTower();
    return true;
  }
  void Stop() {
    delete engine;
    engine = nullptr;
    DREV::CogManager::Instance().DestroyAll();
    time.reset();
  }
  // n Basic Zorblins on random free tiles away from the tower, landed and walking: over the
  // whole ground, or in a strip along its west edge a tenth as wide.
  int Populate(int n, bool strip) {
    DREV::TileMap* map = DREV::TileMap::Current();
    DREV::Ground* ground = DREV::Ground::Current();
    std::mt19937 rng{uint32_t(n)};
    std::uniform_int_distribution<int> tile(4, 123), column(4, 15);
    int made = 0;
    for (int tries = 0; made < n && tries < 50 * n; ++tries) {
      const int x = strip ? column(rng) : tile(rng), z = tile(rng);
      if (std::abs(x - 64) < 12 && std::abs(z - 64) < 12) continue;
      const DREV::Tile* t = map->GetTile(x, z);
      if (!t || !t->passable || t->occupant) continue;
      DREV::Vector3 p = map->TileCentre(x, z);
      DREV::Cog* cog = DREV::CogManager::Instance().CreateAt("Basic", p);
      DREV::BaseZorblin* zorblin = DREV::ZorblinOf(cog);
      if (!zorblin) {
        if (tries == 0) std::fprintf(stderr, "no Zorblin made: %s\n", cog ? "no BaseZorblin" : "no cog");
        continue;
      }
      // Straight onto the ground: the drop is not what is measured.
      zorblin->SetState(DREV::kZorDeciding);
      if (auto* pos = zorblin->GetPositional()) pos->SetPosition(p.x, ground->GetHeight(p.x, p.z) + 1.5f, p.z);
      ids.push_back(cog->GetID());
      ++made;
    }
    return made;
  }
  double TurnMs(int turns) {
    const auto start = Clock::now();
    for (int i = 0; i < turns; ++i) engine->Turn();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / turns;
  }
};

struct Count {
  int made = 0;
  int airborne = 0;  // in the air at the end: knocked up by the crowd, piling, falling
};

// The turn time of the arena with n walking Zorblins (0: the empty arena).
double Measure(int n, int turns, Count* count, bool strip = false) {
  World world;
  if (!world.Start()) {
    std::fprintf(stderr, "the arena did not start\n");
    std::exit(1);
  }
  const int made = n ? world.Populate(n, strip) : 0;
  world.TurnMs(60);  // settle onto the ground and start walking
  const double ms = world.TurnMs(turns);
  if (count) {
    count->made = made;
    for (uint32_t id : world.ids)
      if (DREV::BaseZorblin* z = DREV::ZorblinOf(DREV::CogManager::Instance().AccessCog(id)))
        count->airborne += z->State == DREV::kZorAirborne ? 1 : 0;
  }
  if (DREV::DataController* dc = DREV::LogicDrev::Instance()->GetDataController()) {
    if (dc->GetLiveZorblins() < made * 9 / 10)
      std::fprintf(stderr, "warning: only %d of %d alive\n", dc->GetLiveZorblins(), made);
  }
  world.Stop();
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  int turns = 120, only = -1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--turns=", 8) == 0) turns = std::max(10, std::atoi(argv[i] + 8));
    if (std::strncmp(argv[i], "--only=", 7) == 0) only = std::max(0, std::atoi(argv[i] + 7));
  }
  char pattern[] = "/tmp/drev-bench-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  gFolder = pattern;
  // Sound plays into nothing.
  setenv("ALSOFT_DRIVERS", "null", 1);
  std::filesystem::current_path(DREV_DATA_DIR);
  std::error_code ec;
  std::filesystem::copy_file("Config/Methods.xml", gFolder + "/Methods.xml", ec);
  // The recording device rasterises nothing but fills its whole back buffer at every clear: a
  // small one keeps that (and what it pushes out of the caches) out of the turn.
  {
    std::ifstream in("Config/Graphics.xml");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (auto [field, value] : {std::pair{"ResolutionWidth\">", "64"}, std::pair{"ResolutionHeight\">", "48"}}) {
      const size_t at = text.find(field);
      if (at == std::string::npos) continue;
      const size_t from = at + std::strlen(field), to = text.find('<', from);
      text.replace(from, to - from, value);
    }
    std::ofstream(gFolder + "/Graphics.xml") << text;
  }
  std::ofstream(gFolder + "/Startup.lua") << "-- the benchmark starts its level itself\n";
  DREV::SetAssertHandler([](const std::string&, const std::string&, const std::string&) { return false; });

  if (only >= 0) {
    Count c;
    const double ms = Measure(only, turns, &c);
    std::printf("%d walking Zorblins: %.3f ms a turn\n", c.made, ms);
    std::filesystem::remove_all(pattern);
    return 0;
  }
  const double empty = Measure(0, turns, nullptr);
  Count c100, c1000, cStrip;
  const double t100 = Measure(100, turns, &c100);
  const double t1000 = Measure(1000, turns, &c1000);
  const double tStrip = Measure(100, turns, &cStrip, true);
  std::printf("Reference: the empty arena %.3f ms a turn\n", empty);
  auto line = [&](const char* where, const Count& c, double t) {
    std::printf("%d walking Zorblins %s: %.3f ms a turn (%.3f ms over the empty arena; %d in the air at the end)\n",
                c.made, where, t, t - empty, c.airborne);
  };
  line("over the ground", c100, t100);
  line("over the ground", c1000, t1000);
  line("in a tenth of it (the density of the 1000)", cStrip, tStrip);
  const double z100 = t100 - empty, z1000 = t1000 - empty, zStrip = tStrip - empty;
  const double n = double(c1000.made) / double(std::max(c100.made, 1));
  if (z100 > 0) {
    std::printf(
        "Zorblin cost, 1000 against 100 on the same ground (ten times as close): %.1fx for %.1fx the "
        "Zorblins (goal: at most 11x)\n",
        z1000 / z100, n);
  }
  if (zStrip > 0) {
    std::printf("Zorblin cost, 1000 against 100 standing as close: %.1fx for %.1fx the Zorblins (goal: at most 11x)\n",
                z1000 / zStrip, double(c1000.made) / double(std::max(cStrip.made, 1)));
  }
  std::printf("Whole turn, 1000 against 100: %.1fx\n", t1000 / t100);
  std::filesystem::remove_all(pattern);
  return 0;
}
