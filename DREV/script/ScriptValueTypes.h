#pragma once
// The engine value types as Lua full userdata with named metatables: rVector3, rColor, rQuat and
// rConfig, their global constructors, and the checks and constructors the binding uses.
// Values are plain copies; changing one in a script changes nothing in the engine.
#include <cstdint>

#include "DREV/call/rConfig.h"
#include "DREV/math/Color.h"
#include "DREV/math/Quat.h"
#include "DREV/math/Vector3.h"

struct lua_State;

namespace DREV {

inline constexpr const char* kVector3Meta = "rVector3";
inline constexpr const char* kColorMeta = "rColor";
inline constexpr const char* kQuatMeta = "rQuat";
inline constexpr const char* kConfigMeta = "rConfig";

// Installs the four metatables and the globals Vector3, Color, Quat, GameConfig, InitConfigCopy,
// RandVector, AxisAngle and FromDirection into a new state.
void RegisterScriptValueTypes(lua_State* L);

// The value at index when it carries the type's metatable; otherwise raises a Lua type error
// naming the expected type (so never call these while holding engine resources).
Vector3* CheckVector3(lua_State* L, int index);
Color* CheckColor(lua_State* L, int index);
Quat* CheckQuat(lua_State* L, int index);
rConfig* CheckConfig(lua_State* L, int index);

// Pushes a new value of the type and returns its memory for filling.
Vector3* NewVector3(lua_State* L);
Color* NewColor(lua_State* L);
Quat* NewQuat(lua_State* L);
rConfig* NewConfig(lua_State* L);

// A Lua number truncated toward zero through a 64-bit integer (NaN gives 0, the ends saturate),
// so the 32-bit conversions below wrap instead of being undefined.
int64_t NumberToInt64(double n);
inline uint32_t NumberToUint32(double n) { return uint32_t(uint64_t(NumberToInt64(n))); }
inline int32_t NumberToInt32(double n) { return int32_t(NumberToUint32(n)); }

}  // namespace DREV
