#pragma once
// The component whose cog's position and orientation are the listener's. The first active one
// to attach becomes the audio drev's listener and stays so until it is destroyed.
#include <string>

#include "DREV/cog/CompID.h"
#include "DREV/cog/Component.h"
#include "DREV/cog/ComponentFactory.h"

namespace DREV {

class Listener : public Component {
 public:
  Listener() = default;
  // Leaves the drev without a listener when it is the one.
  ~Listener() override;
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  void Serialize(Stream& stream) override;
  // Becomes the listener when the data asks for it and there is none.
  void OnAttach() override;
  std::string GetTypeName() const override { return "Listener"; }
  int GetCompID() const override { return COMP_LISTENER; }

  void Activate();
  void Update();

  // When false, the listener's velocity and those of looping positioned sounds are sent as 0.
  bool UseDopplerShift = false;
  // Asked for in the data; true while this is the drev's listener.
  bool IsActive = false;
};

class ListenerFactory : public TypedComponentFactory<Listener> {
 public:
  static ListenerFactory& Instance();
};

}  // namespace DREV
