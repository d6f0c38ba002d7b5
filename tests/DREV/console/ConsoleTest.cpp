#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DREV/base/Assert.h"
#include "DREV/call/EnumArgument.h"
#include "DREV/console/Console.h"
#include "DREV/console/FreeCommand.h"
#include "DREV/console/MemberCommand.h"
#include "common/TempDir.h"

using namespace DREV;

namespace {

// A command target that records what reached it.
struct Probe {
  std::vector<std::string> calls;
  void Plain() { calls.push_back("plain"); }
  void Vec(Vector3 v) { calls.push_back("vec " + ToString(v.x) + " " + ToString(v.y) + " " + ToString(v.z)); }
  void Col(Color c) {
    calls.push_back("col " + ToString(c.r) + " " + ToString(c.g) + " " + ToString(c.b) + " " + ToString(c.a));
  }
  void Num(float f) { calls.push_back("float " + ToString(f)); }
  void Fade(std::string path, float seconds) { calls.push_back("fade " + path + " " + ToString(seconds)); }
  void Position(float x, float y, float z) {
    calls.push_back("pos " + ToString(x) + " " + ToString(y) + " " + ToString(z));
  }
  void Id(uint32_t id) { calls.push_back("id " + ToString(id)); }
  void Wide(double d) { calls.push_back("double " + ToString(d)); }
  void State(EnumArg s) { calls.push_back("state " + ToString(s.value)); }
};

std::vector<std::string> gFreeCalls;
void FreeFade(std::string path, float seconds) { gFreeCalls.push_back("fade " + path + " " + ToString(seconds)); }

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ArgumentBuffer::FreeAll();
    ArgumentBuffer::Allocate(kInitialArgumentBlocks);
  }
  void TearDown() override { SetAssertHandler(nullptr); }

  std::vector<std::string> Messages() {
    std::vector<std::string> out;
    for (const ConsoleLine& l : console.DisplayLines(Console::kDisplayLines)) out.push_back(l.message);
    return out;
  }
  void Type(const std::string& text) {
    for (char ch : text) console.OnKey(static_cast<signed char>(ch));
  }

  Console console;
  Probe probe;
};

TEST_F(ConsoleTest, CommandNamesAreCaseInsensitive) {
  console.AddCommand("Probe", MakeCommand(&probe, &Probe::Plain), "probe");
  for (const char* line : {"PROBE", "Probe", "probe"}) console.Execute(line);
  EXPECT_EQ(probe.calls.size(), 3u);
  EXPECT_NE(console.FindCommand("pRoBe"), nullptr);
  EXPECT_EQ(console.Commands().count("probe"), 1u);
  console.Execute("Foo");
  std::vector<ConsoleLine> lines = console.DisplayLines(1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].message, "Invalid Command: foo");
  EXPECT_EQ(lines[0].type, LOG_ERROR);
}

TEST_F(ConsoleTest, LinesAreEchoedAndMismatchedParametersIgnored) {
  console.Execute("Mes hello world");
  console.Execute("Mes \"hello world\"");
  console.Execute("Mes \"open quote");
  EXPECT_EQ(Messages(), (std::vector<std::string>{"]Mes hello world", "]Mes \"hello world\"", "hello world",
                                                  "]Mes \"open quote", "open quote"}));
  std::vector<ConsoleLine> lines = console.DisplayLines(Console::kDisplayLines);
  EXPECT_EQ(lines[0].type, LOG_COMMANDS);
  EXPECT_EQ(lines[2].type, LOG_GENERAL);
}

TEST_F(ConsoleTest, VectorAndColourParametersReachTheCommand) {
  console.AddCommand("vec", MakeCommand(&probe, &Probe::Vec), "");
  console.AddCommand("col", MakeCommand(&probe, &Probe::Col), "");
  console.AddCommand("num", MakeCommand(&probe, &Probe::Num), "");
  console.Execute("vec vector 1 2");
  console.Execute("col color 0.5");
  console.Execute("vec v(4, 5, 6)");
  console.Execute("num 5.0");
  EXPECT_EQ(probe.calls, (std::vector<std::string>{"vec 1 2 0", "col 0.5 1 1 1", "vec 4 5 6", "float 5"}));
}

TEST_F(ConsoleTest, NumbersAreReadAsTheParameterTypes) {
  console.AddCommand("Fade", MakeCommand(&probe, &Probe::Fade), "");
  console.AddCommand("Pos", MakeCommand(&probe, &Probe::Position), "");
  console.AddCommand("Id", MakeCommand(&probe, &Probe::Id), "");
  console.AddCommand("Wide", MakeCommand(&probe, &Probe::Wide), "");
  console.AddCommand("State", MakeCommand(&probe, &Probe::State), "");
  // A free command makes no signature check, so this is where a mistyped value used to arrive.
  console.AddCommand("FreeFade", MakeCommand(&FreeFade), "");
  struct Case {
    const char* line;
    const char* reached;  // empty: the command did not run
    const char* logged;   // the error entry, empty when none
  };
  const Case cases[] = {
      {"Fade x 4", "fade x 4", ""},
      {"Fade x -2", "fade x -2", ""},
      {"Fade x 4.5", "fade x 4.5", ""},
      {"Pos 100 60 100", "pos 100 60 100", ""},
      {"Id 7", "id 7", ""},
      {"Id 7u", "id 7", ""},
      {"Id 4294967295", "id 4294967295", ""},
      {"Wide 3", "double 3", ""},
      {"FreeFade x 4", "free fade x 4", ""},
      {"State 3", "state 3", ""},
      {"State 3.5", "", "Invalid Argument: State argument 1 \"3.5\" is not a whole number"},
      {"Fade x abc", "", "Invalid Argument: Fade argument 2 \"abc\" is not a number"},
      {"Fade x v 1 2 3", "", "Invalid Argument: Fade argument 2 \"v\" is not a number"},
      {"Id -1", "", "Invalid Argument: Id argument 1 \"-1\" is not an unsigned number"},
      {"Id 4294967296", "", "Invalid Argument: Id argument 1 \"4294967296\" is not an unsigned number"},
      {"Id 2.5", "", "Invalid Argument: Id argument 1 \"2.5\" is not an unsigned number"},
      {"FreeFade x true", "", "Invalid Argument: FreeFade argument 2 \"true\" is not a number"},
      {"FreeFade 5 1", "",
       "Invalid Argument: FreeFade argument 1 \"5\" is not a text (write a number with a leading double quote)"},
  };
  for (const Case& c : cases) {
    probe.calls.clear();
    gFreeCalls.clear();
    console.Execute(c.line);
    std::string reached = !probe.calls.empty() ? probe.calls[0] : !gFreeCalls.empty() ? "free " + gFreeCalls[0] : "";
    EXPECT_EQ(reached, c.reached) << c.line;
    std::vector<ConsoleLine> last = console.DisplayLines(2);
    ASSERT_FALSE(last.empty());
    if (*c.logged) {
      EXPECT_EQ(last.back().message, c.logged) << c.line;
      EXPECT_EQ(last.back().type, LOG_ERROR) << c.line;
      EXPECT_EQ(last.front().message, std::string("]") + c.line) << c.line;
    } else {
      EXPECT_EQ(last.back().message, std::string("]") + c.line) << c.line;
    }
  }
}

TEST_F(ConsoleTest, ADuplicateCommandIsReportedAndReplacesTheOld) {
  std::vector<std::string> reports;
  SetAssertHandler([&](const std::string& expression, const std::string&, const std::string& message) {
    reports.push_back(expression + " | " + message);
    return false;
  });
  console.AddCommand("MES", MakeCommand(&probe, &Probe::Plain), "replacement");
  EXPECT_EQ(reports,
            (std::vector<std::string>{"commands.find(name) == commands.end() | Console Command already added"}));
  console.Execute("mes");
  EXPECT_EQ(probe.calls, (std::vector<std::string>{"plain"}));
  EXPECT_EQ(console.Commands().at("mes").description, "replacement");
}

TEST_F(ConsoleTest, BuiltInCommandsWork) {
  console.Execute("console true");
  EXPECT_TRUE(console.Visible());
  console.Execute("console off");
  EXPECT_FALSE(console.Visible());
  console.Execute("DebugValue fps \"60");
  console.Execute("DebugValue speed fast");
  console.Execute("DebugValue fps 61");  // int: not a (string, string) call
  EXPECT_EQ(console.DebugValues(), (std::map<std::string, std::string>{{"fps", "60"}, {"speed", "fast"}}));
  console.Execute("RemoveDebugValue fps");
  console.Execute("RemoveDebugValue nothing");
  EXPECT_EQ(console.DebugValues(), (std::map<std::string, std::string>{{"speed", "fast"}}));
}

TEST_F(ConsoleTest, ScriptIsEchoedAndDoesNothingElse) {
  console.Execute("Script \"Scripts/a.lua");
  EXPECT_EQ(console.DisplayLines(1).at(0).message, "]Script \"Scripts/a.lua");
  EXPECT_EQ(console.DisplayLines(1).at(0).type, LOG_COMMANDS);
}

TEST_F(ConsoleTest, ListWritesEveryCommandToCommandsTxt) {
  drevtest::TempDir dir;
  ASSERT_FALSE(dir.Path().empty());
  drevtest::InFolder in(dir.Path());
  {
    std::ofstream old("Commands.txt");
    old << "an earlier list that is much longer than the new one will be, so it must be replaced entirely\n";
  }
  console.Execute("list");
  const std::string expected =
      "] console : Shows the console\r\n"
      "] debugvalue : Maps a debug value to the console\r\n"
      "] list : List console commands\r\n"
      "] mes : Message the console\r\n"
      "] removedebugvalue : Removes a debug value\r\n"
      "] script : Run a console script\r\n";
  EXPECT_EQ(drevtest::ReadFile("Commands.txt"), expected);
  std::vector<std::string> m = Messages();
  ASSERT_EQ(m.size(), 7u);
  EXPECT_EQ(m[0], "]list");
  EXPECT_EQ(m[1], "] console : Shows the console");
}

TEST_F(ConsoleTest, CogPrefixNeedsTheCogManager) {
  console.Execute("c 12 Damage 5.0");
  EXPECT_EQ(console.DisplayLines(1).at(0).message, "Invalid Command: no cog manager to address cogs");
}

TEST_F(ConsoleTest, CogPrefixAddressesOneCog) {
  std::vector<std::string> calls;
  CogAccess access;
  access.findByID = [](uint32_t id) { return id == 12 ? 12u : 0u; };
  access.findByName = [](const std::string& name) { return name == "Camera" ? 3u : 0u; };
  access.call = [&](uint32_t id, const std::string& function, ArgumentCursor& args) {
    args.SeekStart();
    calls.push_back(ToString(id) + " " + function + " " + ToString(args.TypeWord()) + " " +
                    ToString(args.TypeWord() == TYPE_FLOAT ? args.Pop<float>() : 0.0f));
  };
  console.SetCogAccess(access);
  struct Case {
    const char* line;
    const char* logged;
  };
  const Case cases[] = {
      {"c", "Invalid Command: No Cog ID "},
      {"c 99 Foo", "Invalid Command: No Cog with given ID"},
      {"cog Nobody Foo", "Invalid Command: No Cog with given ID"},
      {"c 12", "Invalid Command: No Command Given"},
      {"c 12 Damage 5.0", "]c 12 Damage 5.0"},
      {"COG Camera SetZoom 2.0", "]COG Camera SetZoom 2.0"},
  };
  for (const Case& c : cases) {
    console.Execute(c.line);
    EXPECT_EQ(console.DisplayLines(1).at(0).message, c.logged) << c.line;
  }
  EXPECT_EQ(calls, (std::vector<std::string>{"12 Damage 102 5", "3 SetZoom 102 2"}));

  // Knowing the function's signature, a whole number reaches a float parameter.
  calls.clear();
  access.signature = [](uint32_t, const std::string& function, uint32_t& signature) {
    signature = TYPE_FLOAT;
    return function == "SetZoom";
  };
  console.SetCogAccess(access);
  console.Execute("cog Camera SetZoom 2");
  console.Execute("cog Camera SetZoom far");
  EXPECT_EQ(console.DisplayLines(1).at(0).message, "Invalid Argument: SetZoom argument 1 \"far\" is not a number");
  console.Execute("c 12 Damage 5");  // no such function known: passed on as typed
  EXPECT_EQ(calls, (std::vector<std::string>{"3 SetZoom 102 2", "12 Damage 101 0"}));
}

TEST_F(ConsoleTest, BlankLinesDoNothing) {
  console.Execute("");
  console.Execute("  , ,,");
  EXPECT_TRUE(Messages().empty());
  console.OnKey(13);
  console.OnKey(1);
  EXPECT_EQ(console.GetInputLine(), "") << "nothing entered the history";
}

TEST_F(ConsoleTest, InputLineKeys) {
  struct Case {
    const char* what;
    std::vector<int> keys;
    std::string line;
    int cursor;
  };
  const Case cases[] = {
      {"typing", {'a', 'b', 'c'}, "abc", 3},
      {"left and insert", {'a', 'c', 4, 'b'}, "abc", 2},
      {"left stops at 0", {'a', 4, 4, 4, 'x'}, "xa", 1},
      {"right stops at the end", {'a', 'b', 4, 4, 3, 3, 3, 'c'}, "abc", 3},
      {"delete at the cursor", {'a', 'b', 'c', 4, 4, 5}, "ac", 1},
      {"delete at the end", {'a', 5}, "a", 1},
      {"backspace", {'a', 'b', 'c', 4, 8}, "ac", 1},
      {"backspace at 0", {'a', 4, 8}, "a", 0},
      {"control codes are not text", {'a', 9, 27, 0, 'b'}, "ab", 2},
      {"high characters", {-23, 'x'}, "\xE9x", 2},
      {"global keys are not text", {'a', 96, 6, 7, 'b'}, "ab", 2},
  };
  for (const Case& c : cases) {
    Console fresh;
    fresh.OnKey(13);
    ASSERT_TRUE(fresh.InputActive());
    for (int k : c.keys) fresh.OnKey(k);
    EXPECT_EQ(fresh.GetInputLine(), c.line) << c.what;
    EXPECT_EQ(fresh.Cursor(), c.cursor) << c.what;
  }
}

TEST_F(ConsoleTest, EnterOpensTypingThenRunsTheLine) {
  Type("ignored");
  EXPECT_EQ(console.GetInputLine(), "") << "keys do not edit while typing is off";
  console.OnKey(13);
  EXPECT_TRUE(console.InputActive());
  Type("mes \"hi");
  console.OnKey(13);
  EXPECT_FALSE(console.InputActive());
  EXPECT_EQ(console.GetInputLine(), "");
  EXPECT_EQ(console.Cursor(), 0);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"]mes \"hi", "hi"}));
  console.OnKey(13);
  console.OnKey(13);
  EXPECT_FALSE(console.InputActive()) << "Enter on an empty line only toggles";
}

TEST_F(ConsoleTest, HistoryWalksBackThroughTwentySlots) {
  for (int i = 1; i <= 25; ++i) console.Execute("line" + ToString(i));
  console.OnKey(13);
  std::vector<std::string> seen;
  for (int i = 0; i < 21; ++i) {
    console.OnKey(1);
    seen.push_back(console.GetInputLine());
    EXPECT_EQ(console.Cursor(), int(console.GetInputLine().size()));
  }
  std::vector<std::string> expected;
  for (int i = 25; i >= 6; --i) expected.push_back("line" + ToString(i));
  expected.push_back("line25");
  EXPECT_EQ(seen, expected);
  console.OnKey(2);
  EXPECT_EQ(console.GetInputLine(), "line6") << "Down from the 21st Up is the slot after the newest";
}

TEST_F(ConsoleTest, HistoryBeforeTheRingFills) {
  console.Execute("first");
  console.Execute("second");
  console.OnKey(13);
  console.OnKey(1);
  EXPECT_EQ(console.GetInputLine(), "second");
  console.OnKey(1);
  EXPECT_EQ(console.GetInputLine(), "first");
  console.OnKey(1);
  EXPECT_EQ(console.GetInputLine(), "") << "a slot never written holds an empty line";
  console.OnKey(2);
  console.OnKey(2);
  EXPECT_EQ(console.GetInputLine(), "second");
}

TEST_F(ConsoleTest, PageUpScrollsBackAtMostPastTheShownLines) {
  for (int i = 0; i < 5; ++i) console.Log("few " + ToString(i), LOG_GENERAL);
  console.OnKey(6);
  EXPECT_EQ(console.Scroll(), 0) << "fewer lines than the overlay shows";
  for (int i = 0; i < 25; ++i) console.Log("entry " + ToString(i), LOG_GENERAL);
  EXPECT_EQ(console.DisplayCount(), 19);
  console.OnKey(6);
  console.OnKey(6);
  EXPECT_EQ(console.Scroll(), 1);
  std::vector<ConsoleLine> shown = console.DisplayLines();
  ASSERT_EQ(shown.size(), 18u);
  EXPECT_EQ(shown.front().message, "entry 6");
  EXPECT_EQ(shown.back().message, "entry 23");
  console.Log("new", LOG_GENERAL);
  EXPECT_EQ(console.Scroll(), 0) << "a new entry brings the display back to the newest line";
  console.OnKey(6);
  console.OnKey(7);
  console.OnKey(7);
  EXPECT_EQ(console.Scroll(), 0);
}

TEST_F(ConsoleTest, FunctionKeysReachTheEngineAlsoWhileTyping) {
  console.OnKey(212);
  console.OnKey(211);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"No engine loop to end", "No engine to restart"}));
  int ended = 0, restarted = 0;
  console.SetHooks(ConsoleHooks{nullptr, [&] { ++restarted; }, [&] { ++ended; }});
  console.OnKey(13);
  Type("ab");
  console.OnKey(212);
  console.OnKey(211);
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(restarted, 1);
  EXPECT_EQ(console.GetInputLine(), "ab");
  console.SetHooks({});
}

TEST_F(ConsoleTest, BackQuoteTogglesTheConsole) {
  EXPECT_FALSE(console.Visible());
  console.OnKey(96);
  EXPECT_TRUE(console.Visible());
  console.OnKey(96);
  EXPECT_FALSE(console.Visible());
}

// The line opens and closes with the console, and stays open for the next command while the
// console shows; hidden, Enter alone opens and closes it.
TEST_F(ConsoleTest, TheLineOpensWithTheConsoleAndStaysOpenWhileItShows) {
  struct Step {
    std::string keys;  // '`' back-quote, '\n' Enter
    bool visible, typing;
    const char* line;
  };
  const Step steps[] = {
      {"`", true, true, ""},           {"mes \"one", true, true, "mes \"one"},
      {"\n", true, true, ""},          {"\n", true, true, ""},
      {"mes \"two\n", true, true, ""}, {"ab`", false, false, "ab"},
      {"cd", false, false, "ab"},      {"`", true, true, "ab"},
      {"`\n", false, true, "ab"},      {"\n", false, false, ""},
      {"\n", false, true, ""},
  };
  for (const Step& s : steps) {
    for (char c : s.keys) console.OnKey(c == '`' ? 96 : c == '\n' ? 13 : c);
    EXPECT_EQ(console.Visible(), s.visible) << s.keys;
    EXPECT_EQ(console.InputActive(), s.typing) << s.keys;
    EXPECT_EQ(console.GetInputLine(), s.line) << s.keys;
  }
  EXPECT_EQ(Messages(), (std::vector<std::string>{"]mes \"one", "one", "]mes \"two", "two", "Invalid Command: ab"}));
  // The back-quote is always the console's; every other key only while the line is open.
  EXPECT_TRUE(console.TakesKey(96));
  EXPECT_TRUE(console.TakesKey('W'));
  console.OnKey(13);
  EXPECT_FALSE(console.InputActive());
  EXPECT_TRUE(console.TakesKey(96));
  EXPECT_FALSE(console.TakesKey('W'));
  EXPECT_FALSE(console.TakesKey(13));
}

TEST_F(ConsoleTest, LinesOfAnyLengthAndContentAreSafe) {
  uint32_t seed = 99;
  const std::string alphabet = " ,\"()vcolrtu1.-5dmesMES\x01\xff";
  for (int n = 0; n < 300; ++n) {
    std::string line;
    int length = n == 0 ? 20000 : n % 40;
    for (int i = 0; i < length; ++i) {
      seed = seed * 214013u + 2531011u;
      line += alphabet[(seed >> 16) % alphabet.size()];
    }
    console.Execute(line);
  }
  EXPECT_EQ(ArgumentBuffer::FreeCount(), ArgumentBuffer::TotalCount()) << "every block came back";
}

TEST_F(ConsoleTest, InstanceIsOneConsole) {
  EXPECT_EQ(&Console::Instance(), &Console::Instance());
  EXPECT_NE(Console::Instance().FindCommand("list"), nullptr);
}

}  // namespace
