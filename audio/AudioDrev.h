#pragma once
// The sound module: sound sets, 3-D sound players and the listener, music.
#include "DREV/engine/Drev.h"

namespace DREV {

class AudioDrev : public Drev {
 public:
  AudioDrev();
  ~AudioDrev() override;
  // The one instance, or null before the engine creates it and after it deletes it.
  static AudioDrev* Instance();

  void Init() override;
  void Shutdown() override;
  void RegisterTypes() override;
  void Update() override;
  void Reset() override;
  std::string GetDescription() override;
  std::string GetName() override;
};

}  // namespace DREV
