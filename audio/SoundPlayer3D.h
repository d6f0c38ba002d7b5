#pragma once
// The component that plays its cog's sound set at the cog: "PlaySound3D" with a nickname starts
// that sound with a volume from the cog's distance to the listener; looping sounds follow the
// cog every turn; "StopSound" stops the sounds of a nickname this component started.
#include <string>
#include <vector>

#include "DREV/cog/CompID.h"
#include "DREV/cog/Component.h"
#include "DREV/cog/ComponentFactory.h"
#include "audio/ChannelRecord.h"

namespace DREV {

class SoundSet;

class SoundPlayer3D : public Component {
 public:
  SoundPlayer3D() = default;
  // Leaves the drev's list and releases the set.
  ~SoundPlayer3D() override;
  SoundPlayer3D(const SoundPlayer3D&) = delete;
  SoundPlayer3D& operator=(const SoundPlayer3D&) = delete;

  void Serialize(Stream& stream) override;
  // Joins the drev's list and takes the set.
  void OnAttach() override;
  std::string GetTypeName() const override { return "SoundPlayer3D"; }
  int GetCompID() const override { return COMP_SOUNDPLAYER3D; }

  void PlaySound3D(std::string nickname);
  void StopSound(std::string nickname);
  // Runs the per-turn 3-D update of the playing looping records of one nickname.
  void UpdateNamed(std::string nickname);
  // The drev's per-turn update: every playing looping record follows the cog.
  void UpdateSounds();
  // Gives up the set (the drev is releasing every set).
  void DropSet();

  SoundSet* GetSet() const { return mSet; }
  const std::vector<ChannelRecord>& Records() const { return mRecords; }

  std::string SoundSetFile;

 private:
  void Follow(ChannelRecord& record);

  SoundSet* mSet = nullptr;
  std::vector<ChannelRecord> mRecords;  // looping sounds, and one-shots until they end
};

class SoundPlayer3DFactory : public TypedComponentFactory<SoundPlayer3D> {
 public:
  void RegisterFunctions(Archetype& archetype) override;
  static SoundPlayer3DFactory& Instance();
};

}  // namespace DREV
