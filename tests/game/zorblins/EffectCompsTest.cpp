// The timer, follower and phrase components on the arena's effect cogs.
#include "DREV/call/ArgumentBuffer.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "ZorblinWorld.h"
#include "game/zorblins/FollowerComp.h"
#include "game/zorblins/PhraseBank.h"
#include "game/zorblins/TimedDeathComp.h"

using namespace DREV;

namespace gametest {
namespace {

// Each test makes cogs from their data files, casts a component out of GetComponent, sets it up
// through fields or CallFunction, then steps turns and asks Alive about an ID. The IDs are read
// before the cog can die, so no pointer to a dead cog is needed.
class EffectCompsTest : public ZorblinArena {};

TEST_F(EffectCompsTest, ATimedCogGoesAfterItsTimeUnlessPaused) {
  Cog* stars = CreateAt("Stars", {100, 20, 100});
  Cog* kept = CreateAt("Stars", {120, 20, 100});
  ASSERT_TRUE(stars && kept);
  auto* timer = static_cast<TimedDeathComp*>(kept->GetComponent(COMP_TIMEDDEATHCOMP));
  ASSERT_NE(timer, nullptr);
  EXPECT_FLOAT_EQ(timer->Remaining, timer->SecsTilDeath);
  ArgumentCursor pause = ArgumentBuffer::AcquireWith(true);
  kept->CallFunction("Pause", pause);
  const uint32_t a = stars->GetID(), b = kept->GetID();
  // Turns run at 60 a second, so a life of 2 seconds would give 125 turns; the extra 5 keep
  // rounding from deciding the result.
  StepTurns(int(timer->SecsTilDeath * 60) + 5);
  EXPECT_FALSE(Alive(a));
  EXPECT_TRUE(Alive(b)) << "paused, it stays";
  ArgumentCursor resume = ArgumentBuffer::AcquireWith(false);
  kept->CallFunction("Pause", resume);
  StepTurns(int(timer->SecsTilDeath * 60) + 5);
  EXPECT_FALSE(Alive(b));
}

TEST_F(EffectCompsTest, AFadingCogWithoutAModelJustEnds) {
  Cog* dust = CreateAt("Dust", {100, 20, 100});
  ASSERT_NE(dust, nullptr);
  auto* timer = static_cast<TimedDeathComp*>(dust->GetComponent(COMP_TIMEDDEATHCOMP));
  timer->FadeOut = true;
  // Remaining was already filled from SecsTilDeath when the cog was made, so both must be set.
  // Half a second is 30 turns, which leaves ten of the 40 to spare.
  timer->SecsTilDeath = timer->Remaining = 0.5f;
  const uint32_t id = dust->GetID();
  StepTurns(40);
  EXPECT_FALSE(Alive(id));
}

TEST_F(EffectCompsTest, AFollowerKeepsToItsCogAndGoesWithIt) {
  Cog* lead = MakeMarker("Lead", {100, 20, 100});
  Cog* mark = CogManager::Instance().Create("Data/DumbCog.xml");
  ASSERT_TRUE(lead && mark);
  auto* f = static_cast<FollowerComp*>(mark->GetComponent(COMP_FOLLOWERCOMP));
  ASSERT_NE(f, nullptr);
  ArgumentCursor set = ArgumentBuffer::AcquireWith(lead->GetID());
  mark->CallFunction("SetFollowedObj", set);
  EXPECT_EQ(f->followedObjID, lead->GetID());
  f->offsetPosition = {0, 3, 0};
  // With orientation off the offset is not turned with the lead: 20 + 3 gives the height of 23
  // expected below.
  f->FollowOrientation = false;
  StepTurns(1);
  EXPECT_NEAR(mark->GetComponent(COMP_POSITIONAL)
                  ? static_cast<Positional*>(mark->GetComponent(COMP_POSITIONAL))->Position.y
                  : 0,
              23.0f, 1e-3)
      << "the offset in world axes";
  const uint32_t id = mark->GetID();
  lead->Destroy();
  StepTurns(2);
  EXPECT_FALSE(Alive(id));
}

TEST_F(EffectCompsTest, ABubbleEntersTheShownListWhileItLives) {
  PhraseBank* bank = PhraseBank::Current();
  ASSERT_NE(bank, nullptr);
  Cog* bubble = CogManager::Instance().Create(kSpeechBubbleFile);
  ASSERT_NE(bubble, nullptr);
  EXPECT_EQ(bank->Shown.size(), 1u);
  auto* p = static_cast<PhraseComp*>(bubble->GetComponent(COMP_PHRASECOMP));
  // This bubble was created directly and not through SayPhrase, so it has no speaker, yet it is
  // listed all the same.
  EXPECT_EQ(p->SpeakerID, -1);
  bubble->Destroy();
  StepTurns(1);
  EXPECT_TRUE(bank->Shown.empty());
}

}  // namespace
}  // namespace gametest
