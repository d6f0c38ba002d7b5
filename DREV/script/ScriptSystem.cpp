#include "DREV/script/ScriptSystem.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <lua.hpp>

#include "DREV/base/TextUtil.h"
#include "DREV/call/BoundFunction.h"
#include "DREV/call/EnumArgument.h"
#include "DREV/call/RecordLayouts.h"
#include "DREV/call/rConfig.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogManager.h"
#include "DREV/console/Command.h"
#include "DREV/console/Console.h"
#include "DREV/console/MemberCommand.h"
#include "DREV/script/ScriptLibraries.h"
#include "DREV/script/ScriptValueTypes.h"
#include "platform/sys/PathResolver.h"

// Lua raises errors with longjmp, which skips C++ destructors. The functions Lua calls below
// therefore raise (argument checks) only before they take an argument buffer or build a string,
// and do the rest in helpers that cannot raise.

namespace DREV {

namespace {

constexpr const char* kCogMeta = "CogMeta";
constexpr const char* kDrevMeta = "DrevMeta";
constexpr int kCogValueSize = 4;  // a cog value holds the cog's 32-bit ID
// Distinct DUpdate errors remembered per state before the memory starts afresh.
constexpr size_t kMaxRememberedUpdateErrors = 256;

// The static object: made during static initialisation, so "StartCoroutine" and the "Script"
// handler exist before the engine starts.
[[maybe_unused]] ScriptSystem& gScriptSystem = ScriptSystem::Instance();

// A key as text: strings as they are, numbers as their text, anything else empty.
const char* KeyText(lua_State* L, int index, size_t* length) {
  int t = lua_type(L, index);
  if (t == LUA_TSTRING || t == LUA_TNUMBER) return lua_tolstring(L, index, length);
  *length = 0;
  return "";
}

void PushLoweredKey(lua_State* L, int index) {
  size_t n = 0;
  const char* key = KeyText(L, index, &n);
  std::string lowered(key, n);
  ToLower(lowered);
  lua_pushlstring(L, lowered.data(), lowered.size());
}

Command* FindCommand(const char* lowered) {
  const auto& commands = Console::Instance().Commands();
  auto it = commands.find(lowered);
  return it == commands.end() ? nullptr : it->second.command.get();
}

Cog* FindCog(uint32_t id) { return id ? CogManager::Instance().AccessCog(id) : nullptr; }

BoundFunction* FindCogFunction(Cog* cog, const char* name) { return cog->FindFunction(name); }

uint8_t CodeAt(uint32_t signature, int i) { return uint8_t(signature >> (8 * i)); }

// Bytes a value of this code takes when the binding cannot convert it: collision records and
// the size codes of types without a code of their own. Such values travel as zeros.
int OpaqueWidth(uint8_t code) {
  if (code == TYPE_COLLISION) return kCollisionRecordSize;
  if (code < TYPE_UINT) return code;
  return 0;
}

// A whole number within [low, high]: what an integer parameter or field may be given.
bool IsWholeIn(lua_Number n, double low, double high) { return std::floor(n) == n && n >= low && n <= high; }

// Field f (the field-th of its record) of the table at index: by name, else by position; the
// value is left on the stack. Raw reads, so no metamethod can raise here.
void PushRecordField(lua_State* L, int index, const RecordField& f, int field) {
  lua_pushlstring(L, f.name.data(), f.name.size());
  lua_rawget(L, index);
  if (!lua_isnil(L, -1)) return;
  lua_pop(L, 1);
  lua_rawgeti(L, index, field + 1);
}

// Why the number n cannot be a field of this kind; empty when it can.
std::string FieldProblem(lua_Number n, RecordFieldKind kind) {
  switch (kind) {
    case RecordFieldKind::Int:
      return IsWholeIn(n, INT32_MIN, INT32_MAX) ? std::string() : "is not a whole number in the int range";
    case RecordFieldKind::UInt:
      return IsWholeIn(n, 0, UINT32_MAX) ? std::string() : "is not a whole number in the unsigned range";
    case RecordFieldKind::Float: return std::fabs(n) <= FLT_MAX ? std::string() : "is out of the float range";
  }
  return std::string();
}

// Why the Lua value at index cannot become an argument of this code; empty when it can. Only
// the codes the plain conversions cannot check are looked at: enumerations and records.
std::string ArgumentProblem(lua_State* L, int index, uint8_t code) {
  if (code == kEnumArgumentCode) {
    if (lua_type(L, index) != LUA_TNUMBER) return "is not a number";
    if (!IsWholeIn(lua_tonumber(L, index), INT32_MIN, INT32_MAX)) return "is not a whole number in the int range";
    return std::string();
  }
  const RecordLayout* layout = FindRecordLayout(code);
  if (!layout) return std::string();
  if (lua_type(L, index) != LUA_TTABLE) return "is not a " + layout->name + " table";
  for (size_t i = 0; i < layout->fields.size(); ++i) {
    const RecordField& f = layout->fields[i];
    PushRecordField(L, index, f, int(i));
    int t = lua_type(L, -1);
    lua_Number n = lua_tonumber(L, -1);
    lua_pop(L, 1);
    if (t == LUA_TNIL) return "has no field " + f.name;
    if (t != LUA_TNUMBER) return "field " + f.name + " is not a number";
    std::string problem = FieldProblem(n, f.kind);
    if (!problem.empty()) return "field " + f.name + " " + problem;
  }
  return std::string();
}

// The packed record from the table at index, which ArgumentProblem has accepted.
void PackRecord(lua_State* L, int index, const RecordLayout& layout, uint8_t* out) {
  for (size_t i = 0; i < layout.fields.size(); ++i) {
    const RecordField& f = layout.fields[i];
    PushRecordField(L, index, f, int(i));
    lua_Number n = lua_tonumber(L, -1);
    lua_pop(L, 1);
    uint8_t* at = out + 4 * i;
    if (f.kind == RecordFieldKind::Float) {
      float v = float(n);
      std::memcpy(at, &v, 4);
    } else {
      uint32_t v = f.kind == RecordFieldKind::Int ? uint32_t(int32_t(n)) : uint32_t(n);
      std::memcpy(at, &v, 4);
    }
  }
}

// A new table of the record's fields by name.
void PushRecordTable(lua_State* L, const RecordLayout& layout, const uint8_t* in) {
  lua_createtable(L, 0, int(layout.fields.size()));
  for (size_t i = 0; i < layout.fields.size(); ++i) {
    const RecordField& f = layout.fields[i];
    const uint8_t* at = in + 4 * i;
    lua_pushlstring(L, f.name.data(), f.name.size());
    if (f.kind == RecordFieldKind::Float) {
      float v;
      std::memcpy(&v, at, 4);
      lua_pushnumber(L, v);
    } else if (f.kind == RecordFieldKind::Int) {
      int32_t v;
      std::memcpy(&v, at, 4);
      lua_pushnumber(L, v);
    } else {
      uint32_t v;
      std::memcpy(&v, at, 4);
      lua_pushnumber(L, v);
    }
    lua_rawset(L, -3);
  }
}

void SetRawGlobal(lua_State* L, const std::string& name) {
  // The value is on the top. Raw, so a script's metatable on the globals cannot raise here.
  lua_pushlstring(L, name.data(), name.size());
  lua_insert(L, -2);
  lua_rawset(L, LUA_GLOBALSINDEX);
}

}  // namespace

ScriptSystem& ScriptSystem::Instance() {
  static ScriptSystem system;
  return system;
}

ScriptSystem::ScriptSystem() {
  Console& console = Console::Instance();
  console.AddCommand("StartCoroutine", MakeCommand(this, &ScriptSystem::StartCoroutine), "Starts a Coroutine");
}

ScriptSystem::~ScriptSystem() {
  Close();
  for (lua_State* L : mRetired) lua_close(L);
  mRetired.clear();
  for (auto& bound : mBoundFunctions) delete bound.second;
  mBoundFunctions.clear();
}

void ScriptSystem::StartCoroutine(std::string, std::string) {}

// ---------------------------------------------------------------------------------------------
// The state.

void ScriptSystem::Init() {
  Close();
  lua_State* L = luaL_newstate();
  if (!L) {
    Log("Lua Error: the Lua state could not be created", LOG_ERROR);
    return;
  }
  mState = L;
  mUpdateErrors.clear();
  mArgumentErrors.clear();
  // Prepared inside a protected call, so a failure is reported instead of aborting.
  auto prepare = [](lua_State* S) -> int {
    OpenScriptLibraries(S);
    ScriptSystem::Instance().RegisterValueTypes();
    ScriptSystem::Instance().CreateMetatables();

    lua_newtable(S);
    luaL_getmetatable(S, kDrevMeta);
    lua_setmetatable(S, -2);
    lua_setglobal(S, "D");
    lua_pushcfunction(S, ErrorFunc);
    lua_setglobal(S, "ErrorFunc");
    lua_pushcfunction(S, DoNothing);
    lua_setglobal(S, "DUpdate");
    return 0;
  };
  if (lua_cpcall(L, prepare, nullptr) != 0) {
    LogLuaError(L, -1);
    lua_close(L);
    mState = nullptr;
    return;
  }
  Log("Lua State Initialized", LOG_INIT);
  Update();
  RunFile("Scripts/Init.lua");
}

void ScriptSystem::Close() {
  if (!mState) return;
  // A close asked for from inside a script call (a command run by a script) waits until that
  // call has returned; from now on nothing new reaches the old state.
  if (mCallDepth > 0) {
    mRetired.push_back(mState);
  } else {
    lua_close(mState);
  }
  mState = nullptr;
  mUpdateErrors.clear();
  mArgumentErrors.clear();
}

void ScriptSystem::Restart() {
  Close();
  Init();
}

void ScriptSystem::LeaveCall() {
  if (--mCallDepth > 0) return;
  for (lua_State* L : mRetired) lua_close(L);
  mRetired.clear();
}

void ScriptSystem::RegisterValueTypes() { RegisterScriptValueTypes(mState); }

void ScriptSystem::CreateMetatables() {
  lua_State* L = mState;
  luaL_newmetatable(L, kCogMeta);
  lua_pushcfunction(L, CogIndex);
  lua_setfield(L, -2, "__index");
  lua_pushcfunction(L, IgnoreAssignment);
  lua_setfield(L, -2, "__newindex");
  lua_pushcfunction(L, CogToString);
  lua_setfield(L, -2, "__tostring");
  lua_pushcfunction(L, DoNothing);
  lua_setfield(L, -2, "__call");
  lua_pop(L, 1);

  luaL_newmetatable(L, kDrevMeta);
  // The closures of D by name as written and lower-cased, held weakly: one per command name in
  // use. D looks names up in this table directly, so a call of a known name costs one table
  // read; only a name not yet there reaches EngineIndex, which makes its closure.
  lua_newtable(L);
  lua_newtable(L);
  lua_pushliteral(L, "v");
  lua_setfield(L, -2, "__mode");
  lua_pushcfunction(L, EngineIndex);
  lua_setfield(L, -2, "__index");
  lua_setmetatable(L, -2);
  lua_setfield(L, -2, "__index");
  lua_pushcfunction(L, IgnoreAssignment);
  lua_setfield(L, -2, "__newindex");
  lua_pushcfunction(L, EngineToString);
  lua_setfield(L, -2, "__tostring");
  lua_pop(L, 1);
}

// ---------------------------------------------------------------------------------------------
// Running scripts.

void ScriptSystem::LogLuaError(lua_State* L, int index) {
  const char* message = lua_isstring(L, index) ? lua_tostring(L, index) : "";
  Log(std::string("Lua Error: ") + message, LOG_ERROR);
}

int ScriptSystem::ErrorFunc(lua_State* L) {
  LogLuaError(L, 1);
  return 0;
}

int ScriptSystem::UpdateErrorFunc(lua_State* L) {
  if (lua_isstring(L, 1)) {
    lua_tostring(L, 1);
    lua_pushvalue(L, 1);
  } else {
    lua_pushliteral(L, "");
  }
  return 1;
}

int ScriptSystem::DoNothing(lua_State*) { return 0; }

bool ScriptSystem::RunFile(const std::string& name) {
  lua_State* L = mState;
  if (!L) {
    Log("Lua Error: no script state to run " + name, LOG_ERROR);
    return false;
  }
  int top = lua_gettop(L);
  lua_pushcfunction(L, ErrorFunc);
  // Read through the resolver; the chunk is named as Lua's own loader names a file.
  std::string text;
  int status = 0;
  if (!plat::ReadDataFile(name, &text)) {
    lua_pushstring(L, ("cannot open " + name).c_str());
    status = LUA_ERRFILE;
  } else {
    // A first line starting with '#' is skipped, as by Lua's file loader; its line break stays.
    size_t skip = 0;
    if (!text.empty() && text[0] == '#') {
      skip = text.find('\n');
      if (skip == std::string::npos) skip = text.size();
    }
    status = luaL_loadbuffer(L, text.data() + skip, text.size() - skip, ("@" + name).c_str());
  }
  if (status != 0) {
    LogLuaError(L, -1);
    lua_settop(L, top);
    return false;
  }
  EnterCall();
  status = lua_pcall(L, 0, 0, top + 1);
  lua_settop(L, top);
  LeaveCall();
  return status == 0;
}

bool ScriptSystem::CallFunction(const std::string& name, ArgumentCursor& args) {
  lua_State* L = mState;
  if (!L) return false;
  int top = lua_gettop(L);
  lua_pushcfunction(L, ErrorFunc);
  lua_pushlstring(L, name.data(), name.size());
  lua_rawget(L, LUA_GLOBALSINDEX);
  if (lua_isnil(L, -1)) {
    Log("Function Not Found: " + name, LOG_ERROR);
    lua_settop(L, top);
    return false;
  }
  uint32_t position = args.Position();
  int n = PushResults(L, args);
  args.Seek(position);
  EnterCall();
  int status = lua_pcall(L, n, 0, top + 1);
  lua_settop(L, top);
  LeaveCall();
  return status == 0;
}

void ScriptSystem::Update() {
  lua_State* L = mState;
  if (!L) return;
  ScriptTimes t = mTimeSource ? mTimeSource() : ScriptTimes{};
  int top = lua_gettop(L);
  lua_pushnumber(L, t.coreTimeDiff);
  SetRawGlobal(L, "CoreTimeDiff");
  lua_pushnumber(L, double(t.coreMillis) * 0.001);
  SetRawGlobal(L, "CoreTime");
  lua_pushnumber(L, t.gamePaused ? 0.0 : t.gameTimeDiff);
  SetRawGlobal(L, "GameTimeDiff");
  lua_pushnumber(L, double(t.gameMillis) * 0.001);
  SetRawGlobal(L, "GameTime");

  // DUpdate runs every turn: an error it repeats is logged once, not once a frame.
  lua_pushcfunction(L, UpdateErrorFunc);
  lua_pushliteral(L, "DUpdate");
  lua_rawget(L, LUA_GLOBALSINDEX);
  EnterCall();
  if (lua_pcall(L, 0, 0, top + 1) != 0) {
    const char* message = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
    // A state replaced during the call has its own memory no more: its error is simply logged.
    if (L != mState) {
      Log(std::string("Lua Error: ") + message, LOG_ERROR);
    } else {
      if (mUpdateErrors.size() >= kMaxRememberedUpdateErrors) mUpdateErrors.clear();
      if (mUpdateErrors.insert(message).second) Log(std::string("Lua Error: ") + message, LOG_ERROR);
    }
  }
  lua_settop(L, top);
  LeaveCall();
}

// ---------------------------------------------------------------------------------------------
// Globals.

void ScriptSystem::SetGlobalInt(const std::string& name, int value) {
  if (!mState) return;
  lua_pushnumber(mState, value);
  SetRawGlobal(mState, name);
}

void ScriptSystem::SetGlobalFloat(const std::string& name, float value) {
  if (!mState) return;
  lua_pushnumber(mState, value);
  SetRawGlobal(mState, name);
}

void ScriptSystem::SetGlobalBool(const std::string& name, bool value) {
  if (!mState) return;
  lua_pushboolean(mState, value);
  SetRawGlobal(mState, name);
}

void ScriptSystem::SetGlobalString(const std::string& name, const std::string& value) {
  if (!mState) return;
  lua_pushlstring(mState, value.data(), value.size());
  SetRawGlobal(mState, name);
}

void ScriptSystem::SetGlobalVector(const std::string& name, const Vector3& value) {
  if (!mState) return;
  *NewVector3(mState) = value;
  SetRawGlobal(mState, name);
}

void ScriptSystem::SetGlobalColor(const std::string& name, const Color& value) {
  if (!mState) return;
  *NewColor(mState) = value;
  SetRawGlobal(mState, name);
}

void ScriptSystem::SetGlobalQuat(const std::string& name, const Quat& value) {
  if (!mState) return;
  *NewQuat(mState) = value;
  SetRawGlobal(mState, name);
}

void ScriptSystem::SetGlobalCog(const std::string& name, Cog* cog) { SetGlobalCogID(name, cog ? cog->GetID() : 0); }

void ScriptSystem::SetGlobalCogID(const std::string& name, uint32_t cogID) {
  if (!mState) return;
  PushCogID(mState, cogID);
  SetRawGlobal(mState, name);
}

void ScriptSystem::ClearGlobal(const std::string& name) {
  if (!mState) return;
  lua_pushnil(mState);
  SetRawGlobal(mState, name);
}

void ScriptSystem::PushCog(Cog* cog) {
  if (mState) PushCogID(mState, cog ? cog->GetID() : 0);
}

void ScriptSystem::BindFunction(const std::string& name, Command* command) {
  if (mBoundFunctions.count(name)) {
    Log("Function Already Bound: " + name, LOG_ERROR);
    delete command;
    return;
  }
  mBoundFunctions[name] = command;
}

// ---------------------------------------------------------------------------------------------
// D: console commands.

int ScriptSystem::EngineIndex(lua_State* L) {
  // Each name gets a closure of its own, so D.Mes(D.GetName()) calls what it says. The cache
  // (the first argument: this is its __index) holds them by the key as written and by its
  // lower-cased form.
  const int cache = 1;
  lua_pushvalue(L, 2);
  lua_rawget(L, cache);
  if (!lua_isnil(L, -1)) return 1;
  lua_pop(L, 1);
  PushLoweredKey(L, 2);
  lua_pushvalue(L, -1);
  lua_rawget(L, cache);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    lua_pushvalue(L, -1);
    lua_pushlightuserdata(L, nullptr);  // the command, found at the first call
    lua_pushnumber(L, -1);              // the console's command generation it was found in
    lua_pushcclosure(L, CallEngineFunction, 3);
    lua_pushvalue(L, -2);
    lua_pushvalue(L, -2);
    lua_rawset(L, cache);
  }
  if (lua_type(L, 2) == LUA_TSTRING) {
    lua_pushvalue(L, 2);
    lua_pushvalue(L, -2);
    lua_rawset(L, cache);
  }
  return 1;
}

int ScriptSystem::CallEngineFunction(lua_State* L) {
  // The command found last time stays valid while the console's table has not changed.
  Command* command = static_cast<Command*>(lua_touserdata(L, lua_upvalueindex(2)));
  const uint32_t generation = Console::Instance().CommandGeneration();
  if (lua_tonumber(L, lua_upvalueindex(3)) != double(generation)) {
    command = FindCommand(lua_tostring(L, lua_upvalueindex(1)));
    lua_pushlightuserdata(L, command);
    lua_replace(L, lua_upvalueindex(2));
    lua_pushnumber(L, double(generation));
    lua_replace(L, lua_upvalueindex(3));
  }
  if (!command) return 0;
  uint32_t signature = command->ParamHash();
  CheckArguments(L, signature);
  if (!AcceptArguments(L, signature, lua_tostring(L, lua_upvalueindex(1)))) return 0;
  return InvokeCommand(L, command, signature);
}

int ScriptSystem::InvokeCommand(lua_State* L, Command* command, uint32_t signature) {
  ArgumentCursor args = ArgumentBuffer::Acquire();
  ReadArguments(L, signature, args);
  // Text that holds no number is marked as text, so the command refuses it (a checked one says
  // so) instead of running with 0; a refused call answers nothing.
  bool notNumber = false;
  for (int i = 0; i < kMaxArguments; ++i) {
    const uint8_t code = CodeAt(signature, i);
    if (code == 0) break;
    const bool number = code == TYPE_INT || code == TYPE_UINT || code == TYPE_FLOAT || code == TYPE_DOUBLE;
    if (number && lua_type(L, i + 1) == LUA_TSTRING && !lua_isnumber(L, i + 1)) {
      args.SetTypeAt(i, TYPE_STRING);
      notNumber = true;
    }
  }
  command->Call(args);
  if (notNumber) return 0;
  return PushResults(L, args);
}

int ScriptSystem::IgnoreAssignment(lua_State*) { return 0; }

int ScriptSystem::EngineToString(lua_State* L) {
  lua_pushliteral(L, "Drev Engine");
  return 1;
}

int ScriptSystem::CogToString(lua_State* L) {
  lua_pushliteral(L, "Drev Cog");
  return 1;
}

// ---------------------------------------------------------------------------------------------
// Cog values: the cog's ID, looked up at every call.

void ScriptSystem::PushCogID(lua_State* L, uint32_t id) {
  void* p = lua_newuserdata(L, kCogValueSize);
  std::memcpy(p, &id, kCogValueSize);
  luaL_getmetatable(L, kCogMeta);
  lua_setmetatable(L, -2);
}

uint32_t ScriptSystem::ToCogID(lua_State* L, int index) {
  void* p = lua_touserdata(L, index);
  if (!p || !lua_getmetatable(L, index)) return 0;
  luaL_getmetatable(L, kCogMeta);
  bool isCog = lua_rawequal(L, -1, -2) != 0;
  lua_pop(L, 2);
  uint32_t id = 0;
  if (isCog) std::memcpy(&id, p, kCogValueSize);
  return id;
}

int ScriptSystem::CogIndex(lua_State* L) {
  lua_pushnumber(L, ToCogID(L, 1));
  size_t n = 0;
  const char* key = KeyText(L, 2, &n);
  lua_pushlstring(L, key, n);
  lua_pushcclosure(L, CallCogMethod, 2);
  return 1;
}

int ScriptSystem::CallCogMethod(lua_State* L) {
  uint32_t id = uint32_t(lua_tonumber(L, lua_upvalueindex(1)));
  const char* key = lua_tostring(L, lua_upvalueindex(2));
  Cog* cog = FindCog(id);
  if (std::strcmp(key, "IsValid") == 0) {
    lua_pushboolean(L, cog != nullptr);
    return 1;
  }
  if (!cog) return 0;
  if (std::strcmp(key, "GetID") == 0) {
    lua_pushnumber(L, cog->GetID());
    return 1;
  }
  if (std::strcmp(key, "Destroy") == 0) {
    cog->Destroy();
  } else if (std::strcmp(key, "Init") == 0) {
    cog->Init();
    cog = FindCog(id);
    if (!cog) return 0;
  }
  BoundFunction* function = FindCogFunction(cog, key);
  if (!function) return 0;
  uint32_t signature = function->ParamHash();
  CheckArguments(L, signature);
  if (!AcceptArguments(L, signature, key)) return 0;
  return InvokeCogFunction(L, cog, function, signature);
}

int ScriptSystem::InvokeCogFunction(lua_State* L, Cog* cog, BoundFunction* function, uint32_t signature) {
  ArgumentCursor args = ArgumentBuffer::Acquire();
  ReadArguments(L, signature, args);
  function->Invoke(static_cast<void*>(cog), args);
  return PushResults(L, args);
}

// ---------------------------------------------------------------------------------------------
// Conversions.

void ScriptSystem::CheckArguments(lua_State* L, uint32_t signature) {
  for (int i = 0; i < kMaxArguments; ++i) {
    switch (CodeAt(signature, i)) {
      case 0: return;
      case TYPE_VECTOR: CheckVector3(L, i + 1); break;
      case TYPE_QUAT: CheckQuat(L, i + 1); break;
      case TYPE_COLOR: CheckColor(L, i + 1); break;
      case TYPE_CONFIG: CheckConfig(L, i + 1); break;
      default: break;
    }
  }
}

bool ScriptSystem::AcceptArguments(lua_State* L, uint32_t signature, const char* function) {
  for (int i = 0; i < kMaxArguments; ++i) {
    uint8_t code = CodeAt(signature, i);
    if (code == 0) break;
    std::string problem = ArgumentProblem(L, i + 1, code);
    if (problem.empty()) continue;
    // A script calling this every turn would fill the log: each distinct message once a state.
    std::string message = std::string("Invalid Script Argument: ") + (function ? function : "") + " argument " +
                          std::to_string(i + 1) + " " + problem;
    ScriptSystem& self = Instance();
    if (self.mArgumentErrors.size() >= kMaxRememberedUpdateErrors) self.mArgumentErrors.clear();
    if (self.mArgumentErrors.insert(message).second) Log(message, LOG_ERROR);
    return false;
  }
  return true;
}

void ScriptSystem::ReadArguments(lua_State* L, uint32_t signature, ArgumentCursor& args) {
  args.Rewind();
  for (int i = 0; i < kMaxArguments; ++i) {
    uint8_t code = CodeAt(signature, i);
    if (code == 0) break;
    ToValue(L, i + 1, code, args);
  }
}

void ScriptSystem::ToValue(lua_State* L, int index, uint8_t code, ArgumentCursor& args) {
  switch (code) {
    case TYPE_UINT: args.Push(NumberToUint32(lua_tonumber(L, index))); break;
    case TYPE_INT: args.Push(NumberToInt32(lua_tonumber(L, index))); break;
    case TYPE_FLOAT: args.Push(float(lua_tonumber(L, index))); break;
    case TYPE_DOUBLE: args.Push(double(lua_tonumber(L, index))); break;
    case TYPE_BYTE: args.Push(uint8_t(NumberToUint32(lua_tonumber(L, index)))); break;
    case TYPE_BOOL: args.Push(lua_toboolean(L, index) != 0); break;
    case TYPE_STRING: {
      int t = lua_type(L, index);
      // Cut to the 127 characters of the slot by the buffer.
      args.PushString((t == LUA_TSTRING || t == LUA_TNUMBER) ? lua_tostring(L, index) : "");
      break;
    }
    case TYPE_COG: args.PushCog(ToCogID(L, index)); break;
    case TYPE_VECTOR: args.Push(*CheckVector3(L, index)); break;
    case TYPE_QUAT: args.Push(*CheckQuat(L, index)); break;
    case TYPE_COLOR: args.Push(*CheckColor(L, index)); break;
    case TYPE_CONFIG: args.Push(*CheckConfig(L, index)); break;
    default: {
      if (code == kEnumArgumentCode) {
        args.Push(EnumArg{NumberToInt32(lua_tonumber(L, index))});
        break;
      }
      if (const RecordLayout* layout = FindRecordLayout(code)) {
        uint8_t bytes[kArgumentDataSize] = {};
        PackRecord(L, index, *layout, bytes);
        args.PushBytes(code, bytes, layout->Width());
        break;
      }
      static const uint8_t zeros[kArgumentDataSize] = {};
      args.PushBytes(code, zeros, OpaqueWidth(code));
      break;
    }
  }
}

int ScriptSystem::PushResults(lua_State* L, ArgumentCursor& args) {
  args.SeekStart();
  uint32_t count = args.Count();
  lua_checkstack(L, kMaxArguments);
  int pushed = 0;
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t code = args.TypeAt(int(i));
    if (PushValue(L, code, args)) {
      ++pushed;
    } else if (OpaqueWidth(code) > 0) {
      args.Seek(args.Position() + OpaqueWidth(code));
    } else {
      break;  // unknown width: the values after it cannot be found
    }
  }
  return pushed;
}

bool ScriptSystem::PushValue(lua_State* L, uint8_t code, ArgumentCursor& args) {
  switch (code) {
    case TYPE_UINT: lua_pushnumber(L, args.Pop<uint32_t>()); return true;
    case TYPE_INT: lua_pushnumber(L, args.Pop<int32_t>()); return true;
    case TYPE_FLOAT: lua_pushnumber(L, args.Pop<float>()); return true;
    case TYPE_DOUBLE: lua_pushnumber(L, args.Pop<double>()); return true;
    case TYPE_BYTE: lua_pushnumber(L, args.Pop<uint8_t>()); return true;
    case TYPE_BOOL: lua_pushboolean(L, args.Pop<bool>()); return true;
    case TYPE_STRING: {
      std::string text = args.PopString();
      lua_pushlstring(L, text.data(), text.size());
      return true;
    }
    case TYPE_COG: PushCogID(L, args.PopCog()); return true;
    case TYPE_VECTOR: {
      Vector3 v = args.Pop<Vector3>();
      *NewVector3(L) = v;
      return true;
    }
    case TYPE_QUAT: {
      Quat q = args.Pop<Quat>();
      *NewQuat(L) = q;
      return true;
    }
    case TYPE_COLOR: {
      Color c = args.Pop<Color>();
      *NewColor(L) = c;
      return true;
    }
    case TYPE_CONFIG: {
      rConfig c = args.Pop<rConfig>();
      *NewConfig(L) = c;
      return true;
    }
    default: {
      if (code == kEnumArgumentCode) {
        lua_pushnumber(L, args.Pop<EnumArg>().value);
        return true;
      }
      const RecordLayout* layout = FindRecordLayout(code);
      uint8_t bytes[kArgumentDataSize] = {};
      if (!layout || !args.PopBytes(bytes, layout->Width())) return false;
      PushRecordTable(L, *layout, bytes);
      return true;
    }
  }
}

}  // namespace DREV
