#pragma once
// The playback state of one animated model: the animations it may play, the one it plays now
// with its time, rate and loop mode, a blend from the current pose to another animation, one key
// cursor per path and the matrices the model draws with. When an animation ends or wraps it
// calls its owner cog's function of the callback name with the animation's name.
#include <cstdint>
#include <string>
#include <vector>

#include "DREV/asset/AssetManager.h"
#include "DREV/math/Matrix4.h"
#include "graphics/model/PoseSource.h"

namespace DREV {

class Animation;
class AnimationSet;
class Cog;
class Skeleton;

class AnimationObj : public PoseSource {
 public:
  AnimationObj() = default;
  ~AnimationObj() override;
  AnimationObj(const AnimationObj&) = delete;
  AnimationObj& operator=(const AnimationObj&) = delete;

  // Takes the set of a dmf file from the graphics drev's "Animations" manager (loading it on
  // first use) and adds its animations. A bad file gives an empty set, as the loader reports;
  // false only when there is no graphics drev.
  bool Load(const std::string& fileName);
  // The same from a given manager.
  bool Load(AssetManager<AnimationSet>& sets, const std::string& fileName);
  // Load of every FileAnimations entry in order.
  void LoadFileAnimations();
  // Drops every animation and set, the cursors and the matrices.
  void Clear();

  // Plays the animation from its start; the object holds a reference while it plays.
  void PlayAnimation(Animation* animation, bool loop);
  // Plays the last animation of that name unless it already plays in that loop mode; an
  // unknown name changes nothing.
  void SetAnimation(const std::string& name, bool loop);
  // Plays Animations[index]; nothing for an index past the count.
  void SetAnimationByIndex(uint32_t index, bool loop);
  // Plays the next animation of the list, looping, wrapping to the first.
  void CycleAnimation();
  // Blends from the current pose to the target's first keys, for as long as the given path
  // takes to turn between their forward directions at angularSpeed radians a second; then
  // plays the target. With nothing playing, or nothing to turn, the target plays at once.
  void BlendTo(Animation* target, uint32_t path, float angularSpeed, bool loop);
  // Moves the time by dt x AnimationRate, or the blend by dt; ends, wraps and reports.
  void Advance(float dt);
  // Back to the start of the playing animation.
  void Rewind();

  // "Blending" during a blend, else the playing animation's name; empty when nothing plays.
  std::string GetCurrentAnimationName() const;
  // The first animation of that name, or null.
  Animation* FindAnimation(const std::string& name) const;
  // Length of the first animation of that name; 0 when there is none.
  float GetAnimationLength(const std::string& name) const;

  // The pose of a path now; the identity pose for a path the playing animations lack.
  void SamplePath(uint32_t path, Quat& rotation, Vector3& position, Vector3& scale) override;
  // That pose as rotation, scale and translation.
  Matrix4 SamplePathMatrixScaled(uint32_t path);
  // Poses the skeleton's parts under world into Matrices when something plays and the graphics
  // drev processes animations; otherwise the matrices keep their values.
  void PoseRigid(const Matrix4& world, const Skeleton& skeleton);

  // The cog whose function the callback calls; kept by ID, so a dead cog is never reached.
  void SetOwner(Cog* owner);
  // The owner while it lives, else null.
  Cog* GetOwner() const;
  // Name of the owner's function called when an animation ends or wraps; empty for none.
  void SetCallbackName(const std::string& name) { mCallbackName = name; }
  const std::string& GetCallbackName() const { return mCallbackName; }

  bool IsBlending() const { return mBlending; }
  float GetBlendDuration() const { return mBlendDuration; }
  float GetBlendTime() const { return mBlendTime; }
  uint32_t GetAnimationCount() const { return mAnimationCount; }
  // Entry 0 plays; while blending it is the start pose and entry 1 the target.
  const std::vector<Animation*>& GetPlaying() const { return mPlaying; }
  const std::vector<AnimationSet*>& GetSets() const { return mSets; }

  float AnimationRate = 1.0f;  // negative plays backwards
  bool AnimationActive = true;
  float CurTime = 0;
  bool LoopAnimation = false;
  uint32_t CurAnimation = 0;          // index of CycleAnimation
  std::vector<uint32_t> CurrentKeys;  // one key cursor per path, sized by the model
  std::vector<Matrix4> Matrices;      // one per part or bone, sized by the model
  std::vector<std::string> FileAnimations;
  std::vector<Animation*> Animations;  // of every loaded set in load order; the sets hold them

 private:
  void ReleasePlaying();
  void FireCallback();

  std::string mCallbackName;
  bool mBlending = false;
  float mBlendDuration = 0;
  float mBlendTime = 0;
  uint32_t mAnimationCount = 0;
  uint32_t mOwnerID = 0;
  uintptr_t mOwnerAddress = 0;       // tells a new cog under a reused ID from the owner
  std::vector<Animation*> mPlaying;  // one reference each
  std::vector<AnimationSet*> mSets;  // one reference each
};

}  // namespace DREV
