/*
 * Ties a listener component to the audio drev's one listener place: attaching or activating claims
 * it, Update passes on only while it is held, and destruction gives it up.
 */
#include "audio/Listener.h"

#include "DREV/stream/Serialization.h"
#include "audio/AudioDrev.h"

namespace DREV {

Listener::~Listener() {
  AudioDrev* drev = AudioDrev::Instance();
  if (IsActive && drev && drev->GetListener() == this) drev->SetListener(nullptr);
}

void Listener::Serialize(Stream& s) {
  Component::Serialize(s);
  SerializeLeaf(s, "IsActive", IsActive);
  SerializeLeaf(s, "UseDopplerShift", UseDopplerShift);
}

void Listener::OnAttach() {
  AudioDrev* drev = AudioDrev::Instance();
  // IsActive turns from request into result here: if the drev refuses, it becomes false.
  if (IsActive) IsActive = drev && drev->SetListener(this);
}

void Listener::Activate() {
  AudioDrev* drev = AudioDrev::Instance();
  IsActive = drev && drev->SetListener(this);
}

void Listener::Update() {
  AudioDrev* drev = AudioDrev::Instance();
  if (IsActive && drev && drev->GetListener() == this) drev->UpdateListener();
}

ListenerFactory& ListenerFactory::Instance() {
  static ListenerFactory factory;
  return factory;
}

}  // namespace DREV
