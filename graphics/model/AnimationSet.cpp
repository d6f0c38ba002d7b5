/*
 * Fills a set through DMLoader and holds one reference to each animation from AddAnimation until
 * Clear or destruction.
 */
#include "graphics/model/AnimationSet.h"

#include "graphics/model/Animation.h"
#include "graphics/model/DMLoader.h"

namespace DREV {

AnimationSet::~AnimationSet() { Clear(); }

bool AnimationSet::Load(std::string fileName) {
  // LoadAnimation wants a pointer it could replace; since this one is not null, it fills this set.
  AnimationSet* self = this;
  return DMLoader::LoadAnimation(self, fileName);
}

Animation* AnimationSet::AddAnimation() {
  Animation* a = new Animation();
  Animations.push_back(a);
  AnimationCount = uint32_t(Animations.size());
  return a;
}

void AnimationSet::Clear() {
  for (Animation* a : Animations) a->Release();
  Animations.clear();
  AnimationCount = 0;
}

}  // namespace DREV
