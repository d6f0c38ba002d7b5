/*
 * Loads phrases into a list, indexes them by position and turns a Zorblin's situation into a
 * bubble cog. A request runs from SayForSituation through SelectPhrase, which draws by chance, to
 * SayPhrase, which applies the limits, and on to ShowBubble. Bubbles enter and leave Shown through
 * PhraseComp's constructor and destructor, so that list is what the limits are checked against.
 * The indexes hold positions in Phrases and must be rebuilt after any change to it.
 */
#include "game/zorblins/PhraseBank.h"

#include <algorithm>

#include "DREV/base/Files.h"
#include "DREV/base/Log.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogCallArgs.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "DREV/console/Console.h"
#include "DREV/console/ForwardCommand.h"
#include "DREV/math/Random.h"
#include "DREV/stream/Serialization.h"
#include "DREV/stream/XMLLoader.h"
#include "DREV/stream/XMLWriter.h"
#include "game/zorblins/BaseZorblin.h"
#include "game/zorblins/FollowerComp.h"
#include "game/zorblins/ZorblinWorld.h"
#include "graphics/effects/Effect.h"

namespace DREV {

namespace {
PhraseBank* gBank = nullptr;

constexpr float kBubbleSpacing2 = 1000.0f;  // bubbles stay about 31.6 units apart
constexpr float kBubbleHeight = 10.0f;

void Bound(std::string& text, size_t limit, const char* what) {
  if (text.size() <= limit) return;
  // The message is built before the cut so that the log shows the whole text.
  Log(std::string("Phrase bank: a ") + what + " longer than " + std::to_string(limit) + " characters is cut: " + text,
      LOG_ERROR);
  text.resize(limit);
}

void SerializePhrase(Stream& s, PhraseInfo& p) {
  SerializeLeaf(s, "zorblinName", p.zorblinName);
  SerializeEnumInt(s, "situation", "PhraseSituation", p.situation);
  SerializeEnumInt(s, "statusEffect", "EffectState", p.statusEffect);
  SerializeLeaf(s, "percentChance", p.percentChance);
  SerializeLeaf(s, "phraseText", p.phraseText);
  SerializeLeaf(s, "UseThoughtBubble", p.UseThoughtBubble);
}
}  // namespace

PhraseBank* PhraseBank::Current() { return gBank; }
void PhraseBank::SetCurrent(PhraseBank* bank) { gBank = bank; }

PhraseBank::~PhraseBank() {
  // Bubble cogs may outlive the bank. Once they forget it, their destructors no longer call
  // RemoveBubble on a bank that is gone.
  for (PhraseComp* bubble : Shown) bubble->ForgetBank();
  Shown.clear();
  if (gBank == this) gBank = nullptr;
}

void PhraseBank::RegisterCommands() {
  Console& c = Console::Instance();
  // The commands receive the lookup function, not a bank, so registering them ties them to no
  // particular bank object.
  constexpr auto bank = &PhraseBank::Current;
  c.AddCommandOnce("SayPhrase", MakeForwardProcedure<bank, &PhraseBank::SayPhrase>(), "");
  c.AddCommandOnce("SayPhraseScript", MakeForwardProcedure<bank, &PhraseBank::SayPhraseScript>(), "");
  c.AddCommandOnce("EndCurrentPhrase", MakeForwardProcedure<bank, &PhraseBank::EndCurrentPhrase>(), "");
}

void PhraseBank::Serialize(Stream& s) {
  if (s.StartElement("list", "zorblinPhrases", false, 1, &Phrases)) {
    SerializeRecordList(s, Phrases, kPhraseInfoSize, SerializePhrase);
    s.EndElement("list", false);
  }
}

bool PhraseBank::LoadFile(const std::string& fileName) {
  Phrases.clear();
  bool valid = false;
  if (!FileExists(fileName)) {
    Log("Phrase bank file missing: " + fileName + "; the Zorblins stay silent", LOG_ERROR);
  } else {
    XMLLoader loader(fileName);
    const bool found = loader.StartElement("serializable", nullptr, false, kPhraseBankSize, this);
    if (found) {
      Serialize(loader);
      loader.EndElement("serializable", false);
    }
    valid = found && loader.IsValid();
    loader.Close();
    if (!valid) Log("Phrase bank file malformed: " + fileName + "; phrases read before the fault are kept", LOG_ERROR);
  }
  // Cutting must come before BuildIndexes, since names are index keys: a 40-character name is
  // filed under its first 31. Both steps also run after a failed read, so the indexes match
  // whatever was kept.
  for (PhraseInfo& p : Phrases) {
    Bound(p.phraseText, kMaxPhraseText, "phrase");
    Bound(p.zorblinName, kMaxPhraseName, "kind name");
  }
  BuildIndexes();
  return valid;
}

bool PhraseBank::SaveFile(const std::string& fileName) {
  XMLWriter writer(fileName);
  if (writer.StartElement("serializable", nullptr, false, kPhraseBankSize, this)) {
    Serialize(writer);
    writer.EndElement("serializable", false);
  }
  const bool ok = writer.IsValid();
  writer.Close();
  return ok;
}

void PhraseBank::BuildIndexes() {
  NameIndex.clear();
  EffectIndex.clear();
  for (size_t i = 0; i < Phrases.size(); ++i) {
    const PhraseInfo& p = Phrases[i];
    // Effect phrases are filed by status effect alone; their zorblinName plays no part in the
    // choice.
    if (p.situation == kSayEffect) {
      EffectIndex[p.statusEffect].push_back(i);
    } else {
      NameIndex[p.zorblinName][p.situation].push_back(i);
    }
  }
}

// Phrases are tried in list order, each with its own draw, and the first to win is taken, so
// earlier ones are favoured. percentChance is a fraction: two phrases of 0.5 come up 50% and 25%
// of the time, and 25% of the calls stay silent.
std::string PhraseBank::SelectPhrase(const BaseZorblin& z, int situation) const {
  auto pick = [this](const std::vector<size_t>& list) -> const PhraseInfo* {
    for (size_t i : list) {
      const PhraseInfo& p = Phrases[i];
      if (p.percentChance > RandFloat(0.0f, 1.0f)) return &p;
    }
    return nullptr;
  };
  if (situation == kSayEffect) {
    auto it = EffectIndex.find(z.CurrentEffect);
    if (it == EffectIndex.end()) return "";
    const PhraseInfo* p = pick(it->second);
    return p ? p->phraseText : "";
  }
  // The kind's own phrases go first; "All" gets its turn only when they are absent or all lose
  // their draw.
  for (const std::string& name : {z.KindName(), std::string("All")}) {
    auto kind = NameIndex.find(name);
    if (kind == NameIndex.end()) continue;
    auto list = kind->second.find(situation);
    if (list == kind->second.end()) continue;
    if (const PhraseInfo* p = pick(list->second)) return p->phraseText;
  }
  return "";
}

void PhraseBank::SayForSituation(const BaseZorblin& z, int situation) {
  if (!SpeechOn || !z.Owner()) return;
  const std::string text = SelectPhrase(z, situation);
  if (!text.empty()) SayPhrase(text, z.Owner()->GetID(), kSpeechBubbleFile);
}

PhraseComp* PhraseBank::BubbleOf(uint32_t cogID) const {
  for (PhraseComp* b : Shown) {
    if (b->SpeakerID == int32_t(cogID)) return b;
  }
  return nullptr;
}

void PhraseBank::SayPhrase(std::string text, uint32_t cogID, std::string bubbleFile) {
  if (!SpeechOn) return;
  if (BubbleOf(cogID)) return;
  // A negative MaxBubbles would become a huge size_t and lift the limit; clamped to 0 it allows no
  // bubbles.
  if (Shown.size() >= size_t(std::max(MaxBubbles, 0))) return;
  Positional* speaker = zorworld::PositionalOf(CogManager::Instance().AccessCog(cogID));
  if (!speaker) return;
  // Spacing is measured from the new speaker to the existing bubbles, not to their speakers: 30
  // units away gives 900 and refuses, 32 gives 1024 and passes.
  for (PhraseComp* b : Shown) {
    Positional* p = b->GetPositional();
    if (!p) continue;
    const Vector3 d = p->Position - speaker->Position;
    if (d.x * d.x + d.y * d.y + d.z * d.z < kBubbleSpacing2) return;
  }
  ShowBubble(text, cogID, bubbleFile);
}

// The old bubble is taken down first, so it is gone even if the new one cannot be made. SpeechOn
// is not consulted here.
void PhraseBank::ReplaceBubble(const std::string& text, uint32_t cogID, const std::string& bubbleFile) {
  if (PhraseComp* old = BubbleOf(cogID)) {
    if (Cog* cog = old->GetOwner()) cog->Destroy();
    // Queued, it would still hold the speaker's place until the turn ends.
    RemoveBubble(old);
    old->ForgetBank();
  }
  ShowBubble(text, cogID, bubbleFile);
}

void PhraseBank::SayPhraseScript(std::string text, Cog* cog) {
  if (!cog) return;
  ReplaceBubble(text, cog->GetID(), kSpeechBubbleFile);
  zorworld::PlaySound(cog, "Hit");
}

void PhraseBank::EndCurrentPhrase(Cog* cog) {
  if (!cog) return;
  if (PhraseComp* b = BubbleOf(cog->GetID())) {
    if (Cog* owner = b->GetOwner()) owner->Destroy();
    RemoveBubble(b);
    b->ForgetBank();
  }
}

Cog* PhraseBank::ShowBubble(const std::string& text, uint32_t cogID, const std::string& bubbleFile) {
  if (!CogManager::Instance().AccessCog(cogID)) return nullptr;
  Cog* bubble = CogManager::Instance().Create(bubbleFile);
  if (!bubble) {
    zorworld::ReportOnce("Speech bubble \"" + bubbleFile + "\" cannot be made; bubbles of it are skipped");
    return nullptr;
  }
  if (auto* f = static_cast<FollowerComp*>(bubble->GetComponent(COMP_FOLLOWERCOMP))) {
    f->followedObjID = cogID;
    f->UseCameraUp = true;
    f->UpHeight = kBubbleHeight;
  }
  // PhraseComp's constructor has already entered the bubble in the current bank with SpeakerID -1.
  // Only with the id set here can BubbleOf find it, which keeps a speaker to one bubble.
  if (auto* p = static_cast<PhraseComp*>(bubble->GetComponent(COMP_PHRASECOMP))) p->SpeakerID = int32_t(cogID);
  if (auto* e = static_cast<Effect*>(bubble->GetComponent(COMP_EFFECT))) {
    e->GetAnimation().LoopAnimation = false;
    // The text goes into the first font effect; a bubble file without one is shown with no phrase.
    if (!e->FontEffects.empty()) e->FontEffects[0].Text = text;
  }
  return bubble;
}

// Duplicates are refused because RemoveBubble takes out a single entry; a second one would be left
// pointing at a destroyed component.
void PhraseBank::AddBubble(PhraseComp* b) {
  if (std::find(Shown.begin(), Shown.end(), b) == Shown.end()) Shown.push_back(b);
}

void PhraseBank::RemoveBubble(PhraseComp* b) {
  auto it = std::find(Shown.begin(), Shown.end(), b);
  if (it == Shown.end()) return;
  *it = Shown.back();
  // The last entry has filled the gap, so the order of Shown is not kept.
  Shown.pop_back();
}

void SayForSituation(const BaseZorblin& z, int situation) {
  if (PhraseBank* bank = PhraseBank::Current()) bank->SayForSituation(z, situation);
}

std::string SelectPhraseFor(const BaseZorblin& z, int situation) {
  PhraseBank* bank = PhraseBank::Current();
  return bank ? bank->SelectPhrase(z, situation) : std::string();
}

// The bank is remembered from construction, so the destructor leaves the same bank it entered even
// if the current one has changed since.
PhraseComp::PhraseComp() : mBank(PhraseBank::Current()) {
  if (mBank) mBank->AddBubble(this);
}

PhraseComp::~PhraseComp() {
  if (mBank) mBank->RemoveBubble(this);
}

PhraseCompFactory& PhraseCompFactory::Instance() {
  static PhraseCompFactory f;
  return f;
}

}  // namespace DREV
