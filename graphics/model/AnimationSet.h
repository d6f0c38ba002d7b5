#pragma once
// The animations of one dmf file, shared by file name through the "Animations" manager.
#include <cstdint>
#include <string>
#include <vector>

#include "DREV/asset/Asset.h"

namespace DREV {

class Animation;

class AnimationSet : public Asset {
 public:
  AnimationSet() = default;
  // Reads the file's animation list; a bad file leaves the set empty.
  bool Load(std::string fileName);
  AnimationSet* AddRef() {
    Asset::AddRef();
    return this;
  }
  // Appends a new empty animation (rate 1) held by the set, and returns it.
  Animation* AddAnimation();
  // Drops every animation.
  void Clear();

  uint32_t AnimationCount = 0;
  std::vector<Animation*> Animations;  // one reference each

 protected:
  // Releases the set's reference of each animation: one still playing elsewhere lives on.
  ~AnimationSet() override;
};

}  // namespace DREV
