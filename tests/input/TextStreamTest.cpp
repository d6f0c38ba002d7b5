// Text streams: one character per press, Shift, Backspace, the lowest key deciding, and the
// keyboard they hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IOTestSupport.h"
#include "input/ControlMap.h"
#include "input/TextStream.h"

using namespace DREV;
using namespace iotest;

namespace {

class TextStreamTest : public IOFixture {
 protected:
  // The stream belongs to its cog, so the pointer must not be used after DestroyAll. Gives null
  // when the cog could not be created.
  TextStream* MakeTypist() {
    MakeComposer("Typist", {COMP_TEXTSTREAM, kRecorderID});
    Cog* cog = CogManager::Instance().Create("Typist");
    return cog ? static_cast<TextStream*>(cog->GetComponent(COMP_TEXTSTREAM)) : nullptr;
  }
  int UpdateTextCalls() const { return int(std::count(Calls().begin(), Calls().end(), "UpdateText")); }
};

struct TypingRow {
  const char* what;
  std::vector<std::vector<int>> turns;  // the keys down in each turn
  const char* text;
  int updates;
};

TEST_F(TextStreamTest, TypesOneCharacterPerPress) {
  // Where a held lower key hides a new one, Q stays the lowest key in the second turn and types
  // nothing more; when it goes up, W becomes the lowest and types, though it was already down.
  // Shift (42) must not count as the lowest key, or it would hide Z (44). A held Backspace removes
  // one character but tells the cog each turn: 2 letters plus 3 turns make 5 updates.
  const TypingRow rows[] = {
      {"two letters", {{kQ}, {}, {kW}, {}}, "qw", 2},
      {"held key types once", {{kQ}, {kQ}, {kQ}, {}}, "q", 1},
      {"same key again after a turn without keys", {{kQ}, {}, {kQ}}, "qq", 2},
      {"left shift upper-cases letters above its code", {{kLShift}, {kLShift, kZ}, {kLShift}, {kLShift, kQ}}, "ZQ", 2},
      {"right shift", {{kRShift, kA}}, "A", 1},
      {"shift leaves other characters", {{kLShift, kOne}, {}, {kLShift, kPeriod}}, "1.", 2},
      {"lower code decides", {{kW, kQ}}, "q", 1},
      {"held lower key hides a new one", {{kQ}, {kQ, kW}, {kW}}, "qw", 2},
      {"function key types nothing", {{kF1}, {}, {kA}}, "a", 1},
      {"backspace on empty text still tells the cog", {{kBack}, {}}, "", 1},
      {"held backspace removes one and tells every turn", {{kQ}, {}, {kW}, {}, {kBack}, {kBack}, {kBack}}, "q", 5},
      {"backspace again after letting go", {{kQ}, {}, {kW}, {}, {kBack}, {}, {kBack}}, "", 4},
  };
  Start();
  for (const TypingRow& r : rows) {
    CogManager::Instance().DestroyAll();
    Calls().clear();
    // A row may end with keys down. This turn without keys lets them go before the new stream
    // exists, so they cannot pass for held keys in the next row.
    TurnWith({});
    TextStream* t = MakeTypist();
    ASSERT_NE(t, nullptr);
    t->Activate();
    for (const auto& keys : r.turns) {
      plat::KeyboardState k;
      for (int code : keys) k.keys[code] = plat::kDownBit;
      system->SetKeyboard(k);
      io->Update();
    }
    EXPECT_EQ(t->GetText(), r.text) << r.what;
    EXPECT_EQ(UpdateTextCalls(), r.updates) << r.what;
  }
}

// Being active is what takes the keyboard, not typing: the capture lasts through a turn without
// keys and is gone in the turn after Deactivate. Each change is followed by a turn before the
// capture is checked.
TEST_F(TextStreamTest, ActiveStreamHoldsTheKeyboard) {
  Start();
  TextStream* t = MakeTypist();
  ASSERT_NE(t, nullptr);
  TurnWith({kW});
  EXPECT_FALSE(io->IsKeyboardCaptured());
  EXPECT_TRUE(io->IsKeyDown("W"));
  EXPECT_EQ(t->GetText(), "");  // inactive: collects nothing
  t->Activate();
  TurnWith({kA});
  EXPECT_TRUE(io->IsKeyboardCaptured());
  // The capture stops the control maps only: game code's key queries still answer.
  EXPECT_TRUE(io->IsKeyDown("A"));
  EXPECT_TRUE(io->IsCharKeyDown('a'));
  TurnWith({});
  EXPECT_TRUE(io->IsKeyboardCaptured());
  t->Deactivate();
  TurnWith({kA});
  EXPECT_FALSE(io->IsKeyboardCaptured());
  EXPECT_TRUE(io->IsKeyDown("A"));
  EXPECT_EQ(t->GetText(), "a");  // kept after deactivating
  t->Activate();
  EXPECT_EQ(t->GetText(), "");  // a fresh text
}

TEST_F(TextStreamTest, ConsoleLineStopsTyping) {
  Start();
  TextStream* t = MakeTypist();
  ASSERT_NE(t, nullptr);
  t->Activate();
  SetConsoleOpen(true);
  TurnWith({kQ});
  // The line closes before the last turn, so the empty text also shows that the Q pressed
  // meanwhile was not kept for later.
  SetConsoleOpen(false);
  TurnWith({});
  EXPECT_EQ(t->GetText(), "");
}

}  // namespace
