/*
 * Runs small Lua chunks through the one ScriptSystem instance and checks what they did. A chunk
 * answers by calling D.TestReport, which fills Reports, and engine messages are caught by a
 * LogWatch that lives around the calls under test. The cases cover the life of the state (Init,
 * Restart, Close), error logging, the per-frame Update, values passed in both directions, and
 * which library functions a script may reach. Since the script system and the console are shared
 * by all tests, the fixture opens a state before each test and closes it afterwards, while
 * registered commands stay.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include "platform/sys/Random.h"

#include <filesystem>
#include <string>

#include "../ScriptTestSupport.h"
#include "DREV/base/Assert.h"
#include "DREV/call/ArgumentBuffer.h"
#include "DREV/call/rConfig.h"
#include "DREV/console/Command.h"
#include "DREV/console/Console.h"
#include "DREV/console/FreeCommand.h"
#include "DREV/script/ScriptSystem.h"

namespace DREV {
namespace {

using test::LogWatch;
using test::Reports;
using test::TempFolder;

// The time source is reset on both sides of a test, because it may be a lambda that refers to the
// test's local variables and the script system outlives them.
class ScriptSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::RegisterScriptTestCommands();
    scripts.SetTimeSource(nullptr);
    scripts.Init();
    // Cleared after Init, so that reports made while the state opened are not counted.
    Reports().clear();
  }
  void TearDown() override {
    scripts.Close();
    scripts.SetTimeSource(nullptr);
  }
  // Runs text as a script file.
  bool Run(const std::string& text) { return scripts.RunFile(folder.Write("chunk.lua", text)); }

  ScriptSystem& scripts = ScriptSystem::Instance();
  TempFolder folder;
};

// The init script is found relative to the current directory, so the test enters the temporary
// folder for the length of Init. The reported text shows that CoreTime and DUpdate already exist
// when that script runs.
TEST_F(ScriptSystemTest, InitOpensStateAndRunsInitScript) {
  folder.Write("Scripts/Init.lua", "D.TestReport('init ' .. type(CoreTime) .. ' ' .. tostring(DUpdate ~= nil))");
  std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(folder.Path());
  LogWatch log;
  // SetUp has already opened a state, so this is an Init on top of an open one.
  scripts.Init();
  // Restored before the checks, since a failing ASSERT leaves the test at once and would strand
  // later tests in the temporary folder.
  std::filesystem::current_path(before);

  EXPECT_EQ(log.Count("Lua State Initialized"), 1);
  EXPECT_EQ(log.Count("Lua Error: "), 0);
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0], "init number true");
}

// Each bad file is followed by a good chunk in the same state. Four cases therefore leave four
// reports, one for every time the state went on working.
TEST_F(ScriptSystemTest, BadFilesLogAndTheStateGoesOn) {
  struct Case {
    const char* name;
    const char* text;  // null: no such file
    const char* logged;
  };
  const Case cases[] = {
      {"missing file", nullptr, "Lua Error: cannot open"},
      {"syntax error", "x = = 1", "Lua Error: "},
      {"run-time error", "error('boom')", "Lua Error: "},
      {"error value that is no text", "error({})", "Lua Error: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogWatch log;
    // The name none.lua is never written, which gives the missing file.
    std::string path = c.text ? folder.Write("bad.lua", c.text) : (folder.Path() / "none.lua").string();
    EXPECT_FALSE(scripts.RunFile(path));
    EXPECT_EQ(log.Count(c.logged), 1);
    EXPECT_TRUE(Run("D.TestReport('still running')"));
  }
  EXPECT_EQ(Reports().size(), 4u);
}

// Level 0 in error(text, 0) stops Lua from putting the chunk name and line before the message, so
// the whole log line can be compared. A table as error value has no text, and only the prefix is
// logged.
TEST_F(ScriptSystemTest, ErrorsReachErrorFunc) {
  struct Case {
    const char* text;
    const char* logged;
  };
  const Case cases[] = {
      {"ErrorFunc('by hand')", "Lua Error: by hand"},
      {"error('plain', 0)", "Lua Error: plain"},
      {"error(42, 0)", "Lua Error: 42"},
      {"error({})", "Lua Error: "},
      // The handler is the engine's own, whatever a script does to the global.
      {"ErrorFunc = nil error('still caught', 0)", "Lua Error: still caught"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    LogWatch log;
    // The result is not checked, because the first case calls ErrorFunc as an ordinary function
    // while the others raise an error. Only the log counts.
    Run(c.text);
    auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], c.logged);
  }
}

// Six updates raise odd, even, odd, even, odd, even, yet only two lines are logged. Every message
// seen has to be remembered; comparing with the last one alone would log all six. The final n of 6
// shows that a failing DUpdate is still called on each update.
TEST_F(ScriptSystemTest, RepeatedUpdateErrorIsLoggedOncePerMessage) {
  ASSERT_TRUE(Run("n = 0 function DUpdate() n = n + 1 if n % 2 == 0 then error('even', 0) end error('odd', 0) end"));
  LogWatch log;
  for (int i = 0; i < 6; ++i) scripts.Update();
  auto lines = log.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Lua Error: odd");
  EXPECT_EQ(lines[1], "Lua Error: even");
  ASSERT_TRUE(Run("D.TestReport(tostring(n))"));
  EXPECT_EQ(Reports().back(), "6");
}

// DUpdate exists after Init even when no script defines one, and calling that one must not fill
// the log frame after frame.
TEST_F(ScriptSystemTest, UpdateWithoutDUpdateOfItsOwnIsQuiet) {
  LogWatch log;
  for (int i = 0; i < 3; ++i) scripts.Update();
  EXPECT_TRUE(log.Lines().empty());
}

// The two clocks are given in thousandths and published in seconds: 12345 becomes 12.345 and 6500
// becomes 6.5. The differences are already in seconds and pass through. A pause sets only
// GameTimeDiff to 0; GameTime keeps its value.
TEST_F(ScriptSystemTest, UpdatePublishesTimesBeforeDUpdate) {
  struct Case {
    bool paused;
    const char* reported;
  };
  const Case cases[] = {{false, "0.016 12.345 0.032 6.5"}, {true, "0.016 12.345 0 6.5"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.paused);
    Reports().clear();
    // The lambda refers to the loop variable c, so it may be called only within this round. The
    // next round replaces it, and TearDown removes the last one.
    scripts.SetTimeSource([&] { return ScriptTimes{0.016, 12345, 0.032, 6500, c.paused}; });
    ASSERT_TRUE(
        Run("function DUpdate() D.TestReport(string.format('%g %g %g %g', "
            "CoreTimeDiff, CoreTime, GameTimeDiff, GameTime)) end"));
    scripts.Update();
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0], c.reported);
  }
}

TEST_F(ScriptSystemTest, CallFunctionPassesArgumentsAndReportsFailure) {
  ASSERT_TRUE(
      Run("function Take(i, s, v) D.TestReport(i .. ' ' .. s .. ' ' .. v.z) end "
          "function Fail() error('failed', 0) end Number = 5"));
  {
    // The values arrive as Lua arguments in the order they were packed. The vector arrives whole,
    // and its z is read as a field.
    ArgumentCursor args = ArgumentBuffer::AcquireWith(int32_t(-3), std::string("text"), Vector3{1, 2, 3});
    EXPECT_TRUE(scripts.CallFunction("Take", args));
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0], "-3 text 3");
  }
  struct Case {
    const char* name;
    const char* logged;
  };
  // Three ways to fail: no such global, a function that raises an error, and a global that holds a
  // number and cannot be called. Only the missing one gets its own message instead of a Lua error.
  const Case cases[] = {{"Nope", "Function Not Found: Nope"}, {"Fail", "Lua Error: failed"}, {"Number", "Lua Error: "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogWatch log;
    ArgumentCursor args = ArgumentBuffer::Acquire();
    EXPECT_FALSE(scripts.CallFunction(c.name, args));
    EXPECT_EQ(log.Count(c.logged), 1);
  }
}

// Each setter is read back through the kind of access scripts use: plain values directly, vector,
// colour and quaternion by field name. Q.w reads 1, so the first value in Quat{1, 0, 0, 0} is w.
TEST_F(ScriptSystemTest, GlobalsSetByTheEngine) {
  scripts.SetGlobalInt("I", -7);
  scripts.SetGlobalFloat("F", 0.5f);
  scripts.SetGlobalBool("B", true);
  scripts.SetGlobalString("S", "text");
  scripts.SetGlobalVector("V", Vector3{1, 2, 3});
  scripts.SetGlobalColor("C", Color(0.25f, 0.5f, 0.75f, 1.0f));
  scripts.SetGlobalQuat("Q", Quat{1, 0, 0, 0});
  scripts.SetGlobalString("Gone", "x");
  scripts.ClearGlobal("Gone");
  ASSERT_TRUE(
      Run("D.TestReport(string.format('%d %g %s %s %g %g %g %s', I, F, tostring(B), S, V.y, C.b, Q.w, "
          "tostring(Gone)))"));
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0], "-7 0.5 true text 2 0.75 1 nil");
}

TEST_F(ScriptSystemTest, ConfigFieldsWithoutKeysTravelUnchanged) {
  rConfig sent;
  sent.ExtraFlag = false;
  sent.ExtraValue = 0.25f;
  sent.Quality = 1;
  // Static, because a lambda that becomes a plain function pointer cannot capture locals but may
  // use static variables.
  static rConfig received;
  static rConfig toSend;
  toSend = sent;
  static bool registered = false;
  // The console outlives the test, so a repeated run in the same process must not add the commands
  // again.
  if (!registered) {
    registered = true;
    Console::Instance().AddFunction("TestMakeConfig", MakeCommand(+[]() { return toSend; }));
    Console::Instance().AddFunction("TestStoreConfig", MakeCommand(+[](rConfig c) { received = c; }));
  }
  // The script changes only Quality. ExtraFlag and ExtraValue must survive the way out, the copy
  // and the way back without the script ever naming them.
  ASSERT_TRUE(Run("local c = InitConfigCopy(D.TestMakeConfig()) c.Quality = 2 D.TestStoreConfig(c)"));
  EXPECT_FALSE(received.ExtraFlag);
  EXPECT_EQ(received.ExtraValue, 0.25f);
  EXPECT_EQ(received.Quality, 2);
}

// The single report is the nil for Kept. A DUpdate surviving the restart would have added its own
// report during Update.
TEST_F(ScriptSystemTest, RestartForgetsScriptGlobals) {
  ASSERT_TRUE(Run("Kept = 1 function DUpdate() D.TestReport('old DUpdate') end"));
  scripts.Restart();
  scripts.Update();
  ASSERT_TRUE(Run("D.TestReport(tostring(Kept))"));
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0], "nil");
}

// With the state closed, calls that return a result say false and the others do nothing. TearDown
// closes the system a second time, so Close must also accept a closed state.
TEST_F(ScriptSystemTest, ClosedStateIsNeverTouched) {
  scripts.Close();
  EXPECT_FALSE(scripts.IsOpen());
  LogWatch log;
  EXPECT_FALSE(scripts.RunFile(folder.Write("a.lua", "D.TestReport('ran')")));
  ArgumentCursor args = ArgumentBuffer::Acquire();
  EXPECT_FALSE(scripts.CallFunction("DUpdate", args));
  scripts.Update();
  scripts.SetGlobalInt("I", 1);
  scripts.SetGlobalVector("V", Vector3{});
  scripts.ClearGlobal("I");
  scripts.PushCog(nullptr);
  EXPECT_TRUE(Reports().empty());
  // All the calls above together log one Lua error, so setting globals and updating stay silent.
  EXPECT_EQ(log.Count("Lua Error: "), 1);
}

// A restart asked for by a running script must wait until the call returns, because the function
// is still executing in the old state. Old is therefore still 1 in the rest of DUpdate and nil in
// the next chunk.
TEST_F(ScriptSystemTest, RestartFromInsideAScriptLetsTheCallFinish) {
  ASSERT_TRUE(Run("Old = 1 function DUpdate() D.TestRestartScripts() D.TestReport('after ' .. tostring(Old)) end"));
  scripts.Update();
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0], "after 1");
  EXPECT_TRUE(scripts.IsOpen());
  ASSERT_TRUE(Run("D.TestReport(tostring(Old))"));
  EXPECT_EQ(Reports().back(), "nil");
  scripts.Update();
  // Still the two earlier reports: the old DUpdate went with the old state.
  EXPECT_EQ(Reports().size(), 2u);
}

TEST_F(ScriptSystemTest, SecondBindingOfANameIsRefused) {
  LogWatch log;
  scripts.BindFunction("TestBound", MakeCommand(+[]() {}));
  scripts.BindFunction("TestBound", MakeCommand(+[]() {}));
  // The count covers both calls, so the first binding logs nothing and the second is reported
  // once.
  EXPECT_EQ(log.Count("Function Already Bound: TestBound"), 1);
}

TEST_F(ScriptSystemTest, ConsoleCommandsOfTheScriptSystem) {
  Command* coroutine = Console::Instance().FindCommand("StartCoroutine");
  ASSERT_NE(coroutine, nullptr);
  // The hash holds one type code per byte, the first parameter in the lowest byte. The shift binds
  // tighter than the bitwise or, so only the second code is moved.
  EXPECT_EQ(coroutine->ParamHash(), uint32_t(TYPE_STRING) | uint32_t(TYPE_STRING) << 8);

  // "Script" runs nothing, whatever file it names.
  std::string file = folder.Write("console.lua", "D.TestReport('from the console')");
  Console::Instance().Execute("Script \"" + file);
  EXPECT_TRUE(Reports().empty());
}

// Names looked up in D ignore case, unlike the named functions of a cog.
TEST_F(ScriptSystemTest, MesInAnyCaseLogsItsText) {
  LogWatch log;
  ASSERT_TRUE(Run("D.mes('one') D.Mes('two') D.MES('three')"));
  auto lines = log.Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "one");
  EXPECT_EQ(lines[2], "three");
}

// Scripts draw from the engine's generator, with Lua's arithmetic: a seed set by the engine
// or by math.randomseed gives the same draws to both.
TEST_F(ScriptSystemTest, MathRandomDrawsFromTheEngineGenerator) {
  plat::SeedRandom(1);  // the classic generator's first draws are 41, 18467, 6334
  ASSERT_TRUE(Run("D.TestReport(string.format('%.6f %d %d', math.random(), math.random(100), math.random(5, 7)))"));
  // 41 / 32767; floor(18467 / 32767 * 100) + 1; floor(6334 / 32767 * 3) + 5
  ASSERT_EQ(Reports().size(), 1u);
  // 18467 / 32767 * 100 is about 56.36, which gives 56 + 1 = 57. 6334 / 32767 * 3 is about 0.58,
  // which gives 0 + 5 = 5.
  EXPECT_EQ(Reports()[0], "0.001251 57 5");
  ASSERT_TRUE(Run("math.randomseed(1)"));
  // The seed set from the script restarts the engine's own sequence, so the next engine draw is
  // the first one again.
  EXPECT_EQ(plat::Random15(), 41);
  struct Case {
    const char* call;
    const char* error;
  } cases[] = {{"math.random(0)", "interval is empty"},
               {"math.random(3, 2)", "interval is empty"},
               {"math.random(1, 2, 3)", "wrong number of arguments"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    Reports().clear();
    // The call sits inside pcall, so the chunk itself succeeds and the error comes back as text.
    // The message is searched for, not compared whole, because Lua may put a position before it.
    ASSERT_TRUE(Run(std::string("local ok, e = pcall(function() return ") + c.call +
                    " end) D.TestReport(tostring(ok) .. ' ' .. tostring(e))"));
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].rfind("false ", 0), 0u) << Reports()[0];
    EXPECT_NE(Reports()[0].find(c.error), std::string::npos) << Reports()[0];
  }
}

// The os and package libraries are absent altogether, while io exists without popen. Each value
// goes through tostring or type first, because table.concat accepts only strings and numbers.
TEST_F(ScriptSystemTest, NoWayToStartProgramsOrLoadNativeCode) {
  ASSERT_TRUE(
      Run("D.TestReport(table.concat({tostring(io.popen), tostring(os), tostring(package), "
          "tostring(require), tostring(loadlib)}, ' '))"
          "D.TestReport(table.concat({type(io.open), type(string.format), type(math.sqrt), "
          "type(table.insert), type(dofile)}, ' '))"));
  ASSERT_EQ(Reports().size(), 2u);
  EXPECT_EQ(Reports()[0], "nil nil nil nil nil");
  EXPECT_EQ(Reports()[1], "function function function function function");
}

// Scripts name files with backslashes and in any case, and the file functions must still find them
// on disk. Four backslashes here are two in the Lua source and one in the path. The line "inner
// ran" precedes "7" because the file runs while the argument of D.TestReport is being worked out.
TEST_F(ScriptSystemTest, FileFunctionsResolveEnginePaths) {
  folder.Write("Data/Sub/Inner.lua", "D.TestReport('inner ran') return 7");
  folder.Write("Data/Sub/Notes.txt", "first\nsecond\n");
  scripts.SetGlobalString("Base", folder.Path().string());
  ASSERT_TRUE(
      Run("D.TestReport(tostring(dofile(Base .. '\\\\data\\\\SUB\\\\inner.LUA')))"
          "D.TestReport(tostring(loadfile(Base .. '\\\\DATA\\\\sub\\\\Inner.lua')()))"
          "local f = io.open(Base .. '\\\\data\\\\sub\\\\notes.TXT') D.TestReport(f:read('*l')) f:close()"
          "for l in io.lines(Base .. '\\\\Data\\\\Sub\\\\NOTES.txt') do D.TestReport(l) end"));
  std::vector<std::string> expected = {"inner ran", "7", "inner ran", "7", "first", "first", "second"};
  EXPECT_EQ(Reports(), expected);
}

}  // namespace
}  // namespace DREV

namespace DREV {
namespace {

// Tells which of the two functions ran last.
int gWhich = 0;
void FirstVersion() { gWhich = 1; }
void SecondVersion() { gWhich = 2; }

// D keeps the command it found for a name; a command added or replaced since is what the next
// call reaches, and a name unknown at the first call works once it is registered.
TEST_F(ScriptSystemTest, DCallsReachTheCommandRegisteredNow) {
  SetAssertHandler([](const std::string&, const std::string&, const std::string&) { return false; });
  Console& console = Console::Instance();
  // This first call makes D look up TestLater and miss. The miss must not be kept, or the calls
  // below would never reach the command.
  ASSERT_TRUE(Run("function Call() D.TestLater() end  Call()"));  // nothing registered yet: no call
  console.AddCommand("TestLater", MakeCommand(&FirstVersion), "first");
  ASSERT_TRUE(Run("Call()"));
  EXPECT_EQ(gWhich, 1);
  // Call has already reached FirstVersion through D, so whatever D kept for the name must give way
  // to the replacement.
  console.AddCommand("TestLater", MakeCommand(&SecondVersion), "replacement");
  ASSERT_TRUE(Run("Call()"));
  EXPECT_EQ(gWhich, 2);
  SetAssertHandler(nullptr);
}

}  // namespace
}  // namespace DREV
