// The full game at 800 x 600 on OpenGL: level 1 as its script loads it (terrain, sky, tower, trees
// and rocks, the hand and the HUD) with 100 Zorblins walking at the tower (blob shadows on, the
// fallen made again at the edge), 30 traps of every kind on the ground between them (with their
// particles), the engine turning on a fixed 1/60 s step. Prints, each as a figure and a ratio:
// - the frame (a whole engine turn: the game, the physics, the sound and the drawing): median and
//   95th percentile, and frames a second (goal at least 60);
// - against the reference: one of the engine's frames captured at the device (every clear and
//   draw with its vertices, indices, textures, program values and states) and drawn again through
//   the device by a bare replay that sets only what changes from draw to draw, presented the same
//   way (goal at most 1.5x); also the engine's drawing alone (the graphics drev's frame without a
//   turn) against it;
// - the Zorblins' share: the frame with the 100 Zorblins drawn against the frame with them hidden;
// - the level load (the level script to the end of its first frame) against reading the level's
//   own files raw.
// Engine frames, replayed frames and frames without Zorblins run in interleaved rounds of 10, so
// a change of load on the machine hits them alike. Needs a display (run under xvfb-run); without
// one it says so and exits 0.
// Options: --frames=N (engine frames measured, default 200), --capture=file.png (the last frame).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "DREV/base/Assert.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "DREV/engine/CoreEngine.h"
#include "DREV/engine/EngineConfig.h"
#include "DREV/engine/MainWindow.h"
#include "DREV/script/ScriptSystem.h"
#include "GraphicsSettingsFolder.h"
#include "audio/AudioDrev.h"
#include "game/LogicDrev.h"
#include "game/core/DataController.h"
#include "game/core/Ground.h"
#include "game/player/TrapDrop.h"
#include "game/tiles/TileMap.h"
#include "game/zorblins/BaseZorblin.h"
#include "graphics/GraphicsDrev.h"
#include "graphics/model/SkinModel.h"
#include "gui/GuiSystem.h"
#include "physics/PhysicsDrev.h"
#include "platform/gfx/DrawCapture.h"
#include "platform/sys/Clock.h"
#include "platform/sys/PathResolver.h"
#include "platform/sys/Random.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kW = 800, kH = 600;
constexpr double kStep = 1.0 / 60.0;
constexpr int kZorblins = 100, kTraps = 30;
constexpr int kRound = 10;
const char* const kLevelScript = "Scripts/Levels/Level1.lua";
// The files level 1 reads itself (its cogs' models, sounds and textures come from the shared data).
const char* const kLevelFiles[] = {"Scripts/Levels/Level1.lua",
                                   "Scripts/Levels/Waves.lua",
                                   "Data/Maps/Level1.xml",
                                   "Data/Maps/Level1.bin",
                                   "Textures/Terrain/Level1Height.png",
                                   "Textures/Terrain/Level1Info.bmp",
                                   "Data/Camera.xml"};
// Every trap kind that stands on the ground.
const char* const kTrapKinds[] = {"Pit",     "Axe",          "Hammer",     "Fan",       "Spring",
                                  "Flame",   "LightBulb",    "PoisonMist", "BugZapper", "LaserTurret",
                                  "Missile", "StatusEffect", "Vortex"};

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

struct Options {
  int frames = 200;
  std::string capture;
};

Options ReadOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    if (!std::strncmp(argv[i], "--frames=", 9)) o.frames = std::max(kRound, std::atoi(argv[i] + 9));
    if (!std::strncmp(argv[i], "--capture=", 10)) o.capture = argv[i] + 10;
  }
  return o;
}

// The level's own files read raw, the way a bare loader would: open, read whole, close.
double ReadLevelFilesMs(size_t* bytes) {
  const Clock::time_point start = Clock::now();
  *bytes = 0;
  for (const char* f : kLevelFiles) {
    std::string data;
    if (plat::ReadDataFile(f, &data)) *bytes += data.size();
  }
  return Ms(Clock::now() - start);
}

// The level's walkers: Basic Zorblins on free tiles 40 to 120 units from the tower, landed, with
// blob shadows.
class Walkers {
 public:
  explicit Walkers(uint32_t seed) : mRng(seed) {}
  int KeepUp(int n) {
    DREV::DataController* dc = DREV::LogicDrev::Instance()->GetDataController();
    int made = 0;
    for (int tries = 0; dc->GetLiveZorblins() + made < n && tries < 50 * n; ++tries)
      if (MakeOne()) ++made;
    return made;
  }
  std::vector<uint32_t>& Ids() { return mIds; }

 private:
  bool MakeOne() {
    DREV::TileMap* map = DREV::TileMap::Current();
    DREV::Ground* ground = DREV::Ground::Current();
    std::uniform_real_distribution<float> angle(0, 6.2831853f), dist(40, 120);
    const float a = angle(mRng), d = dist(mRng);
    DREV::Vector3 p{256 + d * std::cos(a), 0, 256 + d * std::sin(a)};
    const DREV::TileCoord t = map->WorldToTile(p, true, true);
    const DREV::Tile* tile = map->GetTile(t.first, t.second);
    if (!tile || !tile->passable || tile->occupant) return false;
    p = map->TileCentre(t.first, t.second);
    DREV::Cog* cog = DREV::CogManager::Instance().Allocate("Basic");
    if (!cog) return false;
    if (auto* skin = static_cast<DREV::SkinModel*>(cog->GetComponent(DREV::COMP_SKINMODEL))) skin->ShadowType = 2;
    if (auto* pos = static_cast<DREV::Positional*>(cog->GetComponent(DREV::COMP_POSITIONAL))) pos->Position = p;
    cog->Init();
    DREV::BaseZorblin* z = DREV::ZorblinOf(cog);
    if (!z) return false;
    // Straight onto the ground: the drop is not what is measured.
    z->SetState(DREV::kZorDeciding);
    if (auto* pos = z->GetPositional()) pos->SetPosition(p.x, ground->GetHeight(p.x, p.z) + 1.5f, p.z);
    mIds.push_back(cog->GetID());
    return true;
  }
  std::mt19937 mRng;
  std::vector<uint32_t> mIds;
};

// Thirty traps, every kind in turn, on free ground in a ring 20 to 60 units out from the tower.
int DropTraps() {
  DREV::LogicDrev::Instance()->GetDataController()->SetCredits(1000000);
  std::mt19937 rng(30);
  std::uniform_real_distribution<float> angle(0, 6.2831853f), dist(20, 60);
  int dropped = 0;
  for (int tries = 0; dropped < kTraps && tries < 2000; ++tries) {
    const float a = angle(rng), d = dist(rng);
    const DREV::Vector3 p{256 + d * std::cos(a), 0, 256 + d * std::sin(a)};
    const std::string kind = kTrapKinds[size_t(dropped) % std::size(kTrapKinds)];
    const DREV::Vector3 at = DREV::SnapTrapPosition(kind, p);
    DREV::Ground* ground = DREV::Ground::Current();
    const DREV::Vector3 on{at.x, ground ? ground->GetHeight(at.x, at.z) : 0, at.z};
    if (DREV::AttemptTrapDrop(kind, on, DREV::Vector3{std::cos(a), 0, std::sin(a)})) ++dropped;
  }
  return dropped;
}

void ShowZorblins(const std::vector<uint32_t>& ids, bool shown) {
  DREV::CogManager& cm = DREV::CogManager::Instance();
  for (uint32_t id : ids)
    if (DREV::Cog* cog = cm.AccessCog(id))
      if (auto* pos = static_cast<DREV::Positional*>(cog->GetComponent(DREV::COMP_POSITIONAL))) pos->Visible = shown;
}

}  // namespace

int main(int argc, char** argv) {
  const Options opt = ReadOptions(argc, argv);
  setenv("ALSOFT_DRIVERS", "null", 1);
  setenv("DREV_NONINTERACTIVE", "1", 1);
  const std::string config = benchtools::MakeGraphicsSettings("bench_game", kW, kH, {"Methods.xml", "GuiConfig.xml"});
  DREV::MainWindow* window = DREV::MainWindow::Create();
  if (!DREV::GetMainWindowHandle()) {
    std::printf("bench_game skipped: no display (run under xvfb-run)\n");
    DREV::MainWindow::Destroy();
    benchtools::RemoveGraphicsSettings(config);
    return 0;
  }
  DREV::SetAssertHandler([](const std::string&, const std::string&, const std::string&) { return false; });
  // The game's screens: the level brings the hand and the HUD.
  std::ofstream(config + "/Startup.lua") << "GameScreens = true\n";
  // The level stays in play however many fall.
  std::ofstream(config + "/KeepPlaying.lua") << "Waves.level.kills = 1000000\nD.SetMaxKills(1000000)\n";
  plat::SteppedTimeSource time;
  plat::ScopedTimeSource scoped(&time);
  DREV::EngineConfig& ec = DREV::EngineConfig::Instance();
  ec.StartupScript = config + "/Startup.lua";
  ec.ProcessCompFolder = true;
  ec.LogFile = config + "/Bench.log";
  DREV::DrevCreators creators;
  creators.audio = [] { return new DREV::AudioDrev(); };
  creators.physics = [] { return new DREV::PhysicsDrev(); };
  creators.graphics = [] {
    auto* graphics = new DREV::GraphicsDrev();
    graphics->AdoptGui(std::make_unique<DREV::GuiSystem>());
    DREV::CoreEngine* e = DREV::CoreEngine::Instance();
    graphics->SetClocks(&e->GetGameClock(), &e->GetTimer());
    return graphics;
  };
  creators.logic = [] { return new DREV::LogicDrev(); };
  auto* engine = new DREV::CoreEngine(window, std::move(creators));
  engine->SetFixedStep(&time, kStep);
  engine->Start();
  plat::SeedRandom(29);
  auto* graphics = static_cast<DREV::GraphicsDrev*>(engine->GetDrev(DREV::CoreEngine::SLOT_GRAPHICS));
  DREV::LogicDrev* logic = DREV::LogicDrev::Instance();
  auto finish = [&](int code) {
    delete engine;
    DREV::CogManager::Instance().DestroyAll();
    DREV::MainWindow::Destroy();
    benchtools::RemoveGraphicsSettings(config);
    return code;
  };
  if (!graphics || !graphics->GetDevice() || !logic) {
    std::printf("bench_game: the engine did not start with its graphics\n");
    return finish(1);
  }
  plat::GfxDevice& device = *graphics->GetDevice();
  DREV::ScriptSystem::Instance().SetGlobalBool("GameScreens", true);

  // The level load: the script (level cog, terrain, tower, doodads, camera, hand, HUD) and the
  // first frame that draws it.
  const Clock::time_point loadStart = Clock::now();
  logic->LogicCreateLevel(kLevelScript);
  const Clock::time_point scriptDone = Clock::now();
  engine->Turn();
  const Clock::time_point loadEnd = Clock::now();
  if (!DREV::TileMap::Current() || !DREV::CogManager::Instance().FindCogByName("Tower")) {
    std::printf("bench_game: %s did not make its level and tower\n", kLevelScript);
    return finish(1);
  }
  size_t levelBytes = 0;
  const double rawRead = ReadLevelFilesMs(&levelBytes);
  DREV::ScriptSystem::Instance().RunFile(config + "/KeepPlaying.lua");

  const int traps = DropTraps();
  Walkers walkers(29);
  walkers.KeepUp(kZorblins);
  int remade = 0;
  auto turn = [&] {
    remade += walkers.KeepUp(kZorblins);
    engine->Turn();
  };
  for (int i = 0; i < 60; ++i) turn();  // they land, start walking, the traps' particles start
  remade = 0;

  // The reference: one frame as the engine gave it to the device, drawn again.
  plat::DrawCapture capture;
  capture.Start(device);
  turn();
  capture.Stop();
  const unsigned engineTriangles = graphics->Stats.TriangleCount;
  std::vector<uint8_t> enginePicture, replayPicture;
  device.ReadSurface(device.GetBackBuffer(), enginePicture);
  plat::DrawReplay replay(device, capture);
  // The replay must draw what the engine drew: its picture against the captured frame's.
  {
    std::unique_ptr<plat::StateBlock> saved = device.CreateStateBlock();
    plat::ShaderProgram* program = device.GetProgram();
    replay.Frame();
    device.ReadSurface(device.GetBackBuffer(), replayPicture);
    saved->Apply(device);
    device.SetProgram(program);
  }
  double pictureDiff = 0;
  size_t pixelsOff = 0;
  if (enginePicture.size() == replayPicture.size() && !enginePicture.empty()) {
    for (size_t i = 0; i < enginePicture.size(); i += 4) {
      int most = 0;
      for (size_t c = 0; c < 3; ++c) {
        const int d = std::abs(int(enginePicture[i + c]) - int(replayPicture[i + c]));
        pictureDiff += d;
        most = std::max(most, d);
      }
      if (most > 16) ++pixelsOff;
    }
    pictureDiff /= double(enginePicture.size() / 4 * 3);
  }

  std::vector<double> frames, replayed, hidden, drawing;
  for (int done = 0; done < opt.frames; done += kRound) {
    // The engine: whole turns, then its drawing alone (the graphics drev's frame, nothing turning).
    for (int i = 0; i < kRound; ++i) {
      remade += walkers.KeepUp(kZorblins);
      const Clock::time_point a = Clock::now();
      engine->Turn();
      frames.push_back(Ms(Clock::now() - a));
    }
    for (int i = 0; i < kRound; ++i) {
      const Clock::time_point a = Clock::now();
      graphics->Update();
      drawing.push_back(Ms(Clock::now() - a));
    }
    // The replay, with the engine's states put back after it.
    std::unique_ptr<plat::StateBlock> saved = device.CreateStateBlock();
    plat::ShaderProgram* program = device.GetProgram();
    replay.Prime();
    replay.Frame();  // the first after the engine's frames sets every state
    for (int i = 0; i < kRound; ++i) {
      const Clock::time_point a = Clock::now();
      replay.Frame();
      replayed.push_back(Ms(Clock::now() - a));
    }
    saved->Apply(device);
    device.SetProgram(program);
    // The engine with the Zorblins hidden.
    ShowZorblins(walkers.Ids(), false);
    turn();
    for (int i = 0; i < kRound; ++i) {
      remade += walkers.KeepUp(kZorblins);
      const Clock::time_point a = Clock::now();
      engine->Turn();
      hidden.push_back(Ms(Clock::now() - a));
    }
    ShowZorblins(walkers.Ids(), true);
    turn();
  }
  if (!opt.capture.empty()) {
    turn();
    device.SaveSurfaceToFile(opt.capture, plat::ImageFileFormat::Png, device.GetBackBuffer());
  }

  const double median = Percentile(frames, 0.5), p95 = Percentile(frames, 0.95);
  const double refMedian = Percentile(replayed, 0.5), refP95 = Percentile(replayed, 0.95);
  const double drawMedian = Percentile(drawing, 0.5), hiddenMedian = Percentile(hidden, 0.5);
  const int live = logic->GetDataController()->GetLiveZorblins();
  std::printf(
      "bench_game: %dx%d, device %s, %s: %d Zorblins walking at the tower (%d alive now, %d made again "
      "after falling), %d traps, the hand and the HUD; %zu frames each\n",
      kW, kH, device.BackendName(), kLevelScript, kZorblins, live, remade, traps, frames.size());
  std::printf("Frame (whole engine turn): median %.2f ms, 95th percentile %.2f ms\n", median, p95);
  std::printf("Frames a second: %.1f at the median (goal at least 60): %.2fx the goal\n", 1000.0 / median,
              (1000.0 / median) / 60.0);
  std::printf(
      "Reference: the captured frame replayed (%zu draws, %u triangles; the engine's frame counted %u; %d "
      "left out): median %.2f ms, 95th percentile %.2f ms\n",
      capture.Draws().size(), capture.Triangles(), engineTriangles, capture.Skipped(), refMedian, refP95);
  std::printf(
      "The replay's picture against the engine's: %.2f levels a channel on average, %zu of %d pixels off by "
      "more than 16\n",
      pictureDiff, pixelsOff, kW * kH);
  std::printf("Frame against the reference: %.2fx (goal at most 1.5x); the drawing alone (%.2f ms) %.2fx\n",
              median / std::max(1e-9, refMedian), drawMedian, drawMedian / std::max(1e-9, refMedian));
  std::printf("Zorblins: the frame with the %d drawn %.2f ms, with them hidden %.2f ms: they add %.2f ms (%.2fx)\n",
              kZorblins, median, hiddenMedian, median - hiddenMedian, median / std::max(1e-9, hiddenMedian));
  const double loadMs = Ms(loadEnd - loadStart);
  std::printf(
      "Level load: %.1f ms (script %.1f ms, first frame %.1f ms); reference: the level's %zu files (%zu "
      "bytes) read raw %.3f ms: %.0fx\n",
      loadMs, Ms(scriptDone - loadStart), Ms(loadEnd - scriptDone), std::size(kLevelFiles), levelBytes, rawRead,
      loadMs / std::max(1e-9, rawRead));
  return finish(0);
}
