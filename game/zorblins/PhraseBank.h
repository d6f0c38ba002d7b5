#pragma once
// What Zorblins say: the phrases of "Config/PhraseBank.xml" by kind name and situation (and by
// effect for status effects), picked by chance and shown in speech bubbles that follow the
// speaker, kept few and apart. The logic drev owns the bank; PhraseComp marks a bubble cog.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "DREV/cog/CompID.h"
#include "DREV/cog/Component.h"
#include "DREV/cog/ComponentFactory.h"

namespace DREV {

class BaseZorblin;
class Cog;
class PhraseComp;
class Stream;

// Phrase situations.
enum PhraseSituation : int32_t {
  kSayArrive = 0,
  kSayDeath = 1,
  kSayGrabbed = 2,
  kSayReleased = 3,
  kSaySpecial = 4,
  kSayCelebrate = 5,
  kSayDeciding = 6,
  kSayWalking = 7,
  kSayEffect = 8,
  kSayBump = 9,
};

constexpr const char* kSpeechBubbleFile = "Data/Effects/SpeechBubble.xml";
constexpr const char* kDeathBubbleFile = "Data/Effects/DeathSpeechBubble.xml";
constexpr const char* kBomberBubbleFile = "Data/Effects/BomberSpeechBubble.xml";
// Longest phrase text and kind name kept; longer ones are cut (and reported) on reading.
constexpr size_t kMaxPhraseText = 127;
constexpr size_t kMaxPhraseName = 31;

struct PhraseInfo {
  std::string zorblinName;
  int32_t situation = 0;
  int32_t statusEffect = 0;
  float percentChance = 0;
  std::string phraseText;
  bool UseThoughtBubble = false;
};
constexpr int kPhraseInfoSize = 72;
constexpr int kPhraseBankSize = 64;

class PhraseBank {
 public:
  PhraseBank() = default;
  ~PhraseBank();
  PhraseBank(const PhraseBank&) = delete;
  PhraseBank& operator=(const PhraseBank&) = delete;

  // The bank the Zorblins reach (the logic drev's), or null.
  static PhraseBank* Current();
  static void SetCurrent(PhraseBank* bank);
  // Registers "SayPhrase", "SayPhraseScript" and "EndCurrentPhrase" once per process.
  static void RegisterCommands();

  void Serialize(Stream& stream);
  // Reads the file and builds the indexes; a missing or damaged file is reported and leaves
  // what was read (nothing, for a missing one).
  bool LoadFile(const std::string& fileName);
  bool SaveFile(const std::string& fileName);
  // Both indexes from the phrase list, in phrase order.
  void BuildIndexes();

  std::string SelectPhrase(const BaseZorblin& zorblin, int situation) const;
  void SayForSituation(const BaseZorblin& zorblin, int situation);
  // Shown unless speech is off, the cog has a bubble, there are enough bubbles or one is near.
  void SayPhrase(std::string text, uint32_t cogID, std::string bubbleFile);
  // The cog's bubble goes and the new one is shown regardless of the limits.
  void ReplaceBubble(const std::string& text, uint32_t cogID, const std::string& bubbleFile);
  void SayPhraseScript(std::string text, Cog* cog);
  void EndCurrentPhrase(Cog* cog);
  // The bubble cog, or null when it cannot be made.
  Cog* ShowBubble(const std::string& text, uint32_t cogID, const std::string& bubbleFile);
  // The bubble shown for the speaker, or null.
  PhraseComp* BubbleOf(uint32_t cogID) const;

  // PhraseComp's own entries.
  void AddBubble(PhraseComp* bubble);
  void RemoveBubble(PhraseComp* bubble);

  bool SpeechOn = true;  // "ZorblinSpeech"
  int MaxBubbles = 10;
  std::vector<PhraseInfo> Phrases;
  std::map<std::string, std::map<int, std::vector<size_t>>> NameIndex;
  std::map<int, std::vector<size_t>> EffectIndex;
  std::vector<PhraseComp*> Shown;
};

// The phrase of the situation for the Zorblin, through the current bank; nothing without one.
void SayForSituation(const BaseZorblin& zorblin, int situation);
// The same pick without showing it; "" without a bank.
std::string SelectPhraseFor(const BaseZorblin& zorblin, int situation);

// Marks a speech-bubble cog: enters the current bank's shown list while it lives.
class PhraseComp : public Component {
 public:
  PhraseComp();
  ~PhraseComp() override;
  PhraseComp(const PhraseComp&) = delete;
  PhraseComp& operator=(const PhraseComp&) = delete;
  std::string GetTypeName() const override { return "PhraseComp"; }
  int GetCompID() const override { return COMP_PHRASECOMP; }
  // The bank forgets its bubbles before it goes.
  void ForgetBank() { mBank = nullptr; }

  int32_t SpeakerID = -1;

 private:
  PhraseBank* mBank = nullptr;
};

class PhraseCompFactory : public TypedComponentFactory<PhraseComp> {
 public:
  static PhraseCompFactory& Instance();
};

}  // namespace DREV
