#include "graphics/model/AnimationObj.h"

#include <algorithm>
#include <cmath>

#include "DREV/base/Assert.h"
#include "DREV/call/ArgumentBuffer.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogManager.h"
#include "DREV/console/Console.h"
#include "graphics/model/Animation.h"
#include "graphics/model/AnimationSet.h"
#include "graphics/model/DMLoader.h"
#include "graphics/model/Skeleton.h"
#include "graphics/render/RenderContext.h"

namespace DREV {

namespace {

// Where the assertion report places an animation with more paths than the model has parts.
constexpr int kTooManyPathsLine = 362;

const char* const kBlendingName = "Blending";

void IdentityPose(Quat& rotation, Vector3& position, Vector3& scale) {
  const AnimationKey none;
  rotation = none.Rotation;
  position = none.Position;
  scale = none.Scale;
}

// The angle between the forward axis turned by a and by b. Rotations read from files need not be
// of unit length, so the directions are measured, and a zero one turns by nothing.
float ForwardAngle(const Quat& a, const Quat& b) {
  const Vector3 da = Quat::GetDirection(a);
  const Vector3 db = Quat::GetDirection(b);
  const float lengths = da.Length() * db.Length();
  if (!(lengths > 0)) return 0;
  return std::acos(std::clamp(Dot(da, db) / lengths, -1.0f, 1.0f));
}

}  // namespace

AnimationObj::~AnimationObj() {
  ReleasePlaying();
  for (AnimationSet* set : mSets) set->Release();
}

bool AnimationObj::Load(const std::string& fileName) {
  RenderContext* g = RenderContext::Current();
  if (!g) {
    Console::Instance().Log("Animation file " + fileName + " not loaded: no graphics drev", LOG_ERROR);
    return false;
  }
  return Load(g->GetAnimations(), fileName);
}

bool AnimationObj::Load(AssetManager<AnimationSet>& sets, const std::string& fileName) {
  AnimationSet* set = sets.Get(fileName, DMLoader::CreateAnimationSet);
  if (!set) return false;
  for (Animation* animation : set->Animations) {
    // Paths past the cursors are still sampled safely, so the animation is kept.
    if (animation->PathCount > CurrentKeys.size() &&
        ReportAssert("Set->Animations[x]->NumPaths <= CurrentKeys.size()", "AnimationObj.cpp", kTooManyPathsLine,
                     "Animation File does not have enough Paths, File: " + fileName)) {
      DebugBreak();
    }
    Animations.push_back(animation);
    ++mAnimationCount;
  }
  mSets.push_back(set);
  return true;
}

void AnimationObj::LoadFileAnimations() {
  for (const std::string& file : FileAnimations) Load(file);
}

void AnimationObj::Clear() {
  ReleasePlaying();
  for (AnimationSet* set : mSets) set->Release();
  mSets.clear();
  Animations.clear();
  mAnimationCount = 0;
  CurrentKeys.clear();
  Matrices.clear();
  CurAnimation = 0;
  // Nothing is left to blend between.
  mBlending = false;
}

void AnimationObj::ReleasePlaying() {
  for (Animation* animation : mPlaying) animation->Release();
  mPlaying.clear();
}

void AnimationObj::PlayAnimation(Animation* animation, bool loop) {
  if (!animation) return;
  // Taken before the others are dropped: the animation may be one of them.
  animation->AddRef();
  ReleasePlaying();
  mBlending = false;
  mPlaying.push_back(animation);
  LoopAnimation = loop;
  AnimationActive = true;
  CurTime = 0;
  std::fill(CurrentKeys.begin(), CurrentKeys.end(), 0u);
}

void AnimationObj::SetAnimation(const std::string& name, bool loop) {
  if (!mPlaying.empty() && mPlaying[0]->Name == name && LoopAnimation == loop) return;
  // Of duplicate names the last one plays; each restart before it would be undone at once.
  Animation* last = nullptr;
  for (Animation* animation : Animations) {
    if (animation->Name == name) last = animation;
  }
  if (last) PlayAnimation(last, loop);
}

void AnimationObj::SetAnimationByIndex(uint32_t index, bool loop) {
  if (index < Animations.size()) PlayAnimation(Animations[index], loop);
}

void AnimationObj::CycleAnimation() {
  if (Animations.empty()) return;
  // A cycle index read from a file may lie anywhere; past the end it wraps too.
  CurAnimation = CurAnimation >= Animations.size() - 1 ? 0 : CurAnimation + 1;
  PlayAnimation(Animations[CurAnimation], true);
}

void AnimationObj::BlendTo(Animation* target, uint32_t path, float angularSpeed, bool loop) {
  if (!target) return;
  if (mPlaying.empty()) {
    // No pose to start from: the target plays as the end of a blend would leave it.
    PlayAnimation(target, loop);
    return;
  }
  target->AddRef();
  Animation* snapshot = Animation::Snapshot(*mPlaying[0], *this);
  Quat from, to;
  Vector3 position, scale;
  snapshot->GetKey(path, 0, from, position, scale);
  target->GetKey(path, 0, to, position, scale);
  const float duration = std::fabs(ForwardAngle(from, to) / angularSpeed);
  if (!(duration > 0) || !std::isfinite(duration)) {
    // Nothing to turn, or no speed to turn at: the blend is over as it begins.
    snapshot->Release();
    PlayAnimation(target, loop);
    target->Release();
    return;
  }
  ReleasePlaying();
  mPlaying = {snapshot, target};
  LoopAnimation = loop;
  mBlendTime = 0;
  mBlending = true;
  AnimationActive = true;
  mBlendDuration = duration;
}

void AnimationObj::Advance(float dt) {
  if (!AnimationActive || mPlaying.empty()) return;
  if (mBlending) {
    mBlendTime += dt;
    if (mBlendTime >= mBlendDuration) {
      CurTime = 0;
      mBlending = false;
      PlayAnimation(mPlaying.back(), LoopAnimation);
    }
    return;
  }
  CurTime = CurTime + dt * AnimationRate;
  const float length = mPlaying[0]->Length;
  if (CurTime > length) {
    if (LoopAnimation) {
      CurTime = 0;
    } else {
      AnimationActive = false;
    }
    FireCallback();
  } else if (CurTime < 0) {
    CurTime = length;
    if (!LoopAnimation) AnimationActive = false;
    FireCallback();
  }
}

void AnimationObj::FireCallback() {
  if (mCallbackName.empty() || mPlaying.empty()) return;
  Cog* owner = GetOwner();
  if (!owner) return;
  // Copies: the called function may change the callback or the animation.
  const std::string function = mCallbackName;
  ArgumentCursor args = ArgumentBuffer::AcquireWith(mPlaying[0]->Name);
  owner->CallFunction(function, args);
  args.Release();
}

void AnimationObj::Rewind() {
  CurTime = 0;
  std::fill(CurrentKeys.begin(), CurrentKeys.end(), 0u);
}

std::string AnimationObj::GetCurrentAnimationName() const {
  if (mBlending) return kBlendingName;
  if (mPlaying.empty()) return {};
  return mPlaying[0]->Name;
}

Animation* AnimationObj::FindAnimation(const std::string& name) const {
  for (Animation* animation : Animations) {
    if (animation->Name == name) return animation;
  }
  return nullptr;
}

float AnimationObj::GetAnimationLength(const std::string& name) const {
  const Animation* animation = FindAnimation(name);
  return animation ? animation->Length : 0;
}

void AnimationObj::SamplePath(uint32_t path, Quat& rotation, Vector3& position, Vector3& scale) {
  if (mPlaying.empty()) return IdentityPose(rotation, position, scale);
  if (mBlending && mPlaying.size() > 1) {
    Quat r0, r1;
    Vector3 p0, p1, s0, s1;
    mPlaying[0]->GetKey(path, 0, r0, p0, s0);
    mPlaying[1]->GetKey(path, 0, r1, p1, s1);
    const float u = std::clamp(mBlendTime / mBlendDuration, 0.0f, 1.0f);
    rotation = Quat::Slerp(r0, r1, u);
    position = p0 * (1 - u) + p1 * u;
    scale = s0 * (1 - u) + s1 * u;
    return;
  }
  if (path < CurrentKeys.size()) {
    mPlaying[0]->SampleKeys(path, CurTime, CurrentKeys[path], rotation, position, scale);
    return;
  }
  // A path without a cursor of its own is searched from its first key.
  uint32_t cursor = 0;
  mPlaying[0]->SampleKeys(path, CurTime, cursor, rotation, position, scale);
}

Matrix4 AnimationObj::SamplePathMatrixScaled(uint32_t path) {
  Quat rotation;
  Vector3 position, scale;
  SamplePath(path, rotation, position, scale);
  return Matrix4::FromRotationScale3Translation(rotation, scale, position);
}

void AnimationObj::PoseRigid(const Matrix4& world, const Skeleton& skeleton) {
  if (mPlaying.empty()) return;
  const RenderContext* g = RenderContext::Current();
  if (g && !g->Toggles.ProcessAnimations) return;
  Skeleton::PoseRigidRoots(skeleton.Roots, world, Matrices, *this);
}

void AnimationObj::SetOwner(Cog* owner) {
  mOwnerID = owner ? owner->GetID() : 0;
  mOwnerAddress = reinterpret_cast<uintptr_t>(owner);
}

Cog* AnimationObj::GetOwner() const {
  if (!mOwnerAddress) return nullptr;
  Cog* cog = CogManager::Instance().AccessCog(mOwnerID);
  return cog && reinterpret_cast<uintptr_t>(cog) == mOwnerAddress ? cog : nullptr;
}

}  // namespace DREV
