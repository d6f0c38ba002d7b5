// Feeds arbitrary bytes to the audio module on the recording sound system (no device): as
// "AudioConfig.xml" read again by the running drev, then sounds played and turns run; as a sound
// set that a cog's 3-D player loads, playing every nickname it holds; or as a sound file, decoded
// whole and piece by piece, and played. The first byte picks the form; the seeds are the shipped
// settings and sets and a tiny WAV, OGG and FLAC file made by the engine's own writer.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DREV/base/Assert.h"
#include "DREV/base/GameClock.h"
#include "DREV/call/ArgumentBuffer.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogComposer.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "FuzzSeeds.h"
#include "audio/AudioDrev.h"
#include "audio/Listener.h"
#include "audio/SoundPlayer3D.h"
#include "platform/sound/RecordingSoundSystem.h"
#include "platform/sound/SoundFile.h"
#include "platform/sys/Clock.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

const char kSetFile[] = "Sounds/Sets/Fuzz.xml";
const char kSoundFile[] = "Sounds/Fuzz.wav";

std::string Tone(plat::SoundFileKind kind, int channels) {
  std::vector<float> s(size_t(64 * channels));
  for (size_t i = 0; i < s.size(); ++i) s[i] = float(int(i % 16) - 8) / 16.0f;
  const std::string path = "tone.tmp";
  if (!plat::WriteSoundFile(path, kind, channels, 8000, s)) return std::string();
  std::string bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    std::fclose(f);
  }
  std::remove(path.c_str());
  return bytes;
}

struct World {
  plat::SteppedTimeSource time;
  plat::ScopedTimeSource source{&time};
  DREV::GameClock clock;
  std::unique_ptr<DREV::AudioDrev> drev;

  World() {
    drev = std::make_unique<DREV::AudioDrev>();
    drev->RegisterTypes();
    drev->SetGameClock(&clock);
    drev->SetSystemMaker([] { return std::make_unique<plat::RecordingSoundSystem>(); });
    drev->Init();
    DREV::CogManager& m = DREV::CogManager::Instance();
    m.RegisterFactory(DREV::COMP_POSITIONAL, &DREV::PositionalFactory::Instance());
    auto* c = new DREV::CogComposer;
    c->SetName("Speaker");
    for (uint32_t id : {uint32_t(DREV::COMP_POSITIONAL), uint32_t(DREV::COMP_SOUNDPLAYER3D)})
      c->AddComponent(id, m.FindFactory(id));
    m.RegisterArchetype("Speaker", c);
    auto* l = new DREV::CogComposer;
    l->SetName("Ears");
    for (uint32_t id : {uint32_t(DREV::COMP_POSITIONAL), uint32_t(DREV::COMP_LISTENER)})
      l->AddComponent(id, m.FindFactory(id));
    m.RegisterArchetype("Ears", l);
  }
  void Turns(int n) {
    for (int i = 0; i < n; ++i) {
      time.StepSeconds(0.25);
      clock.Update();
      drev->Update();
    }
  }
};

World& TheWorld() {
  static World* world = new World;
  return *world;
}

void PlaySet() {
  World& w = TheWorld();
  DREV::CogManager& m = DREV::CogManager::Instance();
  m.CreateAt("Ears", DREV::Vector3{0, 0, 0});
  DREV::Cog* cog = m.CreateAt("Speaker", DREV::Vector3{30, 0, 40});
  auto* player = cog ? static_cast<DREV::SoundPlayer3D*>(cog->GetComponent(DREV::COMP_SOUNDPLAYER3D)) : nullptr;
  if (player) {
    player->SoundSetFile = kSetFile;
    player->OnAttach();
    if (DREV::SoundSet* set = player->GetSet()) {
      std::vector<std::string> names;
      for (const auto& [name, def] : set->Definitions()) names.push_back(name);
      for (const std::string& name : names) player->PlaySound3D(name);
      w.Turns(3);
      for (const std::string& name : names) player->StopSound(name);
    }
  }
  w.Turns(1);
  m.DestroyAll();
  w.drev->SoundSets().FreeUnused();
  Check(w.drev->SoundSets().Find(kSetFile) == nullptr);
  w.drev->FreeAllSounds();
}

void PlayFile() {
  World& w = TheWorld();
  for (bool mono : {false, true}) {
    plat::PcmData pcm;
    int error = 0;
    if (plat::DecodeSoundFile(kSoundFile, mono, &pcm, &error)) {
      Check(pcm.channels > 0 && pcm.samples.size() % size_t(pcm.channels) == 0);
      if (mono) Check(pcm.channels == 1);
    }
  }
  plat::SoundFileReader reader;
  int error = 0;
  if (reader.Open(kSoundFile, &error)) {
    std::vector<int16_t> piece(size_t(64) * size_t(reader.Channels() > 0 ? reader.Channels() : 1));
    for (int i = 0; i < 64 && reader.Read(piece.data(), 64) > 0; ++i) {}
    reader.Seek(reader.Frames() / 2);
    reader.Read(piece.data(), 64);
  }
  w.drev->SimpleLoadSoundVar("Fuzz", kSoundFile, 1);
  w.drev->SimplePlaySound("Fuzz");
  w.Turns(2);
  w.drev->SimpleStopSound("Fuzz");
  w.drev->Reset();
}

}  // namespace

// libsndfile 1.2.0 loses its Vorbis decoder's info block on some short OGG files, the seed among
// them; everything of the engine's own stays checked.
extern "C" const char* __lsan_default_suppressions() { return "leak:vorbis_info_init\n"; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  if (!fuzzseeds::WorkInPrivateFolder()) __builtin_trap();
  DREV::SetAssertHandler([](const std::string&, const std::string&, const std::string&) { return false; });
  DREV::ArgumentBuffer::Allocate(DREV::kInitialArgumentBlocks);
  // The files the shipped sets name, so their sounds load.
  const std::string tone = Tone(plat::SoundFileKind::WAV16, 1);
  for (const char* name : {"Blip", "Click", "Dust", "Zorblin/Attack", "Zorblin/Hit1", "Zorblin/Hit2", "Zorblin/Hit3",
                           "Zorblin/Parachute", "Zorblin/Throw"})
    fuzzseeds::WriteFile(std::string("Sounds/") + name + ".wav", tone);
  fuzzseeds::WriteFile("Config/AudioConfig.xml", fuzzseeds::DataFile("Config/AudioConfig.xml"));
  TheWorld();

  fuzzseeds::SeedFolder& seeds = fuzzseeds::Folder();
  seeds.Add("config", '\0' + fuzzseeds::DataFile("Config/AudioConfig.xml"));
  seeds.Add("set-ui", '\1' + fuzzseeds::DataFile("Sounds/Sets/UI.xml"));
  seeds.Add("set-zorblin", '\1' + fuzzseeds::DataFile("Sounds/Sets/Zorblin.xml"));
  seeds.Add("wav", '\2' + tone);
  seeds.Add("wav-stereo", '\2' + Tone(plat::SoundFileKind::WAV16, 2));
  seeds.Add("ogg", '\2' + Tone(plat::SoundFileKind::OGG, 1));
  seeds.Add("flac", '\2' + Tone(plat::SoundFileKind::FLAC, 1));
  seeds.Use(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 3) {
    case 0: {
      World& w = TheWorld();
      fuzzseeds::WriteFile("Config/AudioConfig.xml", bytes);
      fuzzseeds::WriteFile(kSetFile, fuzzseeds::DataFile("Sounds/Sets/Zorblin.xml"));
      w.drev->ReloadSoundSettings();
      w.drev->SimpleLoadSoundVar("Blip", "Sounds/Blip.wav", 1);
      w.drev->SimplePlaySoundDur("Blip", 0.5f);
      PlaySet();
      w.Turns(3);
      w.drev->Reset();
      break;
    }
    case 1:
      fuzzseeds::WriteFile(kSetFile, bytes);
      PlaySet();
      break;
    case 2:
      fuzzseeds::WriteFile(kSoundFile, bytes);
      PlayFile();
      break;
  }
  // The recording system writes a line a call; only this input's are of interest.
  if (auto* sound = dynamic_cast<plat::RecordingSoundSystem*>(TheWorld().drev->GetSystem())) sound->calls.clear();
  return 0;
}
