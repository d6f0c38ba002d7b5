#pragma once
// A sound-set file: nicknames and their definitions, shared through the audio drev's
// "SoundSets" asset manager. Loading a set loads every playable definition's files.
#include <map>
#include <string>

#include "DREV/asset/Asset.h"
#include "audio/SoundDef.h"

namespace DREV {

class Stream;

// Size of the "soundset" record as it is stored.
constexpr int kSoundSetRecordSize = 24;

class SoundSet : public Asset {
 public:
  SoundSet() = default;
  // Releases the files of every definition and forgets the records that play them.
  ~SoundSet() override;

  // Reads the file, then loads every definition in nickname order; false (reported) when the
  // file is missing or holds no sound set.
  bool Load(const std::string& fileName);
  // The "SoundNames" list; reading keeps the first of two entries of one nickname.
  void Serialize(Stream& stream);
  // The definition of a nickname, or null.
  SoundDef* Find(const std::string& nickname);
  // Adds a definition under its nickname unless one is there; answers the one kept.
  SoundDef* Add(const SoundDef& definition, bool* added = nullptr);
  // Releases every definition's files and empties the set.
  void Clear();
  const std::map<std::string, SoundDef>& Definitions() const { return mDefinitions; }
  std::string GetTypeName() const override { return "SoundSet"; }

 private:
  std::map<std::string, SoundDef> mDefinitions;
  std::string mFileName;
};

}  // namespace DREV
