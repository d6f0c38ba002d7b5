#include "audio/SoundPlayer3D.h"

#include "DREV/cog/Archetype.h"
#include "DREV/cog/BoundComponentMethod.h"
#include "DREV/cog/Positional.h"
#include "DREV/stream/Serialization.h"
#include "audio/AudioDrev.h"
#include "audio/SoundSet.h"

namespace DREV {

SoundPlayer3D::~SoundPlayer3D() {
  AudioDrev* drev = AudioDrev::Instance();
  if (!drev) return;
  drev->RemovePlayer(this);
  DropSet();
}

void SoundPlayer3D::DropSet() {
  mRecords.clear();
  if (mSet) mSet->Release();
  mSet = nullptr;
}

void SoundPlayer3D::Serialize(Stream& s) {
  Component::Serialize(s);
  SerializeTextLeaf(s, "file", 1, "SoundSetFile", SoundSetFile);
}

void SoundPlayer3D::OnAttach() {
  AudioDrev* drev = AudioDrev::Instance();
  if (!drev) return;
  drev->AddPlayer(this);
  if (!SoundSetFile.empty() && !mSet) mSet = drev->SoundSets().Get(SoundSetFile);
}

void SoundPlayer3D::PlaySound3D(std::string nickname) {
  AudioDrev* drev = AudioDrev::Instance();
  if (!drev || !mSet) return;
  SoundDef* def = mSet->Find(nickname);
  if (!def) return;
  std::erase_if(mRecords, [](const ChannelRecord& r) { return !r.Loops() && !r.IsPlaying(); });
  ChannelRecord record(def);
  if (def->Is3D) {
    // Started once; the volume comes from where the cog is now.
    if (drev->IsSoundEnabled() && record.Play()) {
      int volume = mPositional ? drev->DistanceVolume(*mPositional) : drev->GetSoundVolume();
      drev->GetSystem()->SetVolumeAbsolute(record.channel, volume);
      drev->GetSystem()->SetPaused(record.channel, false);
    }
  } else {
    record.Play();
  }
  // One-shots are kept too, so that "StopSound" reaches them while they play.
  if (record.Loops() || record.IsPlaying()) mRecords.push_back(record);
}

void SoundPlayer3D::StopSound(std::string nickname) {
  if (!mSet) return;
  AudioDrev* drev = AudioDrev::Instance();
  std::erase_if(mRecords, [&](ChannelRecord& r) {
    if (!r.definition || r.definition->SoundNickname != nickname) return false;
    r.Stop();
    if (drev) drev->StopTimed(r.origin);
    return true;
  });
}

void SoundPlayer3D::Follow(ChannelRecord& r) {
  AudioDrev* drev = AudioDrev::Instance();
  if (!r.IsPlaying()) {
    // A sound of several variations goes on as a timed record on a new channel.
    if (const ChannelRecord* next = drev->FindTimed(r.origin)) {
      r.channel = next->channel;
      r.variation = next->variation;
    }
  }
  if (r.IsPlaying() && mPositional) drev->UpdateChannel3D(r, *mPositional);
}

void SoundPlayer3D::UpdateNamed(std::string nickname) {
  if (!AudioDrev::Instance()) return;
  for (ChannelRecord& r : mRecords) {
    if (r.Loops() && r.definition && r.definition->SoundNickname == nickname) Follow(r);
  }
}

void SoundPlayer3D::UpdateSounds() {
  if (!AudioDrev::Instance()) return;
  for (ChannelRecord& r : mRecords) {
    if (r.Loops()) Follow(r);
  }
}

void SoundPlayer3DFactory::RegisterFunctions(Archetype& archetype) {
  archetype.AddFunction("PlaySound3D", BindComponentMethod(COMP_SOUNDPLAYER3D, &SoundPlayer3D::PlaySound3D));
  archetype.AddFunction("StopSound", BindComponentMethod(COMP_SOUNDPLAYER3D, &SoundPlayer3D::StopSound));
}

SoundPlayer3DFactory& SoundPlayer3DFactory::Instance() {
  static SoundPlayer3DFactory factory;
  return factory;
}

}  // namespace DREV
