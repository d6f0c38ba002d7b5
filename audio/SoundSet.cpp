#include "audio/SoundSet.h"

#include "DREV/base/Files.h"
#include "DREV/base/Log.h"
#include "DREV/stream/Serialization.h"
#include "DREV/stream/XMLLoader.h"
#include "DREV/stream/XMLReader.h"
#include "audio/AudioDrev.h"

namespace DREV {

namespace {

// Whether the first element inside the stream root is a sound set; the loader would take any
// other file for a broken one and raise the assertion report.
bool HoldsSoundSet(const std::string& fileName) {
  XMLReader reader;
  if (!reader.Open(fileName)) return false;
  int starts = 0;
  while (reader.ReadNext()) {
    if (reader.Kind() != XMLReader::TOKEN_START_TAG || reader.ElementName() == "?xml") continue;
    if (++starts == 2) return reader.ElementName() == "soundset";
  }
  return false;
}

}  // namespace

SoundSet::~SoundSet() { Clear(); }

void SoundSet::Clear() {
  AudioDrev* drev = AudioDrev::Instance();
  for (auto& [name, def] : mDefinitions) {
    if (!drev) continue;
    drev->ForgetRecordsOf(&def);
    drev->ReleaseSoundDef(def);
  }
  mDefinitions.clear();
}

bool SoundSet::Load(const std::string& fileName) {
  mFileName = fileName;
  if (!Exists(fileName)) {
    Log("Sound set " + fileName + " is missing", LOG_ERROR);
    return false;
  }
  if (!HoldsSoundSet(fileName)) {
    Log("Sound set " + fileName + " holds no sound set", LOG_ERROR);
    return false;
  }
  XMLLoader loader(fileName);
  bool found = false;
  if (loader.IsValid() && loader.StartElement("soundset", nullptr, false, kSoundSetRecordSize, this)) {
    found = true;
    Serialize(loader);
    loader.EndElement("soundset", false);
  }
  loader.Close();
  if (!found) {
    Log("Sound set " + fileName + " holds no sound set", LOG_ERROR);
    return false;
  }
  AudioDrev* drev = AudioDrev::Instance();
  for (auto& [name, def] : mDefinitions) {
    std::string problem = def.Problem();
    if (!problem.empty()) {
      Log("Sound set " + fileName + ": sound " + name + " stays silent: " + problem, LOG_ERROR);
      continue;
    }
    if (drev) drev->LoadSoundDef(def);
  }
  return true;
}

void SoundSet::Serialize(Stream& s) {
  if (!s.StartElement("list", "SoundNames", false, 1, &mDefinitions)) return;
  uint32_t count = 0;
  if (s.IsWriting()) {
    count = uint32_t(mDefinitions.size());
    s.AttributeUInt("size", count);
    s.AttributeText("type", "Sound");
    for (auto& [name, def] : mDefinitions) {
      if (s.StartElement("Sound", nullptr, false, 1, &def)) {
        def.Serialize(s);
        s.EndElement("Sound", false);
      }
    }
  } else {
    s.AttributeUInt("size", count);
    if (ContainerCountFits(s, count)) {
      // One working definition for all entries: a key an entry leaves out keeps the value the
      // entry before it had.
      SoundDef work;
      for (uint32_t i = 0; i < count; ++i) {
        if (!s.StartElement("Sound", nullptr, false, 1, &work)) continue;
        work.Serialize(s);
        s.EndElement("Sound", false);
        mDefinitions.emplace(work.SoundNickname, work);
      }
    }
  }
  s.EndElement("list", false);
}

SoundDef* SoundSet::Find(const std::string& nickname) {
  auto it = mDefinitions.find(nickname);
  return it == mDefinitions.end() ? nullptr : &it->second;
}

SoundDef* SoundSet::Add(const SoundDef& definition, bool* added) {
  auto [it, inserted] = mDefinitions.emplace(definition.SoundNickname, definition);
  if (inserted) { it->second.loadedGeneration = 0; }
  if (added) *added = inserted;
  return &it->second;
}

}  // namespace DREV
