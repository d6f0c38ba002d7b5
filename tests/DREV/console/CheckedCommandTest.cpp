// Commands with argument ranges: an argument outside is clamped in place or refuses the call,
// one of another kind refuses it, each logged once; arguments without a range pass untouched.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DREV/console/CheckedCommand.h"
#include "DREV/console/Console.h"
#include "DREV/console/FreeCommand.h"

using namespace DREV;

namespace {

std::vector<std::string> gCalls;

void Volume(std::string who, int volume, float pan) {
  gCalls.push_back(who + " " + std::to_string(volume) + " " + std::to_string(int(pan * 10)));
}

int Logged(const std::string& text) {
  int n = 0;
  for (const ConsoleLine& l : Console::Instance().DisplayLines(Console::kDisplayLines))
    n += l.message.find(text) != std::string::npos;
  return n;
}

TEST(CheckedCommand, ClampsRefusesAndLogsOnce) {
  ArgumentBuffer::Allocate(kInitialArgumentBlocks);
  Console& c = Console::Instance();
  c.AddCommand("TestCheckedVolume", MakeCommand(&Volume), "volume of a voice",
               {{1, ValueRange{0, 255}}, {2, ValueRange{-1, 1, true}}});
  const struct {
    const char* line;
    const char* call;  // nullptr: refused
  } rows[] = {
      {"TestCheckedVolume \"a\" 100 0.5", "a 100 5"},
      {"TestCheckedVolume \"b\" -100000 0.5", "b 0 5"},
      {"TestCheckedVolume \"c\" 999 -0.5", "c 255 -5"},
      {"TestCheckedVolume \"d\" -100000 0.5", "d 0 5"},  // the same argument again: logged once
      {"TestCheckedVolume \"e\" 10 7.5", nullptr},
      {"TestCheckedVolume \"f\" loud 0.5", nullptr},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.line);
    gCalls.clear();
    c.Execute(r.line);
    if (r.call) {
      ASSERT_EQ(gCalls.size(), 1u);
      EXPECT_EQ(gCalls[0], r.call);
    } else {
      EXPECT_TRUE(gCalls.empty());
    }
  }
  EXPECT_EQ(Logged("TestCheckedVolume: argument 2 -100000 is outside 0 .. 255; clamped to 0"), 1);
  EXPECT_EQ(Logged("TestCheckedVolume: argument 2 999 is outside 0 .. 255; clamped to 255"), 0);  // same place
  EXPECT_EQ(Logged("TestCheckedVolume: argument 3 7.5 is outside -1 .. 1; refused"), 1);
  // The console's line reader refuses a word for a number before the command sees it; given
  // one all the same (a script's text), the command refuses it itself, once logged.
  EXPECT_EQ(Logged("Invalid Argument: TestCheckedVolume argument 2 \"loud\""), 1);
  Command* command = c.FindCommand("TestCheckedVolume");
  ASSERT_NE(command, nullptr);
  for (int i = 0; i < 2; ++i) {
    ArgumentCursor args = ArgumentBuffer::Acquire();
    args.PushString("g");
    args.PushString("loud");
    args.Push(0.5f);
    gCalls.clear();
    EXPECT_FALSE(command->Call(args));
    EXPECT_TRUE(gCalls.empty());
  }
  EXPECT_EQ(Logged("TestCheckedVolume: argument 2 is not a whole number; refused"), 1);
}

}  // namespace
