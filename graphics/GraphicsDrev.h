#pragma once
// The graphics module: the device, the frame and the scene.
#include "DREV/Drev.h"

namespace DREV {

class GraphicsDrev : public Drev {
 public:
  GraphicsDrev();
  ~GraphicsDrev() override;
  // The one instance, or null before the engine creates it and after it deletes it.
  static GraphicsDrev* Instance();

  void Init() override;
  void Shutdown() override;
  void RegisterTypes() override;
  void Update() override;
  void Reset() override;
  std::string GetDescription() override;
  std::string GetName() override;
};

}  // namespace DREV
