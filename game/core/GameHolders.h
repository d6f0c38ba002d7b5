#pragma once
// The logic drev's holders of the phrase bank and the squad list. The speech switch is the
// bank's first field; the phrases and the squads themselves come with the Zorblins.
namespace DREV {

struct PhraseBank {
  bool SpeechOn = true;  // "ZorblinSpeech"
};

class SquadList {
 public:
  // Once per turn.
  void Update() {}
};

}  // namespace DREV
