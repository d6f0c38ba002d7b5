#pragma once
// The engine's one Lua state: console commands as the functions of the global table D, cogs as
// values whose methods are their named functions, the value types, the per-turn time globals and
// DUpdate. Values cross the boundary through argument buffers, converted by TypeCode.
// Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "DREV/call/ArgumentBuffer.h"
#include "DREV/math/Color.h"
#include "DREV/math/Quat.h"
#include "DREV/math/Vector3.h"

struct lua_State;

namespace DREV {

class BoundFunction;
class Cog;
class Command;

// The clock readings published to scripts each turn.
struct ScriptTimes {
  double coreTimeDiff = 0;  // real-time frame delta, seconds
  uint32_t coreMillis = 0;  // real time since start, milliseconds
  double gameTimeDiff = 0;  // the game clock's scaled frame delta, seconds
  uint32_t gameMillis = 0;  // game-clock time, milliseconds
  bool gamePaused = false;  // GameTimeDiff is 0 while paused
};

class ScriptSystem {
 public:
  static ScriptSystem& Instance();

  // Opens a new state (closing an open one first), prepares it and runs "Scripts/Init.lua".
  void Init();
  // Closes the state; every later script call does nothing until Init.
  void Close();
  // Close, then Init.
  void Restart();
  bool IsOpen() const { return mState != nullptr; }

  // The per-turn step: the time globals, then DUpdate in protected mode.
  void Update();
  // Where Update reads the clocks; the engine installs its timer and game clock here.
  void SetTimeSource(std::function<ScriptTimes()> source) { mTimeSource = std::move(source); }

  // Loads and runs a script file; a missing or broken file logs "Lua Error: ...". True when it ran.
  bool RunFile(const std::string& name);
  // Calls a global Lua function with the buffer's values as arguments; true when it ran cleanly.
  bool CallFunction(const std::string& name, ArgumentCursor& args);

  // Set the Lua global of that name (a copy of the value; cogs as their ID). Nothing while no
  // state is open.
  void SetGlobalInt(const std::string& name, int value);
  void SetGlobalFloat(const std::string& name, float value);
  void SetGlobalBool(const std::string& name, bool value);
  void SetGlobalString(const std::string& name, const std::string& value);
  void SetGlobalVector(const std::string& name, const Vector3& value);
  void SetGlobalColor(const std::string& name, const Color& value);
  void SetGlobalQuat(const std::string& name, const Quat& value);
  void SetGlobalCog(const std::string& name, Cog* cog);
  void SetGlobalCogID(const std::string& name, uint32_t cogID);
  void ClearGlobal(const std::string& name);
  // Pushes a new cog value onto the open state's stack, for code working on that stack.
  void PushCog(Cog* cog);

  // Keeps the command (and destroys it with the system); a name already bound logs
  // "Function Already Bound: " and destroys the new command.
  void BindFunction(const std::string& name, Command* command);

  // Console command "StartCoroutine": takes its two names; no coroutine support exists.
  void StartCoroutine(std::string function, std::string argument);

  ScriptSystem(const ScriptSystem&) = delete;
  ScriptSystem& operator=(const ScriptSystem&) = delete;

 private:
  ScriptSystem();
  ~ScriptSystem();

  void RegisterValueTypes();
  void CreateMetatables();
  // Counts the Lua calls in progress, so a close requested inside one waits for it to return.
  void EnterCall() { ++mCallDepth; }
  void LeaveCall();

  // Lua-facing operations.
  static int ErrorFunc(lua_State* L);
  static int UpdateErrorFunc(lua_State* L);
  static int DoNothing(lua_State* L);
  static int EngineIndex(lua_State* L);
  static int CallEngineFunction(lua_State* L);
  static int CogIndex(lua_State* L);
  static int CallCogMethod(lua_State* L);
  // The calls proper, after the arguments were checked; they hold the buffer and never raise.
  static int InvokeCommand(lua_State* L, Command* command, uint32_t signature);
  static int InvokeCogFunction(lua_State* L, Cog* cog, BoundFunction* function, uint32_t signature);
  static int IgnoreAssignment(lua_State* L);
  static int EngineToString(lua_State* L);
  static int CogToString(lua_State* L);

  // Conversions by TypeCode. CheckArguments raises the Lua type errors of a signature before
  // anything is taken; ReadArguments then fills the buffer without raising.
  static void CheckArguments(lua_State* L, uint32_t signature);
  static void ReadArguments(lua_State* L, uint32_t signature, ArgumentCursor& args);
  // Whether the values for enumeration and record parameters can be converted; when one cannot,
  // logs which (once per message and state) and answers false, and the call is not made.
  static bool AcceptArguments(lua_State* L, uint32_t signature, const char* function);
  static void ToValue(lua_State* L, int index, uint8_t code, ArgumentCursor& args);
  static int PushResults(lua_State* L, ArgumentCursor& args);
  static bool PushValue(lua_State* L, uint8_t code, ArgumentCursor& args);
  static void PushCogID(lua_State* L, uint32_t id);
  // The cog ID of a cog value at index; 0 for anything else.
  static uint32_t ToCogID(lua_State* L, int index);

  static void LogLuaError(lua_State* L, int index);

  lua_State* mState = nullptr;
  std::vector<lua_State*> mRetired;  // closed while a call was running; freed when it returns
  int mCallDepth = 0;
  std::function<ScriptTimes()> mTimeSource;
  std::map<std::string, Command*> mBoundFunctions;
  std::set<std::string> mUpdateErrors;    // DUpdate errors already logged for this state
  std::set<std::string> mArgumentErrors;  // argument errors already logged for this state
};

}  // namespace DREV
