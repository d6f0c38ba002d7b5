#include "DREV/script/ScriptLibraries.h"

#include <cmath>
#include <string>
#include <lua.hpp>

#include "platform/sys/PathResolver.h"
#include "platform/sys/Random.h"

namespace DREV {

namespace {

// Replaces a string first argument by the path to open on disk. The text lives only inside this
// function, so nothing is left to destroy when Lua raises an error afterwards.
void ResolveFirstArgument(lua_State* L) {
  if (lua_type(L, 1) != LUA_TSTRING) return;
  {
    std::string path = plat::ResolvePath(lua_tostring(L, 1));
    lua_pushlstring(L, path.data(), path.size());
  }
  lua_replace(L, 1);
}

// The library function in upvalue 1, called with its first argument resolved; all results kept.
int ResolvedCall(lua_State* L) {
  ResolveFirstArgument(L);
  int n = lua_gettop(L);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, n, LUA_MULTRET);
  return lua_gettop(L);
}

// table[name] = a resolving wrapper around the function it holds now; the table is on the top.
void WrapField(lua_State* L, const char* name) {
  lua_getfield(L, -1, name);
  if (lua_isfunction(L, -1)) {
    lua_pushcclosure(L, ResolvedCall, 1);
    lua_setfield(L, -2, name);
  } else {
    lua_pop(L, 1);
  }
}

// math.random and math.randomseed on the engine's generator, as the scripts always had them
// (Lua's own draw from the C library's rand, which the engine seeded): one sequence for engine
// and scripts, repeatable under a fixed seed. The arithmetic is Lua's.
int EngineRandom(lua_State* L) {
  lua_Number r = lua_Number(plat::Random15() % plat::kRandMax) / lua_Number(plat::kRandMax);
  switch (lua_gettop(L)) {
    case 0: lua_pushnumber(L, r); return 1;
    case 1: {
      int u = luaL_checkint(L, 1);
      luaL_argcheck(L, 1 <= u, 1, "interval is empty");
      lua_pushnumber(L, std::floor(r * u) + 1);
      return 1;
    }
    case 2: {
      int l = luaL_checkint(L, 1);
      int u = luaL_checkint(L, 2);
      luaL_argcheck(L, l <= u, 2, "interval is empty");
      lua_pushnumber(L, std::floor(r * (u - l + 1)) + l);
      return 1;
    }
    default: return luaL_error(L, "wrong number of arguments");
  }
}

int EngineRandomSeed(lua_State* L) {
  plat::SeedRandom(static_cast<uint32_t>(luaL_checkint(L, 1)));
  return 0;
}

}  // namespace

void OpenScriptLibraries(lua_State* L) {
  // Lua 5.1 wants each opener run as a Lua call with its library name.
  static const luaL_Reg libs[] = {{"", luaopen_base},
                                  {LUA_TABLIBNAME, luaopen_table},
                                  {LUA_IOLIBNAME, luaopen_io},
                                  {LUA_STRLIBNAME, luaopen_string},
                                  {LUA_MATHLIBNAME, luaopen_math},
                                  {nullptr, nullptr}};
  for (const luaL_Reg* lib = libs; lib->func; ++lib) {
    lua_pushcfunction(L, lib->func);
    lua_pushstring(L, lib->name);
    lua_call(L, 1, 0);
  }

  lua_pushvalue(L, LUA_GLOBALSINDEX);
  WrapField(L, "dofile");
  WrapField(L, "loadfile");
  lua_pop(L, 1);

  lua_getglobal(L, LUA_MATHLIBNAME);
  if (lua_istable(L, -1)) {
    lua_pushcfunction(L, EngineRandom);
    lua_setfield(L, -2, "random");
    lua_pushcfunction(L, EngineRandomSeed);
    lua_setfield(L, -2, "randomseed");
  }
  lua_pop(L, 1);

  lua_getglobal(L, LUA_IOLIBNAME);
  if (lua_istable(L, -1)) {
    lua_pushnil(L);
    lua_setfield(L, -2, "popen");
    WrapField(L, "open");
    WrapField(L, "lines");
    WrapField(L, "input");
    WrapField(L, "output");
  }
  lua_pop(L, 1);
}

}  // namespace DREV
