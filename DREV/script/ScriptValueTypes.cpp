/*
 * Gives Lua scripts vectors, colours, quaternions and a settings record as userdata that hold the
 * C++ struct itself. RegisterScriptValueTypes has to run on a state first: it stores one metatable
 * per type and sets the global constructors. A constructor reads its arguments, then a New
 * function pushes a default value with that metatable, which the constructor fills. Later reads,
 * writes and vector arithmetic arrive through the metatable's functions, whose Check calls raise a
 * Lua error for a value of another type. Lua assignment shares the userdata, so a write through
 * one variable shows in every other that holds it.
 */
#include "DREV/script/ScriptValueTypes.h"

#include <cmath>
#include <cstring>
#include <lua.hpp>

#include "DREV/math/Random.h"

namespace DREV {

namespace {

// A mismatch raises a Lua error and does not return, so callers use the pointer without a null
// test.
template <class T>
T* CheckType(lua_State* L, int index, const char* meta) {
  return static_cast<T*>(luaL_checkudata(L, index, meta));
}

// Leaves the new value on top of the stack, so a caller can return 1 straight after filling it.
// The metatables get no __gc entry, so no destructor runs at collection and T must not own
// anything that needs releasing.
template <class T>
T* NewType(lua_State* L, const char* meta) {
  T* p = static_cast<T*>(lua_newuserdata(L, sizeof(T)));
  *p = T();
  // Pushes nil when the name is not registered, and the value would then have no metatable and
  // fail the later type checks.
  luaL_getmetatable(L, meta);
  lua_setmetatable(L, -2);
  return p;
}

// The key of an index operation as text; numbers become their text, anything else null.
const char* KeyText(lua_State* L, int index) {
  // The type is tested first because lua_tostring turns a number into a string in its stack slot.
  // That is harmless here, as the slot is the metamethod's own argument.
  int t = lua_type(L, index);
  return (t == LUA_TSTRING || t == LUA_TNUMBER) ? lua_tostring(L, index) : nullptr;
}

// Component by the first character of the key: the digit or the letter of each slot.
float* Component(float* slots[4], const char* digitsAndLetters, int n, const char* key) {
  if (!key) return nullptr;
  // Slot i owns characters 2i and 2i+1. In "0x1y2z" the key "y" matches position 3, so i is 1 and
  // the y slot is returned. Later characters are ignored, so "green" finds g in a colour. Case
  // matters, and an empty key matches nothing.
  for (int i = 0; i < n; ++i) {
    if (key[0] == digitsAndLetters[2 * i] || key[0] == digitsAndLetters[2 * i + 1]) return slots[i];
  }
  return nullptr;
}

float* VectorComponent(Vector3* v, const char* key) {
  float* s[4] = {&v->x, &v->y, &v->z, nullptr};
  return Component(s, "0x1y2z", 3, key);
}
float* ColorComponent(Color* c, const char* key) {
  float* s[4] = {&c->r, &c->g, &c->b, &c->a};
  return Component(s, "0r1g2b3a", 4, key);
}
float* QuatComponent(Quat* q, const char* key) {
  float* s[4] = {&q->x, &q->y, &q->z, &q->w};
  return Component(s, "0x1y2z3w", 4, key);
}

// Normalises the vector it is called with, in place; a zero vector stays as it is.
int VectorNorm(lua_State* L) {
  CheckVector3(L, 1)->Normalize();
  return 0;
}

// Components are tried first; "Mag" and "Norm" stay reachable because no component key starts with
// M or N. Norm yields a function, so scripts call it as v:Norm(), which passes the vector as
// argument 1.
int VectorIndex(lua_State* L) {
  Vector3* v = CheckVector3(L, 1);
  const char* key = KeyText(L, 2);
  if (float* f = VectorComponent(v, key)) {
    lua_pushnumber(L, *f);
  } else if (key && std::strcmp(key, "Mag") == 0) {
    lua_pushnumber(L, std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z));
  } else if (key && std::strcmp(key, "Norm") == 0) {
    lua_pushcfunction(L, VectorNorm);
  } else {
    lua_pushnil(L);
  }
  return 1;
}

int VectorNewIndex(lua_State* L) {
  // The value is checked only once the key has matched, so a write to an unknown key is ignored
  // whatever the value. Numbers narrow to float: 0.1 reads back as about 0.100000001.
  if (float* f = VectorComponent(CheckVector3(L, 1), KeyText(L, 2))) *f = float(luaL_checknumber(L, 3));
  return 0;
}

int VectorAdd(lua_State* L) {
  Vector3 a = *CheckVector3(L, 1), b = *CheckVector3(L, 2);
  Vector3* r = NewVector3(L);
  r->x = a.x + b.x, r->y = a.y + b.y, r->z = a.z + b.z;
  return 1;
}

int VectorSub(lua_State* L) {
  Vector3 a = *CheckVector3(L, 1), b = *CheckVector3(L, 2);
  Vector3* r = NewVector3(L);
  r->x = a.x - b.x, r->y = a.y - b.y, r->z = a.z - b.z;
  return 1;
}

int VectorScaled(lua_State* L, float s) {
  Vector3 a = *CheckVector3(L, 1);
  Vector3* r = NewVector3(L);
  r->x = a.x * s, r->y = a.y * s, r->z = a.z * s;
  return 1;
}

// The vector must be the left operand; a non-number scale is a type error.
int VectorMul(lua_State* L) {
  // Checked before the scale is read, so that 2 * v is reported against the left operand and not
  // as a bad number in argument 2.
  CheckVector3(L, 1);
  return VectorScaled(L, float(luaL_optnumber(L, 2, 0)));
}

int VectorDiv(lua_State* L) {
  CheckVector3(L, 1);
  // Scales by the reciprocal: v / 4 multiplies each component by 0.25.
  return VectorScaled(L, 1.0f / float(luaL_optnumber(L, 2, 0)));
}

int ColorIndex(lua_State* L) {
  if (float* f = ColorComponent(CheckColor(L, 1), KeyText(L, 2))) {
    lua_pushnumber(L, *f);
  } else {
    lua_pushnil(L);
  }
  return 1;
}

int ColorNewIndex(lua_State* L) {
  if (float* f = ColorComponent(CheckColor(L, 1), KeyText(L, 2))) *f = float(luaL_checknumber(L, 3));
  return 0;
}

int QuatIndex(lua_State* L) {
  if (float* f = QuatComponent(CheckQuat(L, 1), KeyText(L, 2))) {
    lua_pushnumber(L, *f);
  } else {
    lua_pushnil(L);
  }
  return 1;
}

int QuatNewIndex(lua_State* L) {
  if (float* f = QuatComponent(CheckQuat(L, 1), KeyText(L, 2))) *f = float(luaL_checknumber(L, 3));
  return 0;
}

struct ConfigNumberKey {
  const char* key;
  int32_t rConfig::*field;
};
struct ConfigFlagKey {
  const char* key;
  bool rConfig::*field;
};
// These two tables drive both reading and writing, so an entry added here makes a field available
// to scripts in both directions. Unlike components, the whole key must match.
constexpr ConfigNumberKey kConfigNumbers[] = {
    {"ScreenWidth", &rConfig::ScreenWidth}, {"ScreenHeight", &rConfig::ScreenHeight}, {"Quality", &rConfig::Quality}};
constexpr ConfigFlagKey kConfigFlags[] = {{"Vsync", &rConfig::Vsync},
                                          {"Fullscreen", &rConfig::Fullscreen},
                                          {"AntiAliasing", &rConfig::AntiAliasing},
                                          {"ZorblinSpeech", &rConfig::ZorblinSpeech},
                                          {"Shadows", &rConfig::Shadows}};

int ConfigIndex(lua_State* L) {
  rConfig* c = CheckConfig(L, 1);
  const char* key = KeyText(L, 2);
  if (key) {
    for (const auto& k : kConfigNumbers) {
      if (std::strcmp(key, k.key) == 0) {
        lua_pushnumber(L, c->*k.field);
        return 1;
      }
    }
    for (const auto& k : kConfigFlags) {
      if (std::strcmp(key, k.key) == 0) {
        lua_pushboolean(L, c->*k.field);
        return 1;
      }
    }
  }
  lua_pushnil(L);
  return 1;
}

int ConfigNewIndex(lua_State* L) {
  rConfig* c = CheckConfig(L, 1);
  const char* key = KeyText(L, 2);
  if (!key) return 0;
  for (const auto& k : kConfigNumbers) {
    if (std::strcmp(key, k.key) == 0) {
      c->*k.field = NumberToInt32(luaL_checknumber(L, 3));
      return 0;
    }
  }
  for (const auto& k : kConfigFlags) {
    if (std::strcmp(key, k.key) == 0) {
      // Lua truth applies: only nil and false clear the flag, so assigning 0 sets it.
      c->*k.field = lua_toboolean(L, 3) != 0;
      return 0;
    }
  }
  return 0;
}

// A missing or nil argument counts as 0, while a value that is no number raises an error.
float OptFloat(lua_State* L, int index) { return float(luaL_optnumber(L, index, 0)); }

int NewVector3Global(lua_State* L) {
  // All arguments are read before the new value is pushed. After Vector3(5) the push would land at
  // index 2, and reading y from there would find the userdata and raise a type error.
  float x = OptFloat(L, 1), y = OptFloat(L, 2), z = OptFloat(L, 3);
  Vector3* v = NewVector3(L);
  v->x = x, v->y = y, v->z = z;
  return 1;
}

int NewColorGlobal(lua_State* L) {
  // An omitted alpha becomes 0, so Color(1, 1, 1) has a = 0.
  float r = OptFloat(L, 1), g = OptFloat(L, 2), b = OptFloat(L, 3), a = OptFloat(L, 4);
  Color* c = NewColor(L);
  c->r = r, c->g = g, c->b = b, c->a = a;
  return 1;
}

int NewQuatGlobal(lua_State* L) {
  // The constructor takes w first, but index 0 is x and index 3 is w: Quat(1, 0, 0, 0) gives q[0]
  // = 0 and q[3] = 1.
  float w = OptFloat(L, 1), x = OptFloat(L, 2), y = OptFloat(L, 3), z = OptFloat(L, 4);
  Quat* q = NewQuat(L);
  q->w = w, q->x = x, q->y = y, q->z = z;
  return 1;
}

int GameConfigGlobal(lua_State* L) {
  NewConfig(L);
  return 1;
}

int InitConfigCopyGlobal(lua_State* L) {
  // Copies the fields into a separate userdata, so later writes to either record leave the other
  // alone.
  rConfig from = *CheckConfig(L, 1);
  *NewConfig(L) = from;
  return 1;
}

int RandVectorGlobal(lua_State* L) {
  // asin(1) is half of pi. The two angles passed below are 54 and 108 degrees in radians, about
  // 0.942 and 1.885.
  const float pi = float(2.0 * std::asin(1.0));
  *NewVector3(L) = RandDirectionInConeRange(Vector3{0, 1, 0}, 0.3f * pi, 0.6f * pi);
  return 1;
}

// The axis is used as given, not normalised.
int AxisAngleGlobal(lua_State* L) {
  Vector3 axis = *CheckVector3(L, 1);
  // The angle is in radians and is halved for the quaternion. Axis (0, 1, 0) with pi / 2 gives h =
  // pi / 4, so w and y are both about 0.707.
  float h = OptFloat(L, 2) * 0.5f;
  float s = std::sin(h);
  Quat* q = NewQuat(L);
  q->w = std::cos(h), q->x = axis.x * s, q->y = axis.y * s, q->z = axis.z * s;
  return 1;
}

int FromDirectionGlobal(lua_State* L) {
  Vector3 d = *CheckVector3(L, 1);
  *NewQuat(L) = Quat::FromDirection(d);
  return 1;
}

void NewMetatable(lua_State* L, const char* name, const luaL_Reg* ops) {
  // Leaves the table on the stack even if the name already exists, so the pop below is needed in
  // both cases. The ops array must end with a null name.
  luaL_newmetatable(L, name);
  for (; ops->name; ++ops) {
    lua_pushcfunction(L, ops->func);
    lua_setfield(L, -2, ops->name);
  }
  lua_pop(L, 1);
}

}  // namespace

// Truncates toward zero, so -2.9 gives -2, and clamps what does not fit, because casting an
// out-of-range double is undefined. NaN goes first, as it fails both comparisons. The upper
// literal rounds to 2^63, one past INT64_MAX, hence >= and not >.
int64_t NumberToInt64(double n) {
  if (std::isnan(n)) return 0;
  if (n >= 9223372036854775807.0) return INT64_MAX;
  if (n <= -9223372036854775808.0) return INT64_MIN;
  return int64_t(n);
}

Vector3* CheckVector3(lua_State* L, int index) { return CheckType<Vector3>(L, index, kVector3Meta); }
Color* CheckColor(lua_State* L, int index) { return CheckType<Color>(L, index, kColorMeta); }
Quat* CheckQuat(lua_State* L, int index) { return CheckType<Quat>(L, index, kQuatMeta); }
rConfig* CheckConfig(lua_State* L, int index) { return CheckType<rConfig>(L, index, kConfigMeta); }

Vector3* NewVector3(lua_State* L) { return NewType<Vector3>(L, kVector3Meta); }
Color* NewColor(lua_State* L) { return NewType<Color>(L, kColorMeta); }
Quat* NewQuat(lua_State* L) { return NewType<Quat>(L, kQuatMeta); }
rConfig* NewConfig(lua_State* L) { return NewType<rConfig>(L, kConfigMeta); }

// Metatables and globals belong to one state, so each newly opened state needs this call. Only
// vectors get arithmetic; adding two colours or quaternions is a Lua error.
void RegisterScriptValueTypes(lua_State* L) {
  static const luaL_Reg vectorOps[] = {{"__index", VectorIndex}, {"__newindex", VectorNewIndex}, {"__add", VectorAdd},
                                       {"__sub", VectorSub},     {"__mul", VectorMul},           {"__div", VectorDiv},
                                       {nullptr, nullptr}};
  static const luaL_Reg colorOps[] = {{"__index", ColorIndex}, {"__newindex", ColorNewIndex}, {nullptr, nullptr}};
  static const luaL_Reg quatOps[] = {{"__index", QuatIndex}, {"__newindex", QuatNewIndex}, {nullptr, nullptr}};
  static const luaL_Reg configOps[] = {{"__index", ConfigIndex}, {"__newindex", ConfigNewIndex}, {nullptr, nullptr}};
  NewMetatable(L, kVector3Meta, vectorOps);
  NewMetatable(L, kColorMeta, colorOps);
  NewMetatable(L, kQuatMeta, quatOps);
  NewMetatable(L, kConfigMeta, configOps);

  static const luaL_Reg globals[] = {{"Vector3", NewVector3Global},
                                     {"Color", NewColorGlobal},
                                     {"Quat", NewQuatGlobal},
                                     {"GameConfig", GameConfigGlobal},
                                     {"InitConfigCopy", InitConfigCopyGlobal},
                                     {"RandVector", RandVectorGlobal},
                                     {"AxisAngle", AxisAngleGlobal},
                                     {"FromDirection", FromDirectionGlobal},
                                     {nullptr, nullptr}};
  for (const luaL_Reg* g = globals; g->name; ++g) {
    lua_pushcfunction(L, g->func);
    lua_setglobal(L, g->name);
  }
}

}  // namespace DREV
