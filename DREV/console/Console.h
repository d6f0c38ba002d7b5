#pragma once
// The engine's one command line: the command table, typed parameters, the input line with its
// keys and history, the display of recent log entries, debug values, and the run-time log file.
#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "DREV/base/KeyListener.h"
#include "DREV/base/Log.h"
#include "DREV/base/RingBuffer.h"
#include "DREV/base/SystemInfo.h"
#include "DREV/base/TextUtil.h"
#include "DREV/call/ArgumentBuffer.h"
#include "DREV/console/CheckedCommand.h"
#include "DREV/console/Command.h"

namespace DREV {

// The name an entry type is written with; 7 and unknown types are "None".
const char* LogTypeName(int type);
// Minutes (at least two digits), seconds (two) and milliseconds: 65007 gives "01:05:7".
std::string LogTimeText(uint32_t ms);

// One entry of the display.
struct ConsoleLine {
  uint32_t id = 0;
  int type = LOG_GENERAL;
  std::string message;
  uint32_t time = 0;  // ms of real time since start
};

// A registered command and its one-line description.
struct CommandEntry {
  std::unique_ptr<Command> command;
  std::string description;
};

// What the console asks of the engine above it: real time for entry times (0 without it), and
// the soft restart and end of the loop that keys and commands request. Set once by the engine
// when it starts and cleared when it ends.
struct ConsoleHooks {
  std::function<uint32_t()> clock;
  std::function<void()> softRestart;
  std::function<void()> endLoop;
};

// How the cog prefix reaches cogs; installed by the cog manager. find answers the ID of the
// living cog with that ID, or named so (0 when none); call is the cog's named call.
struct CogAccess {
  std::function<uint32_t(uint32_t id)> findByID;
  // The signature of the cog's named function; false when the cog has no function of that name.
  std::function<bool(uint32_t id, const std::string& function, uint32_t& signature)> signature;
  std::function<uint32_t(const std::string& name)> findByName;
  std::function<void(uint32_t id, const std::string& function, ArgumentCursor& args)> call;
};

class Console : public KeyListener {
 public:
  static constexpr int kDisplayLines = 20;
  static constexpr int kHistoryLines = 20;
  static constexpr int kShownLines = 18;  // lines the overlay draws
  static constexpr int kMaxParameters = 4;

  // The one console, built on first use (static construction included).
  static Console& Instance();
  // A console of its own, with the built-in commands; the engine uses Instance only.
  Console();
  ~Console() override;
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Registers a command under its lower-cased name; the console owns handler from then on.
  // For commands of objects a hard restart makes again: registers once, and later calls only
  // free the handler. True when this call registered it.
  // Arguments with ranges are checked before the handler runs (CheckedCommand).
  bool AddCommandOnce(std::string name, Command* handler, std::string description,
                      std::vector<ArgumentRange> ranges = {});
  bool AddFunctionOnce(std::string name, Command* handler);
  void AddCommand(std::string name, Command* handler, std::string description, std::vector<ArgumentRange> ranges = {});
  void AddFunction(std::string name, Command* handler);
  // The command of that name in any case, or null.
  Command* FindCommand(std::string name) const;
  // The command table, by lower-cased name (the script system calls commands through it).
  const std::map<std::string, CommandEntry>& Commands() const { return commands; }
  // Changes whenever a command is added or replaced, so callers may keep a found command
  // until it does.
  uint32_t CommandGeneration() const { return mCommandGeneration; }

  // Runs one console line.
  void Execute(std::string line);
  // Splits a line at any of the delimiters; a token after a double quote keeps that quote.
  static std::vector<std::string> Tokenize(const std::string& line, const std::string& delimiters);
  // Appends the values of tokens[first..] to args, at most four.
  static void ParseParameters(ArgumentCursor& args, const std::vector<std::string>& tokens, size_t first);
  // The same, fitted to the parameter types of signature: a whole number for a float, double,
  // unsigned or enumeration parameter arrives as that number. A token that cannot become its parameter's type
  // is logged, naming command and argument; false, and the command is not to be called.
  bool FitParameters(ArgumentCursor& args, const std::vector<std::string>& tokens, size_t first, uint32_t signature,
                     const std::string& command);
  // Appends the value of tokens[index]; answers the index of the token after those it used.
  // wanted, when not 0, is the parameter's TypeCode, which a number token is read as if it can.
  static size_t ParseParameter(ArgumentCursor& args, const std::vector<std::string>& tokens, size_t index,
                               uint8_t wanted = 0);

  // One log entry: into the display and, when a log file is open, into the file. Any thread.
  void Log(std::string text, int type);
  void LogError(const std::string& a, const std::string& b);
  Console& operator<<(const char* text);
  Console& operator<<(const std::string& text);
  Console& operator<<(int value);

  // The run-time log file; false (and an Error entry) when it cannot be created.
  bool OpenLog(const std::string& fileName);
  void WriteLogHeader(const SystemInfo& info);
  void CloseLog();
  bool LogOpen() const;
  // Replaces every "/" by "\".
  static void FixSlashes(std::string& text);

  // Named values the overlay shows as "name: value". Any thread.
  void DebugValue(const std::string& name, const std::string& value);
  void RemoveDebugValue(const std::string& name);
  std::map<std::string, std::string> DebugValues() const;

  // Keys from the main window.
  void OnKey(int code) override;
  // The back-quote always, and every key while the line is open: no other listener gets them.
  bool TakesKey(int code) const override;
  std::string GetInputLine() const { return mInputLine; }
  int Cursor() const { return mCursor; }
  bool InputActive() const { return mInputActive; }
  bool Visible() const { return mVisible; }
  void SetVisible(bool visible) { mVisible = visible; }
  int Scroll() const;
  int HistoryOffset() const { return mHistoryOffset; }

  // What the overlay draws: up to count display lines ending scroll lines back from the newest,
  // oldest first.
  std::vector<ConsoleLine> DisplayLines(int count = kShownLines) const;
  int DisplayCount() const;

  void SetUserName(const std::string& name) { mUserName = name; }
  const std::string& UserName() const { return mUserName; }
  // ConfigFolder followed by "\"; the drevs prefix it to their configuration file names.
  void SetConfigFolder(const std::string& folder) { mConfigFolder = folder; }
  const std::string& ConfigFolder() const { return mConfigFolder; }

  // The engine's hooks; an empty struct clears them.
  void SetHooks(ConsoleHooks hooks);
  // Hooks the cog manager and the script system install.
  void SetCogAccess(CogAccess access) { mCogAccess = std::move(access); }

 private:
  void Register(std::string name, Command* handler, std::string description);
  void ExecuteCogLine(const std::vector<std::string>& tokens, const std::string& line);
  void WriteLine(const std::string& text);
  void WriteValue(const char* element, const std::string& value);
  static void AppendValue(std::string& out, const char* element, const std::string& value);

  // The built-in commands.
  void Mes(std::string text);
  // "Script" takes its text and does nothing with it: scripts run through the script system.
  void Script(std::string text);
  void ShowConsole(bool visible);
  void DebugValueCommand(std::string name, std::string value);
  void RemoveDebugValueCommand(std::string name);
  void List();

  std::string mUserName;
  bool mInputActive = false;
  uint32_t mNextEntryID = 0;
  int mCursor = 0;
  std::map<std::string, std::string> mDebugValues;
  bool mVisible = false;
  int mScroll = 0;
  std::string mConfigFolder;
  RingBuffer<ConsoleLine> mDisplay{kDisplayLines};
  std::map<std::string, CommandEntry> commands;
  std::ofstream mLogFile;
  std::string mEntryText;  // the entry being written, kept to reuse its storage
  std::string mInputLine;
  RingBuffer<std::string> mHistory{kHistoryLines};
  int mHistoryOffset = 0;

  // Guards what other threads reach: the entry counter, display, scroll, log file, debug values.
  mutable std::mutex mLock;
  ConsoleHooks mHooks;
  uint32_t mCommandGeneration = 0;
  CogAccess mCogAccess;
};

}  // namespace DREV
