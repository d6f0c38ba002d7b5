// The animation object: time, ends and wraps with their callback to the owner cog, selecting by
// name, index and cycle, blends and their length, sampling paths beyond what the animations and
// cursors hold, rigid posing, loading sets with the path check, and an owner that died.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "../support/AnimationKeys.h"
#include "../support/ModelFixture.h"
#include "DREV/CogTestSupport.h"
#include "DREV/call/ArgumentBuffer.h"
#include "DREV/cog/BoundCogFunction.h"
#include "graphics/model/Animation.h"
#include "graphics/model/AnimationObj.h"
#include "graphics/model/AnimationSet.h"
#include "graphics/model/Skeleton.h"

namespace {

using DREV::Animation;
using DREV::AnimationKey;
using DREV::AnimationObj;
using DREV::Matrix4;
using DREV::Quat;
using DREV::Vector3;

constexpr float kPi = std::numbers::pi_v<float>;

using drevtest::Key;

// The parts stand in the order w, x, y, z, and a quaternion takes half the angle: a quarter turn,
// kPi / 2, gives w and y both cos(kPi / 4), about 0.707.
Quat TurnY(float angle) { return {std::cos(angle / 2), 0, std::sin(angle / 2), 0}; }

// Animations made by hand and put into an object's list, as loaded sets would; the test holds
// their references, as a set does.
struct Library {
  // Holds the one count each animation is created with. The object's Animations list takes the
  // bare pointer without a count, so a count of 1 in these tests means that nothing but the
  // library holds the animation.
  std::vector<Animation*> held;
  // In the tests the library is declared after its object and so is destroyed first; an animation
  // that is still playing outlives this through the count the object took when it began to play.
  ~Library() {
    for (Animation* a : held) a->Release();
  }
  // Makes an animation of the given paths, or by default of one path with a single key at time 0.
  // PathCount and the key counts are stored beside the lists, so they are taken from the lists
  // here to keep both in step.
  Animation* Add(AnimationObj& obj, const std::string& name, float length,
                 std::vector<std::vector<AnimationKey>> paths = {{Key(0, {})}}) {
    Animation* a = new Animation();
    a->Name = name;
    a->Length = length;
    a->PathCount = uint32_t(paths.size());
    for (auto& keys : paths) a->Paths.push_back({uint32_t(keys.size()), keys});
    held.push_back(a);
    obj.Animations.push_back(a);
    return a;
  }
};

// What the cogs' "AnimationCallback" heard: the cog and the text.
std::vector<std::pair<uint32_t, std::string>>& Heard() {
  // The callbacks are free functions bound to a composer and can't reach the fixture, so what they
  // hear is kept in this static list. It outlives a test, which is why SetUp and TearDown both
  // clear it.
  static std::vector<std::pair<uint32_t, std::string>> heard;
  return heard;
}
void HearText(DREV::Cog* cog, std::string name) { Heard().push_back({cog->GetID(), name}); }
// Leaves a mark although it should not be reached: if a text were passed to this signature, the
// count of calls heard would rise and the test would fail.
void HearNumber(DREV::Cog* cog, int32_t) { Heard().push_back({cog->GetID(), "number"}); }

// Cogs of three kinds: one whose "AnimationCallback" takes a text, one with no such function
// and one whose function of that name takes a number.
class AnimationObjTest : public ::testing::Test {
 protected:
  // Registers the three composers before any cog is created from them, then gives the shared
  // object a listening owner. Tests that need another owner create it from the same composers.
  void SetUp() override {
    Heard().clear();
    cogtest::MakeComposer("AnimListener", {})->AddFunction("AnimationCallback", DREV::BindCogFunction(&HearText));
    cogtest::MakeComposer("AnimDeaf", {});
    cogtest::MakeComposer("AnimNumber", {})->AddFunction("AnimationCallback", DREV::BindCogFunction(&HearNumber));
    listener = DREV::CogManager::Instance().Create("AnimListener");
    ASSERT_NE(listener, nullptr);
    obj.SetOwner(listener);
    obj.SetCallbackName("AnimationCallback");
    // One key cursor per path, both starting at the first key. Tests that need another number of
    // cursors assign the list again.
    obj.CurrentKeys.assign(2, 0);
  }
  void TearDown() override { Heard().clear(); }

  // Members are destroyed in reverse order, so this one goes last, after the library and the
  // object that knows the listener.
  cogtest::CleanCogs clean;
  DREV::Cog* listener = nullptr;
  AnimationObj obj;
  Library lib;
};

// An end counts only once time is strictly past it: with length 2 and steps of 0.5, time 2 is
// still shown and the step to 2.5 ends the animation. A loop then restarts at exactly 0, dropping
// the extra 0.5. Backwards, 0.5 - 1 = -0.5 is past the start, so time goes to the length, 2,
// whether it loops or stops there.
TEST_F(AnimationObjTest, AdvanceThroughEndsAndWraps) {
  struct Case {
    const char* what;
    float rate;
    bool loop;
    float start;
    float dt;
    std::vector<float> times;    // after each advance
    std::vector<int> callbacks;  // total after each advance
    bool activeAfter;
  } cases[] = {
      {"looping forwards wraps past the end", 1, true, 0, 0.5f, {0.5f, 1, 1.5f, 2, 0, 0.5f}, {0, 0, 0, 0, 1, 1}, true},
      {"once forwards stops past the end",
       1,
       false,
       0,
       0.5f,
       {0.5f, 1, 1.5f, 2, 2.5f, 2.5f},
       {0, 0, 0, 0, 1, 1},
       false},
      {"looping backwards goes to the end", -1, true, 0.5f, 1, {2, 1, 0, 2}, {1, 1, 1, 2}, true},
      {"once backwards stops at the end", -1, false, 0.5f, 1, {2, 2}, {1, 1}, false},
      {"double rate", 2, true, 0, 0.75f, {1.5f, 0}, {0, 1}, true},
      {"no rate stands still", 0, false, 1, 5, {1, 1}, {0, 0}, true},
  };
  // Each case gets its own object and library, so neither time nor the active flag carries over
  // from the case before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Heard().clear();
    AnimationObj o;
    o.SetOwner(listener);
    o.SetCallbackName("AnimationCallback");
    Library l;
    l.Add(o, "Walk", 2);
    o.SetAnimation("Walk", c.loop);
    o.AnimationRate = c.rate;
    // Set after SetAnimation, because starting a new animation puts the time back to 0 and would
    // undo the case's start time.
    o.CurTime = c.start;
    for (size_t i = 0; i < c.times.size(); ++i) {
      o.Advance(c.dt);
      EXPECT_FLOAT_EQ(o.CurTime, c.times[i]) << "advance " << i;
      // The list is not cleared between advances, so the expected numbers are running totals: 0,
      // 0, 0, 0, 1, 1 means that the fifth advance made the call and the sixth made none.
      EXPECT_EQ(int(Heard().size()), c.callbacks[i]) << "advance " << i;
    }
    EXPECT_EQ(o.AnimationActive, c.activeAfter);
    for (const auto& [id, name] : Heard()) {
      EXPECT_EQ(id, listener->GetID());
      EXPECT_EQ(name, "Walk");
    }
  }
}

// Time runs 0.5 and then 1.25, past the length of 1, so the animation stops there. Sampling at
// 1.25 lies beyond the last key and gives that key's x of 4.
TEST_F(AnimationObjTest, StoppedAnimationKeepsShowingItsLastKey) {
  lib.Add(obj, "Die", 1, {{Key(0, {0, 0, 0}), Key(1, {4, 0, 0})}});
  obj.SetAnimation("Die", false);
  obj.Advance(0.5f);
  obj.Advance(0.75f);
  ASSERT_FALSE(obj.AnimationActive);
  Quat r;
  Vector3 p, s;
  obj.SamplePath(0, r, p, s);
  EXPECT_FLOAT_EQ(p.x, 4);
  // A stopped object ignores further time: CurTime stays at 0.5 + 0.75 = 1.25 and the owner
  // doesn't hear of the end a second time.
  obj.Advance(10);
  EXPECT_FLOAT_EQ(obj.CurTime, 1.25f);
  EXPECT_EQ(Heard().size(), 1u);
}

// Runs one animation to its end under different owners and callback names. Only the owner whose
// function takes a text may hear it; the other cases must pass quietly, except for a logged
// mismatch where the function exists with another parameter.
TEST_F(AnimationObjTest, CallbackReachesOnlyAFunctionOfTheRightSignature) {
  DREV::Cog* deaf = DREV::CogManager::Instance().Create("AnimDeaf");
  DREV::Cog* number = DREV::CogManager::Instance().Create("AnimNumber");
  struct Case {
    const char* what;
    DREV::Cog* owner;
    std::string callback;
    size_t heard;
    bool mismatchLogged;
  } cases[] = {
      {"a text function hears the name", listener, "AnimationCallback", 1, false},
      {"a cog without the function ignores it", deaf, "AnimationCallback", 0, false},
      {"another signature is logged", number, "AnimationCallback", 0, true},
      {"no callback name calls nothing", listener, "", 0, false},
      {"no owner calls nothing", nullptr, "AnimationCallback", 0, false},
  };
  lib.Add(obj, "Attack", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Heard().clear();
    cogtest::LogSpy log;
    // Taken before the case so that the last check can compare: an argument buffer borrowed for
    // the callback has to be returned even when the call is refused for its signature.
    const int freeBefore = DREV::ArgumentBuffer::FreeCount();
    obj.SetOwner(c.owner);
    obj.SetCallbackName(c.callback);
    obj.SetAnimation("Attack", false);
    // From the second case on, "Attack" is already selected in this mode and SetAnimation restarts
    // nothing. The object was stopped by the case before, so without rewinding and setting the
    // active flag it would not advance and no case after the first could reach an end.
    obj.Rewind();
    obj.AnimationActive = true;
    // One step of 2 over a length of 1 reaches the end at once.
    obj.Advance(2);
    EXPECT_EQ(Heard().size(), c.heard);
    if (c.heard) { EXPECT_EQ(Heard()[0].second, "Attack"); }
    // Looks for the message exactly as it is logged, so the two texts have to change together.
    EXPECT_EQ(log.Count("Simulated Virtual Function Paramater Hash Failure"), c.mismatchLogged ? 1 : 0);
    EXPECT_EQ(DREV::ArgumentBuffer::FreeCount(), freeBefore) << "the buffer went back to the pool";
  }
}

// The object must forget its owner however the cog goes. Each case makes a new owner, because the
// one before no longer exists.
TEST_F(AnimationObjTest, DestroyedOwnerIsNeverCalled) {
  lib.Add(obj, "Idle", 1);
  struct Case {
    const char* what;
    bool all;
  } cases[] = {{"destroyed at the end of a turn", false}, {"every cog destroyed", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Heard().clear();
    DREV::Cog* owner = DREV::CogManager::Instance().Create("AnimListener");
    obj.SetOwner(owner);
    if (c.all) {
      DREV::CogManager::Instance().DestroyAll();
    } else {
      // Destroy by itself only queues the cog; DestroyQueued stands for the end of the turn, when
      // it really goes.
      owner->Destroy();
      DREV::CogManager::Instance().DestroyQueued();
    }
    EXPECT_EQ(obj.GetOwner(), nullptr);
    obj.SetAnimation("Idle", true);
    // 1.5 is past the length of 1, so the loop wraps to 0 and the moment for a callback does come;
    // the checks show that the wrap happened and that nobody was called.
    obj.Advance(1.5f);
    EXPECT_FLOAT_EQ(obj.CurTime, 0);
    EXPECT_TRUE(Heard().empty());
  }
}

// The steps build on one another: each starts from the animation and loop mode that the step
// before left.
TEST_F(AnimationObjTest, SetAnimationRestartsOnlyOnANewNameOrLoopMode) {
  lib.Add(obj, "Walk", 2);
  lib.Add(obj, "Run", 2);
  obj.SetAnimation("Walk", true);
  obj.Advance(0.5f);
  struct Case {
    const char* what;
    std::string name;
    bool loop;
    std::string playing;
    float time;
    bool looping;
  } steps[] = {
      {"same name and mode restarts nothing", "Walk", true, "Walk", 0.5f, true},
      {"same name, other mode restarts", "Walk", false, "Walk", 0, false},
      {"unknown name changes nothing", "Swim", true, "Walk", 0.5f, false},
      {"another name plays it", "Run", false, "Run", 0, false},
  };
  for (const Case& c : steps) {
    SCOPED_TRACE(c.what);
    obj.SetAnimation(c.name, c.loop);
    EXPECT_EQ(obj.GetCurrentAnimationName(), c.playing);
    EXPECT_FLOAT_EQ(obj.CurTime, c.time);
    EXPECT_EQ(obj.LoopAnimation, c.looping);
    // Moves time off 0 so that the next step can tell a restart, which shows 0, from a call that
    // changed nothing, which still shows 0.5.
    obj.CurTime = 0.5f;
  }
}

// Selecting by name and looking up by name disagree on duplicates. With "Hit" at positions 0 and
// 2, SetAnimation plays the later one, of length 2, while FindAnimation and GetAnimationLength
// answer with the earlier one, of length 1.
TEST_F(AnimationObjTest, DuplicateNamesPlayTheLastAndFindTheFirst) {
  Animation* first = lib.Add(obj, "Hit", 1);
  lib.Add(obj, "Other", 3);
  Animation* last = lib.Add(obj, "Hit", 2);
  obj.SetAnimation("Hit", false);
  ASSERT_EQ(obj.GetPlaying().size(), 1u);
  EXPECT_EQ(obj.GetPlaying()[0], last);
  EXPECT_EQ(first->GetRefCount(), 1) << "only the one that plays is held";
  // One count is the library's and one belongs to the object while it plays.
  EXPECT_EQ(last->GetRefCount(), 2);
  EXPECT_EQ(obj.FindAnimation("Hit"), first);
  EXPECT_FLOAT_EQ(obj.GetAnimationLength("Hit"), 1);
  EXPECT_FLOAT_EQ(obj.GetAnimationLength("Other"), 3);
  EXPECT_EQ(obj.FindAnimation("None"), nullptr);
  // An unknown name has length 0, so a caller can't tell it from an animation of no length;
  // FindAnimation can, by giving null.
  EXPECT_FLOAT_EQ(obj.GetAnimationLength("None"), 0);
}

TEST_F(AnimationObjTest, CycleAndIndexSelection) {
  Animation* a[3] = {lib.Add(obj, "A", 1), lib.Add(obj, "B", 1), lib.Add(obj, "C", 1)};
  // CurAnimation starts at 0 and cycling moves on before it plays, so the first call plays index
  // 1. After index 2, the last of three, it wraps to 0.
  for (int expected : {1, 2, 0, 1}) {
    obj.CycleAnimation();
    EXPECT_EQ(obj.CurAnimation, uint32_t(expected));
    EXPECT_EQ(obj.GetPlaying().at(0), a[expected]);
    EXPECT_TRUE(obj.LoopAnimation);
  }
  // An index beyond the list must not be used to read it; the next cycle starts over at 0.
  obj.CurAnimation = 7;  // as a file may hold it
  obj.CycleAnimation();
  EXPECT_EQ(obj.CurAnimation, 0u);
  EXPECT_EQ(obj.GetPlaying().at(0), a[0]);

  obj.SetAnimationByIndex(2, false);
  EXPECT_EQ(obj.GetCurrentAnimationName(), "C");
  EXPECT_FALSE(obj.LoopAnimation);
  obj.CurTime = 0.5f;
  // Index 3 is one past the last of three, so the call is ignored: the name and the time of 0.5
  // both stay.
  obj.SetAnimationByIndex(3, true);
  EXPECT_EQ(obj.GetCurrentAnimationName(), "C");
  EXPECT_FLOAT_EQ(obj.CurTime, 0.5f);

  // With no animations there is no valid index at all, not even 0, and both calls must leave the
  // object playing nothing.
  AnimationObj empty;
  empty.CycleAnimation();
  empty.SetAnimationByIndex(0, true);
  EXPECT_TRUE(empty.GetPlaying().empty());
}

// A blend lasts as long as the chosen path needs to turn from its current pose to the target's
// first key at the given speed in radians per second. Path 0 turns kPi / 2 at kPi / 2 a second,
// which takes 1 second. The target's second key, at x = 8, must play no part in it.
TEST_F(AnimationObjTest, BlendLastsTheTurnOverTheSpeedAndEndsOnTheTarget) {
  lib.Add(obj, "Aim", 1, {{Key(0, {0, 0, 0})}});
  Animation* target = lib.Add(obj, "Fire", 2, {{Key(0, {2, 0, 0}, TurnY(kPi / 2)), Key(2, {8, 0, 0})}});
  obj.SetAnimation("Aim", false);
  obj.BlendTo(target, 0, kPi / 2, true);
  ASSERT_TRUE(obj.IsBlending());
  EXPECT_NEAR(obj.GetBlendDuration(), 1, 1e-5f);
  // While the blend runs this fixed name is reported; the target's own name appears once the blend
  // has ended.
  EXPECT_EQ(obj.GetCurrentAnimationName(), "Blending");

  obj.Advance(0.5f);
  Quat r;
  Vector3 p, s;
  obj.SamplePath(0, r, p, s);
  // Half of the blend has passed, so x is halfway from 0 to 2 and the rotation is half of the
  // quarter turn.
  EXPECT_NEAR(p.x, 1, 1e-5f);
  const Quat half = TurnY(kPi / 4);
  EXPECT_NEAR(r.w, half.w, 1e-5f);
  EXPECT_NEAR(r.y, half.y, 1e-5f);
  EXPECT_EQ(Heard().size(), 0u);

  obj.Advance(0.5f);
  EXPECT_FALSE(obj.IsBlending());
  EXPECT_EQ(obj.GetCurrentAnimationName(), "Fire");
  // The target starts from its beginning when the blend is done; the time spent blending is not
  // counted towards it.
  EXPECT_FLOAT_EQ(obj.CurTime, 0);
  EXPECT_TRUE(obj.LoopAnimation);
  ASSERT_EQ(obj.GetPlaying().size(), 1u);
  // The blend's hold on the target passes over to playing it: one count for the library and one
  // for the object, with none left behind.
  EXPECT_EQ(target->GetRefCount(), 2);
  obj.SamplePath(0, r, p, s);
  EXPECT_FLOAT_EQ(p.x, 2) << "the blend ends on the target's first key";
  EXPECT_EQ(Heard().size(), 0u) << "the end of a blend calls nothing";
}

// Halfway from A to B the pose is at x = 2, turned by kPi / 4. Going to C from there at kPi / 4 a
// second takes 1 second. Starting from A's pose there would be no turn and so no blend, and
// starting from B's the blend would take 2 seconds, so the duration tells the three apart.
TEST_F(AnimationObjTest, BlendDuringABlendStartsFromTheBlendedPose) {
  lib.Add(obj, "A", 1, {{Key(0, {0, 0, 0})}});
  Animation* b = lib.Add(obj, "B", 1, {{Key(0, {4, 0, 0}, TurnY(kPi / 2))}});
  Animation* c = lib.Add(obj, "C", 1, {{Key(0, {0, 0, 0})}});
  obj.SetAnimation("A", false);
  obj.BlendTo(b, 0, kPi / 2, false);
  obj.Advance(0.5f);
  obj.BlendTo(c, 0, kPi / 4, true);
  ASSERT_TRUE(obj.IsBlending());
  EXPECT_NEAR(obj.GetBlendDuration(), 1, 1e-4f) << "an eighth of a turn back at a quarter turn a second";
  Quat r;
  Vector3 p, s;
  obj.SamplePath(0, r, p, s);
  // The new blend begins where the old one stood, so the pose doesn't jump when the target
  // changes.
  EXPECT_NEAR(p.x, 2, 1e-5f);
  EXPECT_EQ(b->GetRefCount(), 1) << "the first target is let go";
}

// The length is the turn divided by the speed without its sign, for example kPi / (kPi / 4) = 4
// seconds. Where that gives zero, infinity or not a number there is nothing to blend over, and the
// target has to play at once.
TEST_F(AnimationObjTest, BlendsOfNoLengthPlayTheTargetAtOnce) {
  struct Case {
    const char* what;
    float turn;
    float speed;
    bool blends;
    float duration;
  } cases[] = {
      {"a quarter turn at a negative speed lasts as long", kPi / 2, -kPi / 2, true, 1},
      {"a half turn", kPi, kPi / 4, true, 4},
      {"no turn", 0, 1, false, 0},
      {"no speed", kPi / 2, 0, false, 0},
      {"no turn and no speed", 0, 0, false, 0},
      {"speed not a number", kPi / 2, std::nanf(""), false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AnimationObj o;
    o.CurrentKeys.assign(1, 0);
    Library l;
    l.Add(o, "Aim", 1);
    Animation* target = l.Add(o, "Fire", 2, {{Key(0, {3, 0, 0}, TurnY(c.turn))}});
    o.SetAnimation("Aim", false);
    // A time other than 0 shows that playing the target at once also restarts it.
    o.CurTime = 0.5f;
    o.BlendTo(target, 0, c.speed, false);
    EXPECT_EQ(o.IsBlending(), c.blends);
    if (c.blends) {
      EXPECT_NEAR(o.GetBlendDuration(), c.duration, 1e-4f);
    } else {
      EXPECT_EQ(o.GetCurrentAnimationName(), "Fire");
      EXPECT_FLOAT_EQ(o.CurTime, 0);
    }
    Quat r;
    Vector3 p, s;
    o.SamplePath(0, r, p, s);
    // A length of zero or not a number must not find its way into the pose through a division.
    EXPECT_FALSE(std::isnan(p.x) || std::isnan(r.w) || std::isnan(s.x));
    // A blend that has just begun still shows the start pose at x = 0; without a blend the
    // target's first key at x = 3 shows immediately.
    EXPECT_FLOAT_EQ(p.x, c.blends ? 0 : 3);
  }
}

// Without a playing animation there is no pose to blend from, so BlendTo goes straight to the
// target and still takes over the loop mode.
TEST_F(AnimationObjTest, NothingPlayingHasNoNameAndBlendsByPlaying) {
  Animation* target = lib.Add(obj, "Fire", 2);
  EXPECT_EQ(obj.GetCurrentAnimationName(), "");
  Quat r;
  // Filled with 5 so that the check proves the position is written, not merely left as it was.
  Vector3 p{5, 5, 5}, s;
  obj.SamplePath(0, r, p, s);
  EXPECT_EQ(p, (Vector3{0, 0, 0}));
  obj.Advance(1);
  obj.BlendTo(target, 0, 1, true);
  EXPECT_FALSE(obj.IsBlending());
  EXPECT_EQ(obj.GetCurrentAnimationName(), "Fire");
  EXPECT_TRUE(obj.LoopAnimation);
  // A null target is ignored and what plays goes on playing.
  obj.BlendTo(nullptr, 0, 1, true);
  EXPECT_EQ(obj.GetCurrentAnimationName(), "Fire");
}

TEST_F(AnimationObjTest, PathsBeyondCursorsAndAnimationsStayInside) {
  // One cursor for an animation of three paths: paths 1 and 2 must be sampled without reading past
  // the cursor list.
  obj.CurrentKeys.assign(1, 0);
  lib.Add(obj, "Three", 1, {{Key(0, {1, 0, 0})}, {Key(0, {0, 0, 0}), Key(1, {0, 4, 0})}, {Key(0, {0, 0, 7})}});
  Animation* one = lib.Add(obj, "One", 1, {{Key(0, {0, 0, 0}, TurnY(kPi / 2))}});
  obj.SetAnimation("Three", true);
  obj.CurTime = 0.5f;
  struct Case {
    uint32_t path;
    Vector3 position;
  } cases[] = {{0, {1, 0, 0}}, {1, {0, 2, 0}}, {2, {0, 0, 7}}, {3, {0, 0, 0}}, {1000, {0, 0, 0}}};
  // At time 0.5 path 1 lies halfway between y = 0 and y = 4, so it gives 2 even without a cursor.
  // Paths 3 and 1000 are not in the animation and give the identity pose, with position 0 and
  // scale 1.
  for (const Case& c : cases) {
    Quat r;
    Vector3 p, s;
    obj.SamplePath(c.path, r, p, s);
    EXPECT_EQ(p, c.position) << "path " << c.path;
    EXPECT_EQ(s, (Vector3{1, 1, 1})) << "path " << c.path;
  }
  // The start pose has the playing animation's three paths though only one has a cursor; the
  // target has one, and the blend measures a path neither has.
  obj.BlendTo(one, 5, 1, false);
  ASSERT_FALSE(obj.IsBlending()) << "a path neither has turns by nothing";
  // The blend without length has left "One" playing, so this is a new name and restarts; the time
  // then has to be set to 0.5 again to get path 1 back to y = 2.
  obj.SetAnimation("Three", true);
  obj.CurTime = 0.5f;
  obj.BlendTo(one, 0, 1, false);
  ASSERT_TRUE(obj.IsBlending());
  // The turn is kPi / 2 at speed 1, so the blend lasts about 1.57 seconds; half of it is taken
  // from the object and not written as a number.
  obj.Advance(obj.GetBlendDuration() / 2);
  // Paths 1 and 2 exist only in the start pose and path 3 in neither pose; blending has to fill in
  // the missing side.
  for (uint32_t path : {1u, 2u, 3u}) {
    Quat r;
    Vector3 p, s;
    obj.SamplePath(path, r, p, s);
    EXPECT_FALSE(std::isnan(p.x) || std::isnan(r.w)) << "path " << path;
  }
  Quat r;
  Vector3 p, s;
  obj.SamplePath(1, r, p, s);
  EXPECT_NEAR(p.y, 1, 1e-5f) << "halfway from the start pose (2) to the target's missing path (0)";
}

TEST_F(AnimationObjTest, ClearDropsEverythingHeld) {
  Animation* a = lib.Add(obj, "Walk", 1);
  Animation* b = lib.Add(obj, "Run", 1);
  obj.Matrices.resize(2);
  obj.SetAnimation("Walk", true);
  obj.BlendTo(b, 0, 1, true);
  // Not 0, so that the check after Clear shows it was reset.
  obj.CurAnimation = 1;
  obj.Clear();
  // Back to the library's count alone. Clear also empties the cursors and matrices, so an object
  // used again needs both set up anew.
  EXPECT_EQ(a->GetRefCount(), 1);
  EXPECT_EQ(b->GetRefCount(), 1);
  EXPECT_TRUE(obj.Animations.empty());
  EXPECT_TRUE(obj.CurrentKeys.empty());
  EXPECT_TRUE(obj.Matrices.empty());
  EXPECT_TRUE(obj.GetPlaying().empty());
  EXPECT_EQ(obj.CurAnimation, 0u);
  EXPECT_FALSE(obj.IsBlending());
  EXPECT_EQ(obj.GetCurrentAnimationName(), "");
}

// A rigid-part model of two parts, the second under the first, posed by the object.
class AnimationObjPoseTest : public drevtest::ModelTest {};

TEST_F(AnimationObjPoseTest, PoseRigidOnlyWhilePlayingAndProcessing) {
  struct Skel {
    // Created with one count, which the destructor gives back when the test leaves its scope.
    DREV::Skeleton* s = new DREV::Skeleton();
    ~Skel() { s->Release(); }
  } skel;
  // The links between bones are pointers into this list, so it gets its full size before linking;
  // growing it later would move the bones and leave the links dangling. Bone 0 keeps its default
  // parent, which makes it the root.
  skel.s->Bones.resize(2);
  skel.s->Bones[0].ID = 0;
  skel.s->Bones[1].ID = 1;
  skel.s->Bones[1].ParentIndex = 0;
  skel.s->BoneCount = 2;
  skel.s->FillBoneTable();
  skel.s->LinkBones();
  const Matrix4 world = Matrix4::FromScaleTranslation({1, 1, 1}, {0, 0, 10});
  // A pose that no case can produce, so a matrix still equal to it was not written.
  const Matrix4 marker = Matrix4::FromScaleTranslation({1, 1, 1}, {9, 9, 9});

  struct Case {
    const char* what;
    bool playing;
    bool process;
    bool posed;
  } cases[] = {{"playing and processing", true, true, true},
               {"processing off", true, false, false},
               {"nothing playing", false, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AnimationObj o;
    o.CurrentKeys.assign(2, 0);
    o.Matrices.assign(2, marker);
    Library l;
    l.Add(o, "Move", 1, {{Key(0, {1, 0, 0})}, {Key(0, {0, 2, 0}, {}, {3, 3, 3})}});
    if (c.playing) o.SetAnimation("Move", true);
    // This switch belongs to the drev and not to the object, which is why the test turns it on
    // again at the end.
    drev->Toggles.ProcessAnimations = c.process;
    o.PoseRigid(world, *skel.s);
    if (!c.posed) {
      EXPECT_EQ(o.Matrices[0], marker);
      EXPECT_EQ(o.Matrices[1], marker);
      continue;
    }
    EXPECT_EQ(o.Matrices[0].GetTranslation(), (Vector3{1, 0, 10}));
    // The second part adds its own y of 2 to its parent's x of 1 and the world's z of 10.
    EXPECT_EQ(o.Matrices[1].GetTranslation(), (Vector3{1, 2, 10}));
    EXPECT_FLOAT_EQ(o.Matrices[1].m[0][0], 3);
    // The matrix of a single path stands by itself, without parent or world: only y = 2 and the
    // scale of 3.
    const Matrix4 local = o.SamplePathMatrixScaled(1);
    EXPECT_EQ(local.GetTranslation(), (Vector3{0, 2, 0}));
    EXPECT_FLOAT_EQ(local.m[1][1], 3);
  }
  drev->Toggles.ProcessAnimations = true;
}

// Animation files read through the graphics drev's "Animations" manager.
class AnimationObjLoadTest : public drevtest::ModelTest {
 protected:
  // Writes a file holding nothing but a header and animations, and returns its path for loading.
  std::string SaveAnimations(const std::string& name, const std::vector<drevtools::DmfAnimation>& animations) {
    drevtools::DmfWriter w;
    w.Header();
    w.Animations(animations);
    return Save(name, w);
  }
  static drevtools::DmfAnimation Anim(const std::string& name, float length, size_t paths) {
    drevtools::DmfAnimation a;
    a.name = name;
    a.length = length;
    // Each path gets a single default key, since these tests look at names, lengths and path
    // counts and not at the motion.
    a.paths.assign(paths, std::vector<drevtools::DmfKey>(1));
    return a;
  }
};

TEST_F(AnimationObjLoadTest, FilesAddTheirAnimationsInOrderAndShareTheirSets) {
  const std::string walk = SaveAnimations("walk.dmf", {Anim("Walk", 2, 2), Anim("Run", 1, 1)});
  const std::string idle = SaveAnimations("idle.dmf", {Anim("Idle", 3, 2)});
  AnimationObj a;
  a.CurrentKeys.assign(2, 0);
  a.FileAnimations = {walk, idle};
  a.LoadFileAnimations();
  // The streamed part is evaluated only when the check fails, so front is not called on an empty
  // list.
  EXPECT_TRUE(reports.empty()) << reports.front();
  ASSERT_EQ(a.Animations.size(), 3u);
  EXPECT_EQ(a.GetAnimationCount(), 3u);
  EXPECT_EQ(a.Animations[0]->Name, "Walk");
  EXPECT_EQ(a.Animations[1]->Name, "Run");
  EXPECT_EQ(a.Animations[2]->Name, "Idle");
  EXPECT_FLOAT_EQ(a.GetAnimationLength("Idle"), 3);

  AnimationObj b;
  b.CurrentKeys.assign(2, 0);
  EXPECT_TRUE(b.Load(walk));
  ASSERT_EQ(b.GetSets().size(), 1u);
  EXPECT_EQ(b.GetSets()[0], a.GetSets()[0]) << "one set per file";
  // Both objects hold one count each on the shared set; the third belongs to neither of them, so
  // the set stays after an object lets go.
  EXPECT_EQ(a.GetSets()[0]->GetRefCount(), 3);
  b.SetAnimation("Run", false);
  // b is playing an animation of the set when it is cleared; it must give up the set as well,
  // which brings the count from 3 to 2.
  b.Clear();
  EXPECT_EQ(a.GetSets()[0]->GetRefCount(), 2);
}

TEST_F(AnimationObjLoadTest, AnimationWithMorePathsThanPartsIsReported) {
  const std::string file = SaveAnimations("wide.dmf", {Anim("Fits", 1, 2), Anim("Wide", 1, 3), Anim("Wider", 1, 4)});
  std::vector<std::string> seen;
  // Collects the expression, place and message of each failed check as one text, so that the whole
  // report can be compared.
  DREV::SetAssertHandler([&](const std::string& e, const std::string& where, const std::string& m) {
    seen.push_back(e + " | " + where + " | " + m);
    return false;
  });
  AnimationObj a;
  a.CurrentKeys.assign(2, 0);
  a.Load(file);
  const std::string report =
      "Set->Animations[x]->NumPaths <= CurrentKeys.size() | AnimationObj.cpp Line Number 362 | "
      "Animation File does not have enough Paths, File: " +
      file;
  // Two cursors stand for two parts. "Fits" has 2 paths and passes, while "Wide" with 3 and
  // "Wider" with 4 are reported. The message names the file and not the animation, so both reports
  // read the same.
  EXPECT_EQ(seen, (std::vector<std::string>{report, report}));
  EXPECT_EQ(a.GetAnimationCount(), 3u) << "reported, then kept: its extra paths are never read";
  a.SetAnimation("Wider", true);
  // The turn is measured on path 3, which "Wider" has and "Fits" lacks, and which has no cursor
  // either.
  a.BlendTo(a.FindAnimation("Fits"), 3, 1, true);
  Quat r;
  Vector3 p, s;
  // Runs to path 4, one beyond the widest animation in the file.
  for (uint32_t path = 0; path < 5; ++path) {
    a.SamplePath(path, r, p, s);
    EXPECT_FALSE(std::isnan(p.x) || std::isnan(r.w)) << "path " << path;
  }
}

TEST_F(AnimationObjLoadTest, MissingFileIsReportedAndAddsNothing) {
  AnimationObj a;
  a.CurrentKeys.assign(1, 0);
  // Path only names the file; nothing is saved there, so loading has to fail.
  a.Load(Path("none.dmf"));
  EXPECT_EQ(a.GetAnimationCount(), 0u);
  // The object stays usable after the failure: selecting a name in an empty list plays nothing.
  a.SetAnimation("Walk", true);
  EXPECT_TRUE(a.GetPlaying().empty());
  EXPECT_FALSE(reports.empty());
}

}  // namespace
