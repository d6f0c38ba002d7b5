// Per-turn cost of the audio drev's update with 200 sound-player cogs, 31 of them playing a
// looping positioned sound (every channel but the music channel), against the bare OpenAL
// calls that set the same number of sources' positions and gains. Runs on OpenAL Soft's null
// output in a temporary folder. Goal: at most 2x the bare calls.
#include <stdlib.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "DREV/base/GameClock.h"
#include "DREV/call/ArgumentBuffer.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogComposer.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "RatioReporter.h"
#include "audio/AudioDrev.h"
#include "audio/SoundPlayer3D.h"
#include "platform/sound/RawSources.h"
#include "platform/sound/SoundFile.h"

namespace {

constexpr int kCogs = 200;
constexpr int kPlaying = 31;

struct Scene {
  std::unique_ptr<DREV::AudioDrev> drev;
  DREV::GameClock clock;
  std::vector<DREV::Cog*> cogs;
  std::unique_ptr<plat::RawSources> raw;
};
Scene* gScene = nullptr;

void Write(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path) << text;
}

bool MakeScene(Scene& s) {
  std::vector<float> hum(22050);
  for (size_t i = 0; i < hum.size(); ++i) hum[i] = float(0.3 * std::sin(i * 0.05));
  std::filesystem::create_directories("Sounds");
  if (!plat::WriteSoundFile("Sounds/Hum.wav", plat::SoundFileKind::WAV16, 1, 22050, hum)) return false;
  Write("Config/AudioConfig.xml",
        "<?xml version=\"1.0\"?>\n<Stream version=\"2.0\"><serializable><int name=\"OutputType\">2</int>"
        "<int name=\"DriverNum\">0</int><int name=\"MixerType\">0</int><int name=\"SoundVolume\">200</int>"
        "<int name=\"MusicVolume\">128</int><real name=\"UnitDistance\">1</real><real name=\"RollOff\">1</real>"
        "<real name=\"MinVolumeDist\">10</real><vector name=\"AudioScale\"><real name=\"x\">1</real>"
        "<real name=\"y\">1</real><real name=\"z\">1</real></vector><real name=\"MaxAudioDist\">400</real>"
        "<real name=\"MaxAudioDropoffDist\">200</real><bool name=\"musicPaused\">true</bool></serializable></Stream>");
  Write(
      "Sets/Bench.xml",
      "<?xml version=\"1.0\"?>\n<Stream version=\"2.0\"><soundset><list name=\"SoundNames\" size=\"1\" type=\"Sound\">"
      "<Sound><string name=\"SoundNickname\">Hum</string><string name=\"SoundFilename\">Sounds/Hum.wav</string>"
      "<int name=\"numVariations\">1</int><int name=\"DefaultPriority\">100</int><int name=\"DefaultChannel\">-1</int>"
      "<bool name=\"Is3D\">true</bool><bool name=\"IsStream\">false</bool><bool name=\"IsLooping\">true</bool>"
      "<real name=\"LoopDuration\">-1</real><real "
      "name=\"MinSoundDistance\">-1</real></Sound></list></soundset></Stream>");
  s.drev = std::make_unique<DREV::AudioDrev>();
  s.drev->RegisterTypes();
  s.drev->SetGameClock(&s.clock);
  s.drev->Init();
  if (!s.drev->IsSoundEnabled()) {
    std::fprintf(stderr, "bench_audio: no sound device\n");
    return false;
  }
  DREV::CogManager& cogs = DREV::CogManager::Instance();
  cogs.RegisterFactory(DREV::COMP_POSITIONAL, &DREV::PositionalFactory::Instance());
  auto* c = new DREV::CogComposer;
  c->SetName("Speaker");
  c->AddComponent(DREV::COMP_POSITIONAL, cogs.FindFactory(DREV::COMP_POSITIONAL));
  c->AddComponent(DREV::COMP_SOUNDPLAYER3D, cogs.FindFactory(DREV::COMP_SOUNDPLAYER3D));
  cogs.RegisterArchetype("Speaker", c);
  for (int i = 0; i < kCogs; ++i) {
    DREV::Cog* cog = cogs.Allocate("Speaker");
    if (!cog) return false;
    static_cast<DREV::SoundPlayer3D*>(cog->GetComponent(DREV::COMP_SOUNDPLAYER3D))->SoundSetFile = "Sets/Bench.xml";
    static_cast<DREV::Positional*>(cog->GetComponent(DREV::COMP_POSITIONAL))->Position = {float(i % 20) * 15, 0,
                                                                                          float(i / 20) * 15};
    cog->Init();
    s.cogs.push_back(cog);
  }
  for (int i = 0; i < kPlaying; ++i) {
    DREV::ArgumentCursor args = DREV::ArgumentBuffer::AcquireWith(std::string("Hum"));
    s.cogs[size_t(i)]->CallFunction("PlaySound3D", args);
    args.Release();
  }
  s.raw = std::make_unique<plat::RawSources>(kPlaying);
  if (s.raw->Count() != kPlaying) std::fprintf(stderr, "bench_audio: %d bare sources\n", s.raw->Count());
  return s.raw->Count() == kPlaying;
}

void AudioTurn(benchmark::State& state) {
  for (auto _ : state) {
    gScene->clock.Update();
    gScene->drev->Update();
  }
}

void BareSourceCalls(benchmark::State& state) {
  float t = 0;
  for (auto _ : state) {
    t += 0.01f;
    for (int i = 0; i < kPlaying; ++i) gScene->raw->Set(i, plat::SoundVector{float(i) + t, 0, 5}, 0.5f);
  }
}

}  // namespace

BENCHMARK(AudioTurn);
BENCHMARK(BareSourceCalls);

int main(int argc, char** argv) {
  setenv("ALSOFT_DRIVERS", "null", 0);
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("drev-bench-audio-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  int code = 0;
  {
    Scene scene;
    if (!MakeScene(scene)) {
      std::fprintf(stderr, "bench_audio: the sound scene could not be made\n");
      code = 1;
    } else {
      gScene = &scene;
      benchmark::Initialize(&argc, argv);
      benchtools::RatioReporter reporter;
      benchmark::RunSpecifiedBenchmarks(&reporter);
      auto turn = reporter.ns.find("AudioTurn");
      auto bare = reporter.ns.find("BareSourceCalls");
      if (turn != reporter.ns.end() && bare != reporter.ns.end() && bare->second > 0) {
        std::printf("\nReference: bare OpenAL position and gain calls on %d sources %.0f ns a turn\n", kPlaying,
                    bare->second);
        std::printf("Audio turn with %d sound players, %d playing %.0f ns: %.1fx the bare calls (goal at most 2x)\n",
                    kCogs, kPlaying, turn->second, turn->second / bare->second);
      }
      benchmark::Shutdown();
      gScene = nullptr;
    }
    DREV::CogManager::Instance().DestroyAll();
    scene.raw.reset();
    scene.drev.reset();
  }
  std::filesystem::current_path(std::filesystem::temp_directory_path());
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return code;
}
