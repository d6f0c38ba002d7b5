/*
 * Turns typed lines into command calls and keeps the log. OnKey edits the input line and passes it
 * to Execute, which splits it into tokens, looks the first one up in lower case and packs the rest
 * into an argument block by the types the command's signature asks for. Log numbers and times each
 * entry, appends it as XML when a log file is open and puts it in the display ring. The log file,
 * display, scroll position and debug values are guarded by mLock, which is not recursive: code
 * that holds it must not call Log or another method that takes it.
 */
#include "DREV/console/Console.h"

#include <charconv>
#include <cmath>

#include "DREV/base/Assert.h"
#include "DREV/call/EnumArgument.h"
#include "DREV/console/MemberCommand.h"
#include "platform/sys/PathResolver.h"

namespace DREV {

namespace {

// Key codes of the main window.
constexpr int kKeyUp = 1;
constexpr int kKeyDown = 2;
constexpr int kKeyRight = 3;
constexpr int kKeyLeft = 4;
constexpr int kKeyDelete = 5;
constexpr int kKeyPageUp = 6;
constexpr int kKeyPageDown = 7;
constexpr int kKeyBackspace = 8;
constexpr int kKeyEnter = 13;
constexpr int kKeyBackQuote = 96;
constexpr int kKeyF11 = 211;
constexpr int kKeyF12 = 212;

const char* const kDelimiters = " ,\"()";
const char* const kLineEnd = "\r\n";

// Unicode code points of Windows-1252 bytes 0x80-0x9F (0 where the code page has none).
const uint16_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                  0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Length of the well-formed UTF-8 sequence starting at s[i], or 0.
size_t Utf8Length(const std::string& s, size_t i) {
  unsigned char c = s[i];
  size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
  // A sequence cut off by the end of the text counts as malformed. Past this point n is at least
  // 2, so reading s[i + 1] below stays inside the string.
  if (n == 0 || i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
  }
  unsigned char d = s[i + 1];
  // A right continuation bit pattern is not enough for these lead bytes. The limits on the second
  // byte reject overlong forms (after E0 and F0), surrogates (after ED) and code points above
  // U+10FFFF (after F4).
  if ((c == 0xE0 && d < 0xA0) || (c == 0xED && d >= 0xA0) || (c == 0xF0 && d < 0x90) || (c == 0xF4 && d >= 0x90)) {
    return 0;
  }
  return n;
}

// Character data that keeps the log well-formed whatever the text holds: markup characters
// escaped, UTF-8 kept, other high bytes read as the engine's Windows-1252, and control
// characters that XML cannot carry replaced by "?".
std::string EscapeXml(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = text[i];
    // The continue statements belong to the for loop, so an escaped character skips the byte
    // handling below the switch.
    switch (c) {
      case '&': out += "&amp;"; continue;
      case '<': out += "&lt;"; continue;
      case '>': out += "&gt;"; continue;
      case '"': out += "&quot;"; continue;
      default: break;
    }
    if (c < 0x20) {
      out += (c == '\t' || c == '\n' || c == '\r') ? char(c) : '?';
    } else if (c < 0x80) {
      out += char(c);
    } else if (size_t n = Utf8Length(text, i)) {
      out.append(text, i, n);
      // The loop's own ++i steps over the last byte of the sequence, hence n - 1.
      i += n - 1;
    } else {
      // From 0xA0 up, Windows-1252 and Unicode agree, so the byte is its own code point. Byte 0x80
      // looks up 0x20AC and becomes "&#8364;", while 0x81 has a 0 in the table and becomes "?".
      unsigned code = c >= 0xA0 ? c : kCp1252High[c - 0x80];
      out += code ? "&#" + std::to_string(code) + ";" : std::string("?");
    }
  }
  return out;
}

// A token that is a number of T's kind and nothing else, read into T; false when it is not one or
// does not fit T (a minus sign for an unsigned parameter, too many digits).
template <class T>
bool ReadNumber(const std::string& token, T& out) {
  const char* first = token.data();
  const char* last = first + token.size();
  if (first == last) return false;
  auto [end, error] = std::from_chars(first, last, out);
  // from_chars stops quietly at the first character it cannot use, so "12abc" would read as 12.
  // Only the test that the end was reached rejects it.
  return error == std::errc() && end == last;
}

const char* ParameterKind(uint8_t code) {
  switch (code) {
    case TYPE_UINT: return "an unsigned number";
    case TYPE_INT: return "a whole number";
    case TYPE_FLOAT: return "a number";
    case TYPE_DOUBLE: return "a number";
    case TYPE_BOOL: return "true or false";
    case TYPE_STRING: return "a text (write a number with a leading double quote)";
    case TYPE_VECTOR: return "a vector";
    case TYPE_COLOR: return "a color";
    case kEnumArgumentCode: return "a whole number";
    default: return "a kind of value the console has no form for";
  }
}

// One byte per parameter, the first in the lowest: for 0x0201, index 0 gives 1 and index 1 gives
// 2. Past the four bytes the answer is 0, which FitParameters takes as "no type asked for";
// shifting by 32 or more would be undefined.
uint8_t CodeAt(uint32_t signature, uint32_t i) { return i < 4 ? uint8_t(signature >> (8 * i)) : 0; }

}  // namespace

const char* LogTypeName(int type) {
  switch (type) {
    case LOG_GENERAL: return "General";
    case LOG_ENGINE: return "Engine";
    case LOG_LOADING: return "Loading";
    case LOG_ERROR: return "Error";
    case LOG_FUNCTIONAL: return "Functional";
    case LOG_SCRIPTING: return "Scripting";
    case LOG_COMMANDS: return "Commands";
    case LOG_INIT: return "Init";
    default: return "None";
  }
}

// Minutes, seconds and milliseconds: 125430 ms is 125 s, so 2 minutes and 5 seconds, giving
// "02:05:430". Minutes do not roll over into hours; two hours read "120:00:0".
std::string LogTimeText(uint32_t ms) {
  uint32_t s = ms / 1000;
  uint32_t m = s / 60;
  return std::to_string(m / 10) + std::to_string(m % 10) + ":" + std::to_string((s % 60) / 10) +
         std::to_string((s % 60) % 10) + ":" + std::to_string(ms % 1000);
}

namespace {
// The one console once it exists; other consoles (tests make their own) never touch the sink.
Console* gTheConsole = nullptr;
}  // namespace

Console& Console::Instance() {
  static Console console;
  // Remembered so that the destructor can tell this console from others and detach the sink only
  // for this one.
  gTheConsole = &console;
  return console;
}

namespace {
// The lower layers log through the base interface; the console is their sink from the start, so
// entries made before anything touched the console still reach the log.
class ConsoleSink : public LogSink {
 public:
  void Write(std::string text, int type) override { Console::Instance().Log(std::move(text), type); }
  void Close() override { Console::Instance().CloseLog(); }
};
ConsoleSink gConsoleSink;
// The comma expression installs the sink during static initialization; the constant exists to give
// that call a place to run. gConsoleSink must stay defined above it, since objects in one source
// file are initialized in order of definition.
const bool gSinkInstalled = (SetLogSink(&gConsoleSink), true);
}  // namespace

Console::Console() {
  AddCommand("Mes", MakeCommand(this, &Console::Mes), "Message the console");
  AddCommand("Script", MakeCommand(this, &Console::Script), "Run a console script");
  AddCommand("console", MakeCommand(this, &Console::ShowConsole), "Shows the console");
  AddCommand("DebugValue", MakeCommand(this, &Console::DebugValueCommand), "Maps a debug value to the console");
  AddCommand("RemoveDebugValue", MakeCommand(this, &Console::RemoveDebugValueCommand), "Removes a debug value");
  AddCommand("List", MakeCommand(this, &Console::List), "List console commands");
}

Console::~Console() {
  // The sink is detached before anything is torn down, so what is logged through the base
  // interface while the commands are destroyed does not come back into this half-destroyed
  // console.
  if (this == gTheConsole) {
    SetLogSink(nullptr);
    gTheConsole = nullptr;
  }
  commands.clear();
  ++mCommandGeneration;
  CloseLog();
}

// ---- Commands ------------------------------------------------------------------------------

void Console::AddCommand(std::string name, Command* handler, std::string description,
                         std::vector<ArgumentRange> ranges) {
  // The wrapper takes ownership of the handler, and Register then owns the wrapper. A null handler
  // is left unwrapped so that Register can still recognize and report it. The name is copied here,
  // before the next line moves it away.
  if (handler && !ranges.empty()) handler = new CheckedCommand(name, handler, std::move(ranges));
  Register(std::move(name), handler, std::move(description));
}

void Console::AddFunction(std::string name, Command* handler) { Register(std::move(name), handler, std::string()); }

bool Console::AddCommandOnce(std::string name, Command* handler, std::string description,
                             std::vector<ArgumentRange> ranges) {
  if (FindCommand(name)) {
    // Ownership passes to the console even when the name is taken, so the caller must not use or
    // delete the handler after a false answer.
    delete handler;
    return false;
  }
  AddCommand(std::move(name), handler, std::move(description), std::move(ranges));
  return true;
}

bool Console::AddFunctionOnce(std::string name, Command* handler) {
  return AddCommandOnce(std::move(name), handler, std::string());
}

void Console::Register(std::string name, Command* handler, std::string description) {
  // Ownership is taken before any check, so the handler is freed on each way out of this method.
  std::unique_ptr<Command> owned(handler);
  ToLower(name);
  if (!owned) {
    Log("Invalid Command: " + name + " has no handler", LOG_ERROR);
    return;
  }
  // Where the assertion lets execution go on, the assignment below replaces the earlier command
  // and destroys it, leaving pointers from FindCommand dangling.
  DREV_ASSERT(commands.find(name) == commands.end(), "Console Command already added");
  commands[name] = CommandEntry{std::move(owned), std::move(description)};
  // Moves on with each registration, and once more when the destructor empties the table.
  ++mCommandGeneration;
}

Command* Console::FindCommand(std::string name) const {
  ToLower(name);
  auto it = commands.find(name);
  // The table keeps ownership; the pointer is good until the entry is replaced or the console is
  // destroyed.
  return it == commands.end() ? nullptr : it->second.command.get();
}

std::vector<std::string> Console::Tokenize(const std::string& line, const std::string& delimiters) {
  std::vector<std::string> tokens;
  // With the console's delimiters, which include the quote, the line Mes "hello world" gives the
  // tokens Mes and "hello world with its opening quote kept. The second starts at h, and the quote
  // just before it selects the quoted branch, where spaces do not end the token. A quote that is
  // never closed runs to the end of the line, and an empty pair of quotes gives no token.
  size_t start = line.find_first_not_of(delimiters);
  while (start != std::string::npos) {
    size_t end;
    if (start > 0 && line[start - 1] == '"') {
      // A quoted token runs to the next quote and keeps its opening quote as a string mark.
      end = line.find('"', start);
      if (end == std::string::npos) end = line.size();
      tokens.push_back(line.substr(start - 1, end - start + 1));
    } else {
      end = line.find_first_of(delimiters, start);
      if (end == std::string::npos) end = line.size();
      tokens.push_back(line.substr(start, end - start));
    }
    start = line.find_first_not_of(delimiters, end);
  }
  return tokens;
}

void Console::ParseParameters(ArgumentCursor& args, const std::vector<std::string>& tokens, size_t first) {
  // No signature is known here, so each token's type comes from its look alone. ParseParameter
  // returns the index of the next unread token; tokens beyond kMaxParameters arguments are
  // ignored.
  size_t i = first;
  while (i < tokens.size() && args.Count() < uint32_t(kMaxParameters)) i = ParseParameter(args, tokens, i);
}

bool Console::FitParameters(ArgumentCursor& args, const std::vector<std::string>& tokens, size_t first,
                            uint32_t signature, const std::string& command) {
  size_t i = first;
  while (i < tokens.size() && args.Count() < uint32_t(kMaxParameters)) {
    uint32_t n = args.Count();
    // The position is counted in arguments, not tokens, because a vector or color uses several
    // tokens for one argument: in "v 1 2 3 5" the 5 is the second argument.
    uint8_t wanted = CodeAt(signature, n);
    size_t next = ParseParameter(args, tokens, i, wanted);
    // Values past the signature are left as typed: the command's own check refuses them.
    if (wanted != 0 && args.Count() > n && args.TypeAt(int(n)) != wanted) {
      Log("Invalid Argument: " + command + " argument " + std::to_string(n + 1) + " \"" + tokens[i] + "\" is not " +
              ParameterKind(wanted),
          LOG_ERROR);
      return false;
    }
    i = next;
  }
  // Too few arguments also end here with true; a missing one is not reported by this method but
  // left to the command's own check.
  return true;
}

size_t Console::ParseParameter(ArgumentCursor& args, const std::vector<std::string>& tokens, size_t index,
                               uint8_t wanted) {
  if (index >= tokens.size()) return index;
  const std::string& t = tokens[index];
  size_t next = index + 1;
  // A number for a numeric parameter is read as that parameter's type, so "4" reaches a float
  // parameter as 4.0 rather than as the bits of the int 4.
  if (wanted == TYPE_FLOAT || wanted == TYPE_DOUBLE) {
    double d = 0;
    // from_chars also accepts "inf" and "nan", which isfinite turns away here. A token that fails
    // goes on to the rules by look further down, and FitParameters reports it if the resulting
    // type is not the wanted one.
    if (ReadNumber(t, d) && std::isfinite(d)) {
      if (wanted == TYPE_DOUBLE) {
        args.Push(d);
      } else {
        args.Push(float(d));
      }
      return next;
    }
  } else if (wanted == TYPE_UINT) {
    uint32_t u = 0;
    // "-4" does not read as unsigned and falls through to the rules below, where it is taken by
    // its look instead of wrapping to a huge number.
    if (ReadNumber(t, u)) {
      args.Push(u);
      return next;
    }
  } else if (wanted == kEnumArgumentCode) {
    int32_t n = 0;
    if (ReadNumber(t, n)) {
      // Pushed as an EnumArg rather than a plain int, so that the block records it as the kind the
      // signature asks for.
      args.Push(EnumArg{n});
      return next;
    }
  }
  // Number tokens of a vector or colour; a missing one gives the fallback.
  auto component = [&](float fallback) {
    // next is captured by reference, so each call uses up one token and the method's return value
    // skips them all. "v 1 2" at the end of a line gives (1, 2, 0), and "color 0.5" gives red 0.5
    // with the other three at 1.
    if (next >= tokens.size()) return fallback;
    return FromString<float>(tokens[next++]);
  };
  // The order of these tests decides the type. The words come first, so a bare true is a bool even
  // where a text is wanted; written with a leading quote it reaches the text branch. Then 7u is
  // unsigned, 7d a double, 7 an int and 7.5 a float, and whatever matches nothing is a text.
  if (t == "true" || t == "on") {
    args.Push(true);
  } else if (t == "false" || t == "off") {
    args.Push(false);
  } else if (!t.empty() && t.front() == '"') {
    args.PushString(t.substr(1));
  } else if (t == "vector" || t == "v") {
    Vector3 v;
    // Separate statements keep the tokens in x, y, z order; as arguments of one constructor call
    // they could be evaluated in any order.
    v.x = component(0.0f);
    v.y = component(0.0f);
    v.z = component(0.0f);
    args.Push(v);
  } else if (t == "color") {
    Color c;
    c.r = component(1.0f);
    c.g = component(1.0f);
    c.b = component(1.0f);
    c.a = component(1.0f);
    args.Push(c);
  } else if (!t.empty() && t.back() == 'u' && IsNumberText(t.substr(0, t.size() - 1))) {
    args.Push(FromString<unsigned>(t.substr(0, t.size() - 1)));
  } else if (!t.empty() && t.back() == 'd' && IsNumberText(t.substr(0, t.size() - 1))) {
    args.Push(FromString<double>(t.substr(0, t.size() - 1)));
  } else if (!t.empty() && IsIntegerText(t)) {
    args.Push(FromString<int>(t));
  } else if (!t.empty() && IsNumberText(t)) {
    args.Push(FromString<float>(t));
  } else {
    args.PushString(t);
  }
  return next;
}

void Console::Execute(std::string line) {
  if (line.empty()) return;
  mCursor = 0;
  mHistoryOffset = 0;
  {
    // The lock is held for this one assignment only, because Log further down takes it again.
    std::lock_guard<std::mutex> lock(mLock);
    mScroll = 0;
  }
  std::vector<std::string> tokens = Tokenize(line, kDelimiters);
  if (tokens.empty()) return;
  // Stored before the lookup, so a mistyped command can be recalled and corrected. A line made
  // only of delimiters is not kept.
  mHistory.Push(line);

  std::string name = tokens[0];
  ToLower(name);
  auto it = commands.find(name);
  if (it != commands.end()) {
    Command* command = it->second.command.get();
    ArgumentCursor args = ArgumentBuffer::Acquire();
    // Echoed before the arguments are parsed, so that errors and the command's own messages follow
    // the line that caused them.
    Log("]" + line, LOG_COMMANDS);
    if (!FitParameters(args, tokens, 1, command->ParamHash(), tokens[0])) return;
    command->Call(args);
    return;
  }
  // Reached only when no command is registered under the name, so a registered "c" or "cog" would
  // take precedence.
  if (name == "c" || name == "cog") {
    ExecuteCogLine(tokens, line);
    return;
  }
  Log("Invalid Command: " + name, LOG_ERROR);
}

void Console::ExecuteCogLine(const std::vector<std::string>& tokens, const std::string& line) {
  if (tokens.size() < 2) {
    Log("Invalid Command: No Cog ID ", LOG_ERROR);
    return;
  }
  // The signature hook is not required here: without it the arguments are typed by their look.
  if (!mCogAccess.findByID || !mCogAccess.findByName || !mCogAccess.call) {
    Log("Invalid Command: no cog manager to address cogs", LOG_ERROR);
    return;
  }
  // A token that reads as an integer is always taken as an ID, so a cog whose name is a plain
  // number cannot be addressed by that name. Both lookups answer 0 for no cog.
  uint32_t id = IsIntegerText(tokens[1]) ? mCogAccess.findByID(FromString<unsigned>(tokens[1]))
                                         : mCogAccess.findByName(tokens[1]);
  if (id == 0) {
    Log("Invalid Command: No Cog with given ID", LOG_ERROR);
    return;
  }
  if (tokens.size() < 3) {
    Log("Invalid Command: No Command Given", LOG_ERROR);
    return;
  }
  ArgumentCursor args = ArgumentBuffer::Acquire();
  Log("]" + line, LOG_COMMANDS);
  uint32_t signature = 0;
  // Tokens 0 to 2 are the prefix, the cog and its command, so in "c 12 Move 4" the arguments start
  // at token 3. The command name is passed on as typed, not in lower case.
  if (mCogAccess.signature && mCogAccess.signature(id, tokens[2], signature)) {
    if (!FitParameters(args, tokens, 3, signature, tokens[2])) return;
  } else {
    ParseParameters(args, tokens, 3);
  }
  mCogAccess.call(id, tokens[2], args);
}

// ---- Built-in commands --------------------------------------------------------------------

void Console::Mes(std::string text) { Log(std::move(text), LOG_GENERAL); }

void Console::Script(std::string text) { (void)text; }

void Console::ShowConsole(bool visible) { mVisible = visible; }

void Console::DebugValueCommand(std::string name, std::string value) { DebugValue(name, value); }

void Console::RemoveDebugValueCommand(std::string name) { RemoveDebugValue(name); }

void Console::List() {
  std::ofstream file(plat::NativeSeparators("Commands.txt"), std::ios::binary | std::ios::trunc);
  // A failure here does not end the listing: the commands still go to the log, and just the file
  // output is skipped.
  if (!file) Log("Failed to Create: Commands.txt", LOG_ERROR);
  for (const auto& [name, entry] : commands) {
    std::string text = "] " + name + " : " + entry.description;
    Log(text, LOG_GENERAL);
    if (file) file << text << kLineEnd;
  }
}

// ---- Debug values -------------------------------------------------------------------------

void Console::DebugValue(const std::string& name, const std::string& value) {
  std::lock_guard<std::mutex> lock(mLock);
  mDebugValues[name] = value;
}

void Console::RemoveDebugValue(const std::string& name) {
  std::lock_guard<std::mutex> lock(mLock);
  mDebugValues.erase(name);
}

std::map<std::string, std::string> Console::DebugValues() const {
  std::lock_guard<std::mutex> lock(mLock);
  // A copy, so the caller can walk through it without holding the lock while other threads change
  // the values.
  return mDebugValues;
}

// ---- Keys and display ---------------------------------------------------------------------

void Console::OnKey(int code) {
  // While the console is hidden, Enter toggles the line: one press opens it, and the next runs
  // what was typed and closes it again.
  if (code == kKeyEnter) {
    if (!mInputLine.empty() && mInputActive) {
      std::string line = mInputLine;
      // Emptied before the command runs, which is why Execute gets its own copy of the text.
      mInputLine.clear();
      Execute(line);
      mCursor = 0;
    }
    // While the console shows, its line stays open for the next command: keys typed after a
    // command must not fall through to the game.
    mInputActive = mVisible ? true : !mInputActive;
    return;
  }
  // These keys act whether or not the input line is open; the editing keys further down need it
  // open.
  switch (code) {
    case kKeyPageUp: {
      std::lock_guard<std::mutex> lock(mLock);
      // Stops when the oldest line reaches the top: with 30 lines stored and 10 shown, the scroll
      // ends at 20. With fewer lines than fit, the limit is not positive and nothing scrolls.
      if (mScroll < mDisplay.Size() - kShownLines) ++mScroll;
      return;
    }
    case kKeyPageDown: {
      std::lock_guard<std::mutex> lock(mLock);
      if (mScroll > 0) --mScroll;
      return;
    }
    case kKeyF12:
      if (mHooks.endLoop) {
        mHooks.endLoop();
      } else {
        Log("No engine loop to end", LOG_ERROR);
      }
      return;
    case kKeyF11:
      if (mHooks.softRestart) {
        mHooks.softRestart();
      } else {
        Log("No engine to restart", LOG_ERROR);
      }
      return;
    case kKeyBackQuote:
      // Opening the console opens its line and closing it gives the keys back to the game, so
      // what is typed right after the key never reaches the game's own keys.
      mVisible = !mVisible;
      mInputActive = mVisible;
      return;
    default: break;
  }
  if (!mInputActive) return;
  const int length = int(mInputLine.size());
  switch (code) {
    case kKeyDelete:
      if (mCursor < length) mInputLine.erase(size_t(mCursor), 1);
      return;
    case kKeyBackspace:
      if (mCursor > 0) {
        mInputLine.erase(size_t(mCursor - 1), 1);
        --mCursor;
      }
      return;
    case kKeyUp:
    case kKeyDown:
      // Kept within one turn of the ring, which gives the same slots.
      mHistoryOffset = (mHistoryOffset + (code == kKeyUp ? -1 : 1)) % kHistoryLines;
      // % keeps the sign in C++, so the offset stays less than one turn away in either direction,
      // and Slot has to accept such positions. The recalled line replaces what was being typed and
      // is a copy, so editing it leaves the history as it was.
      mInputLine = mHistory.Slot(mHistory.WritePosition() + mHistoryOffset);
      mCursor = int(mInputLine.size());
      return;
    case kKeyRight:
      if (mCursor < length) ++mCursor;
      return;
    case kKeyLeft:
      if (mCursor > 0) --mCursor;
      return;
    default: break;
  }
  // Typed characters arrive as signed bytes; control codes (Tab, Escape) are not text.
  if (code < -128 || code > 255 || (code >= 0 && code < 0x20) || code == 0x7F) return;
  // The same byte may arrive signed or unsigned: -23 and 233 both become 0xE9 here. The cursor
  // counts bytes, not characters.
  mInputLine.insert(size_t(mCursor), 1, char(code));
  ++mCursor;
}

bool Console::TakesKey(int code) const { return code == kKeyBackQuote || mInputActive; }

int Console::Scroll() const {
  std::lock_guard<std::mutex> lock(mLock);
  return mScroll;
}

int Console::DisplayCount() const {
  std::lock_guard<std::mutex> lock(mLock);
  return mDisplay.Size();
}

std::vector<ConsoleLine> Console::DisplayLines(int count) const {
  std::lock_guard<std::mutex> lock(mLock);
  std::vector<ConsoleLine> lines;
  int last = mDisplay.Size() - 1 - mScroll;
  int first = last - count + 1;
  if (first < 0) first = 0;
  for (int i = first; i <= last; ++i) lines.push_back(mDisplay.At(i));
  return lines;
}

// ---- Log ----------------------------------------------------------------------------------

void Console::SetHooks(ConsoleHooks hooks) {
  std::lock_guard<std::mutex> lock(mLock);
  mHooks = std::move(hooks);
}

void Console::FixSlashes(std::string& text) {
  for (char& c : text) {
    if (c == '/') c = '\\';
  }
}

void Console::Log(std::string text, int type) {
  std::function<uint32_t()> clock;
  {
    std::lock_guard<std::mutex> lock(mLock);
    // Copied under the lock, so the clock called below stays valid even if SetHooks replaces the
    // hooks meanwhile.
    clock = mHooks.clock;
  }
  // Read outside the lock, so a clock that logs cannot dead-lock.
  uint32_t ms = clock ? clock() : 0;
  std::lock_guard<std::mutex> lock(mLock);
  ConsoleLine line;
  // Numbered under the lock that also covers the file write, so IDs rise in file order. The time
  // was read before the lock, so entries from two threads may carry times slightly out of order.
  line.id = mNextEntryID++;
  line.type = type;
  line.time = ms;
  line.message = std::move(text);
  if (mLogFile.is_open()) {
    // The whole entry is made first and handed to the system in one write, so the file is
    // complete up to the last entry even if the program dies right after it.
    std::string& e = mEntryText;
    // The buffer is a member and keeps its storage from entry to entry; sharing it is sound
    // because the lock is held.
    e.clear();
    e += "<Entry ID=\"";
    e += std::to_string(line.id);
    e += "\">";
    e += kLineEnd;
    AppendValue(e, "Type", LogTypeName(type));
    AppendValue(e, "Time", LogTimeText(ms));
    AppendValue(e, "Message", line.message);
    e += "</Entry>";
    e += kLineEnd;
    mLogFile.write(e.data(), std::streamsize(e.size()));
    mLogFile.flush();
  }
  // Moved only now, because the file entry above still reads the message.
  mDisplay.Push(std::move(line));
  // A new entry brings the view back to the newest line, even if the user had scrolled up.
  mScroll = 0;
}

void Console::LogError(const std::string& a, const std::string& b) { Log(a + " " + b, LOG_ERROR); }

Console& Console::operator<<(const char* text) {
  Log(text ? text : "", LOG_GENERAL);
  return *this;
}

Console& Console::operator<<(const std::string& text) {
  Log(text, LOG_GENERAL);
  return *this;
}

Console& Console::operator<<(int value) {
  Log(ToString(value), LOG_GENERAL);
  return *this;
}

// Takes no lock and does not check the file: the caller must hold mLock and have the log open. The
// same goes for WriteValue.
void Console::WriteLine(const std::string& text) { mLogFile << text << kLineEnd; }

void Console::AppendValue(std::string& out, const char* element, const std::string& value) {
  out += '<';
  out += element;
  out += '>';
  // Only the value is escaped; the element name goes out as it is and must be a valid XML name.
  out += EscapeXml(value);
  out += "</";
  out += element;
  out += '>';
  out += kLineEnd;
}

void Console::WriteValue(const char* element, const std::string& value) {
  mLogFile << '<' << element << '>' << EscapeXml(value) << "</" << element << '>' << kLineEnd;
}

bool Console::OpenLog(const std::string& fileName) {
  // CloseLog and the error message below both take mLock, so this method holds it only around the
  // opening itself. An existing file of that name is emptied.
  CloseLog();
  bool ok;
  {
    std::lock_guard<std::mutex> lock(mLock);
    mLogFile.open(plat::NativeSeparators(fileName), std::ios::binary | std::ios::trunc);
    ok = mLogFile.is_open();
  }
  if (!ok) Log("Failed to Create: " + fileName, LOG_ERROR);
  return ok;
}

bool Console::LogOpen() const {
  std::lock_guard<std::mutex> lock(mLock);
  return mLogFile.is_open();
}

// Belongs directly after OpenLog: an entry logged in between would stand before the XML
// declaration and outside the root element. The root opened here is closed by CloseLog.
void Console::WriteLogHeader(const SystemInfo& info) {
  std::lock_guard<std::mutex> lock(mLock);
  if (!mLogFile.is_open()) return;
  mLogFile << "<?xml version=\"1.0\" ?> " << kLineEnd << "<?xml-stylesheet type=\"text/xsl\" href=\"LogXSLT.xsl\" ?>"
           << kLineEnd;
  WriteLine("<DrevRunTimeLog>");
  WriteLine("<LogHeader>");
  WriteValue("UserName", info.userName);
  WriteValue("StartTime", info.startTime);
  WriteValue("OutputLevel", "Debug");
  WriteLine("<Configuration>");
  WriteValue("OperatingSystem", info.operatingSystem);
  WriteLine("<Memory>");
  WriteValue("Available", info.availableMemory);
  WriteValue("Total", info.totalMemory);
  WriteLine("</Memory>");
  WriteLine("<Processor>");
  WriteValue("Name", info.processorName);
  WriteValue("Vendor", info.vendor);
  WriteValue("Architecture", info.architecture);
  WriteValue("ClockSpeed", info.clockSpeed);
  WriteLine("</Processor>");
  WriteLine("</Configuration>");
  WriteLine("</LogHeader>");
  mLogFile.flush();
}

void Console::CloseLog() {
  std::lock_guard<std::mutex> lock(mLock);
  // Makes a repeated close harmless, as when OpenLog or the destructor calls this with no log
  // open.
  if (!mLogFile.is_open()) return;
  WriteLine("</DrevRunTimeLog>");
  mLogFile.close();
}

}  // namespace DREV
