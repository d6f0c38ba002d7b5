// The phrase bank on the arena: phrases picked by kind and situation with their chances and
// fall-backs, bubbles kept one a speaker, ten at most and about 31.6 units apart, the speech
// switch, the three commands, and a missing or oversized phrase file.
#include <fstream>

#include "DREV/cog/Cog.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "DREV/console/Console.h"
#include "ZorblinWorld.h"
#include "common/TempDir.h"
#include "game/zorblins/PhraseBank.h"
#include "graphics/effects/Effect.h"

using namespace DREV;

namespace gametest {
namespace {

// The tests work on the arena's own bank: they replace its phrases, ask SelectPhrase for a text,
// or have bubbles made and look them up by the speaker's ID. Plain marker cogs serve as speakers
// where only a position and an ID matter.
class PhraseTest : public ZorblinArena {
 protected:
  PhraseBank& Bank() { return *PhraseBank::Current(); }
  // The indexes by name and by effect are built from Phrases, so they must be rebuilt whenever the
  // list is replaced; otherwise selection would still work from the old list.
  void Use(std::vector<PhraseInfo> phrases) {
    Bank().Phrases = std::move(phrases);
    Bank().BuildIndexes();
  }
  Cog* Speaker(const std::string& name, Vector3 p) { return MakeMarker(name, p); }
  // The bubble itself must not be null, so callers first assert that BubbleOf found one. An absent
  // effect or text gives an empty string.
  std::string TextOf(PhraseComp* b) {
    auto* e = static_cast<Effect*>(b->GetOwner()->GetComponent(COMP_EFFECT));
    return e && !e->FontEffects.empty() ? e->FontEffects[0].Text : "";
  }
};

TEST_F(PhraseTest, TheBankIsLoadedFromItsFileWithEverySituation) {
  ASSERT_NE(PhraseBank::Current(), nullptr);
  // Situation 8 is left out because its phrases are chosen by the speaker's current effect; the
  // next loop covers those through EffectIndex.
  for (int s : {0, 1, 2, 3, 4, 5, 6, 7, 9}) EXPECT_FALSE(Bank().NameIndex["All"][s].empty()) << s;
  for (int e = 1; e <= 6; ++e) EXPECT_FALSE(Bank().EffectIndex[e].empty()) << e;
}

TEST_F(PhraseTest, PhrasesArePickedByChanceInOrderWithTheKindBeforeAll) {
  // The order matters: the first phrase is tried at a chance of 0.5, and if it fails the second is
  // certain. The "All" entry for situation 6 is therefore never reached by a Basic.
  Use({{"Basic", 6, 0, 0.5f, "first", false},
       {"Basic", 6, 0, 1.0f, "second", false},
       {"All", 6, 0, 1.0f, "anyone", false},
       {"All", 7, 0, 0.0f, "never", false},
       {"Ninja", 8, 2, 1.0f, "dark!", false}});
  BaseZorblin* z = Zorblin("Basic", 40, 40);
  ASSERT_NE(z, nullptr);
  int first = 0;
  for (int i = 0; i < 1000; ++i) {
    const std::string t = Bank().SelectPhrase(*z, 6);
    ASSERT_TRUE(t == "first" || t == "second") << t;
    first += t == "first";
  }
  // Of 1000 picks about 500 should be "first", with a standard deviation near 16. The limits lie
  // five deviations away, so chance alone will hardly ever fail the test.
  EXPECT_GT(first, 420);
  EXPECT_LT(first, 580);
  EXPECT_EQ(Bank().SelectPhrase(*z, 7), "") << "a chance of 0 is never taken";
  EXPECT_EQ(Bank().SelectPhrase(*z, 3), "") << "no phrase at all";
  BaseZorblin* kam = Zorblin("Kamikaze", 50, 40);
  EXPECT_EQ(Bank().SelectPhrase(*kam, 6), "anyone") << "a kind without phrases falls back to All";
  // Situation 8 looks at CurrentEffect. Blind matches the entry made with effect 2, though that
  // entry names another kind; Dumb has no entry and gives an empty text.
  z->CurrentEffect = kEffectBlind;
  EXPECT_EQ(Bank().SelectPhrase(*z, 8), "dark!") << "an effect phrase serves every kind";
  z->CurrentEffect = kEffectDumb;
  EXPECT_EQ(Bank().SelectPhrase(*z, 8), "");
}

TEST_F(PhraseTest, BubblesStayOneASpeakerTenAtMostAndApart) {
  std::vector<Cog*> speakers;
  // Speakers stand 40 units apart, more than the 31.6 that bubbles need, so a refusal here can
  // come only from the limit of ten.
  for (int i = 0; i < 11; ++i) speakers.push_back(Speaker("S" + std::to_string(i), {40.0f + 40 * i, 20, 40}));
  for (int i = 0; i < 10; ++i) Bank().SayPhrase("hello", speakers[i]->GetID(), kSpeechBubbleFile);
  EXPECT_EQ(Bank().Shown.size(), 10u);
  // Speaker 0 already has a bubble, so the new one takes its place and the number stays at ten.
  Bank().SayPhrase("again", speakers[0]->GetID(), kSpeechBubbleFile);
  EXPECT_EQ(Bank().Shown.size(), 10u);
  Bank().SayPhrase("eleventh", speakers[10]->GetID(), kSpeechBubbleFile);
  EXPECT_EQ(Bank().Shown.size(), 10u) << "the eleventh waits";
  EXPECT_EQ(Bank().BubbleOf(speakers[10]->GetID()), nullptr);
  Bank().SayPhraseScript("scripted", speakers[10]);
  ASSERT_NE(Bank().BubbleOf(speakers[10]->GetID()), nullptr) << "a script's phrase is shown regardless";
  EXPECT_EQ(TextOf(Bank().BubbleOf(speakers[10]->GetID())), "scripted");
  Bank().EndCurrentPhrase(speakers[10]);
  EXPECT_EQ(Bank().BubbleOf(speakers[10]->GetID()), nullptr);
  // BubbleOf stops finding the ended bubble at once, while the size of the list is checked only
  // after a turn has let the cog go.
  StepTurns(1);
  EXPECT_EQ(Bank().Shown.size(), 10u);
}

TEST_F(PhraseTest, ASpeakerThirtyUnitsFromABubbleGetsNoneAtThirtyTwoItDoes) {
  Cog* a = Speaker("A", {100, 20, 100});
  Bank().SayPhrase("first", a->GetID(), kSpeechBubbleFile);
  ASSERT_EQ(Bank().Shown.size(), 1u);
  StepTurns(1);
  // The distance is measured from the bubble and not from its speaker, so its position is read
  // after a turn has placed it.
  const Vector3 bubble = Bank().Shown[0]->GetPositional()->Position;
  Cog* near = Speaker("Near", {bubble.x + 30, bubble.y, bubble.z});
  // The squares show the limit: 30 gives 900 and 32 gives 1024, on either side of about 1000. The
  // near speaker got no bubble, so nothing but the first one can stand in the far one's way.
  Cog* far = Speaker("Far", {bubble.x, bubble.y, bubble.z + 32});
  Bank().SayPhrase("near", near->GetID(), kSpeechBubbleFile);
  EXPECT_EQ(Bank().BubbleOf(near->GetID()), nullptr);
  Bank().SayPhrase("far", far->GetID(), kSpeechBubbleFile);
  EXPECT_NE(Bank().BubbleOf(far->GetID()), nullptr);
}

TEST_F(PhraseTest, TheSpeechSwitchSilencesSituationsButNotScripts) {
  Use({{"All", 6, 0, 1.0f, "thinking", false}});
  BaseZorblin* z = Zorblin("Basic", 40, 40);
  ASSERT_NE(z, nullptr);
  Console::Instance().Execute("ZorblinSpeech false");
  EXPECT_FALSE(Bank().SpeechOn);
  Bank().SayForSituation(*z, 6);
  EXPECT_EQ(Bank().BubbleOf(z->Owner()->GetID()), nullptr);
  Bank().SayPhraseScript("still here", z->Owner());
  EXPECT_NE(Bank().BubbleOf(z->Owner()->GetID()), nullptr);
  Console::Instance().Execute("ZorblinSpeech true");
  EXPECT_TRUE(Bank().SpeechOn);
}

TEST_F(PhraseTest, TheCommandsCarryTheirSignatures) {
  Console& c = Console::Instance();
  ASSERT_NE(c.FindCommand("SayPhrase"), nullptr);
  EXPECT_EQ(c.FindCommand("SayPhrase")->ParamHash(), 0x6a646au);
  EXPECT_EQ(c.FindCommand("SayPhraseScript")->ParamHash(), 0x6b6au);
  EXPECT_EQ(c.FindCommand("EndCurrentPhrase")->ParamHash(), 107u);
  Cog* a = Speaker("Cmd", {60, 20, 60});
  // A null cog and an ID that belongs to no cog must both be passed over quietly, leaving the list
  // empty.
  Bank().EndCurrentPhrase(nullptr);
  Bank().SayPhraseScript("nobody", nullptr);
  Bank().SayPhrase("ghost", 999999u, kSpeechBubbleFile);
  EXPECT_TRUE(Bank().Shown.empty()) << "no cog, no bubble";
  // Here the call goes through the console's text parsing: the quotes keep "hi there" one
  // argument, and the ID is passed as decimal digits.
  c.Execute("SayPhrase \"hi there\" " + std::to_string(a->GetID()) + " Data/Effects/SpeechBubble.xml");
  ASSERT_NE(Bank().BubbleOf(a->GetID()), nullptr);
  EXPECT_EQ(TextOf(Bank().BubbleOf(a->GetID())), "hi there");
}

TEST_F(PhraseTest, AMissingFileLeavesTheBankSilentAndLongTextsAreCut) {
  // A failed load also clears the phrases loaded earlier, so selection returns an empty text and
  // not an old phrase.
  EXPECT_FALSE(Bank().LoadFile("Config/NoSuchPhrases.xml"));
  EXPECT_TRUE(Bank().Phrases.empty());
  BaseZorblin* z = Zorblin("Basic", 40, 40);
  EXPECT_EQ(Bank().SelectPhrase(*z, 0), "");
  drevtest::TempDir dir;
  // The 400 characters go through a save and a load, after which the text is kMaxPhraseText long.
  // BuildIndexes is not called here, so the selection below also shows that loading rebuilds the
  // indexes.
  Bank().Phrases = {{"All", 0, 0, 1.0f, std::string(400, 'x'), false}};
  ASSERT_TRUE(Bank().SaveFile(dir.File("Long.xml")));
  ASSERT_TRUE(Bank().LoadFile(dir.File("Long.xml")));
  ASSERT_EQ(Bank().Phrases.size(), 1u);
  EXPECT_EQ(Bank().Phrases[0].phraseText.size(), kMaxPhraseText);
  EXPECT_EQ(Bank().SelectPhrase(*z, 0).size(), kMaxPhraseText);
}

TEST_F(PhraseTest, ABubbleThatCannotBeMadeIsSkipped) {
  Cog* a = Speaker("NoFile", {60, 20, 60});
  // The speaker is real and only the bubble's file is missing, so this covers a failed creation;
  // no empty entry may be left in Shown.
  Bank().SayPhrase("lost", a->GetID(), "Data/Effects/NoSuchBubble.xml");
  EXPECT_TRUE(Bank().Shown.empty());
}

}  // namespace
}  // namespace gametest
