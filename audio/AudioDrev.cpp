#include "audio/AudioDrev.h"

namespace DREV {

namespace {
AudioDrev* gInstance = nullptr;
}

AudioDrev::AudioDrev() { gInstance = this; }

AudioDrev::~AudioDrev() {
  if (gInstance == this) gInstance = nullptr;
}

AudioDrev* AudioDrev::Instance() { return gInstance; }

void AudioDrev::Init() {}
void AudioDrev::Shutdown() {}
void AudioDrev::RegisterTypes() {}
void AudioDrev::Update() {}
void AudioDrev::Reset() {}
std::string AudioDrev::GetDescription() { return "AudioDrev"; }
std::string AudioDrev::GetName() { return "AudioDrev"; }

}  // namespace DREV
