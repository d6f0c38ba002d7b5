#pragma once
// Enumeration parameters of named functions. An enumeration has no TypeCode of its own, so it
// travels as a signed 32-bit number under its packed width, 4, like any type without a code.
#include <cstdint>
#include <type_traits>

#include "DREV/call/ArgumentBuffer.h"

namespace DREV {

constexpr uint8_t kEnumArgumentCode = 4;
constexpr int kEnumArgumentSize = 4;

// An enumeration value as a plain number, for functions whose enumeration the engine does not
// know; the game binds its own enumeration types directly.
struct EnumArg {
  int32_t value = 0;
};

template <class E>
struct EnumArgumentPacking {
  static constexpr uint8_t code = kEnumArgumentCode;
  static bool Write(ArgumentCursor& c, const E& v) {
    int32_t n = ToNumber(v);
    return c.PushBytes(code, &n, kEnumArgumentSize);
  }
  static E Read(ArgumentCursor& c) {
    int32_t n = 0;
    c.PopBytes(&n, kEnumArgumentSize);
    return FromNumber(n);
  }
  static int32_t ToNumber(const E& v) {
    if constexpr (std::is_enum_v<E>) {
      return int32_t(v);
    } else {
      return v.value;
    }
  }
  static E FromNumber(int32_t n) {
    if constexpr (std::is_enum_v<E>) {
      return static_cast<E>(n);
    } else {
      return E{n};
    }
  }
};

template <>
struct ArgumentType<EnumArg> : EnumArgumentPacking<EnumArg> {};

template <class E>
requires std::is_enum_v<E>
struct ArgumentType<E> : EnumArgumentPacking<E> {
};

}  // namespace DREV
