#pragma once
// The pooled blocks that carry the typed arguments and the result of every named call, and the
// cursor through which callers pack values and bound functions read them.
// The pool and the blocks belong to the main thread: no lock.
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

#include "DREV/base/TypeCode.h"
#include "DREV/math/Color.h"
#include "DREV/math/Quat.h"
#include "DREV/math/Vector3.h"

namespace DREV {

constexpr int kArgumentDataSize = 512;  // four string slots: any four values fit
constexpr int kMaxArguments = 4;        // one type byte each in the type word
constexpr int kInitialArgumentBlocks = 8;
constexpr int kMaxStringChars = kStringSlotSize - 1;
constexpr int kCogIDSize = 4;  // a cog travels as its 32-bit ID, never as a pointer

class ArgumentCursor;

// One block of the pool: free-list link, number of values, their type bytes, the packed values.
class ArgumentBuffer {
 public:
  ArgumentBuffer* link = nullptr;
  uint32_t count = 0;
  uint8_t types[kMaxArguments] = {};
  uint8_t data[kArgumentDataSize] = {};

  // Makes n new blocks and puts them on the free list.
  static void Allocate(int n);
  // Deletes every block on the free list (engine teardown).
  static void FreeAll();
  // Blocks on the free list now, and blocks made since the last FreeAll.
  static int FreeCount();
  static int TotalCount();
  // A cursor holding a fresh block; the pool grows by one block when it is empty.
  static ArgumentCursor Acquire();
  // Acquire, then Push of each argument in order.
  template <class... A>
  static ArgumentCursor AcquireWith(const A&... args);
};

// The pool's free list, kept here so taking and giving back a block (every named call does both)
// compiles inline.
namespace argpool {
inline ArgumentBuffer* gFreeList = nullptr;
inline int gFreeCount = 0;
inline int gTotalCount = 0;
}  // namespace argpool

// A cog value as it is packed (TypeCode 107): its ID, 0 for none. Look it up at each use.
struct CogRef {
  uint32_t id = 0;
};

// The packed form of one parameter type: its code and how it is written and read.
// A record type without a TypeCode of its own specializes this with its packed width as code.
template <class T>
struct ArgumentType;

// Holder of one block at a time; move-only, so a block is never given back twice. A cursor that
// goes out of scope while it holds a block gives it back.
class ArgumentCursor {
 public:
  ArgumentCursor() = default;
  ~ArgumentCursor() { Release(); }
  ArgumentCursor(ArgumentCursor&& other) noexcept;
  ArgumentCursor& operator=(ArgumentCursor&& other) noexcept;
  ArgumentCursor(const ArgumentCursor&) = delete;
  ArgumentCursor& operator=(const ArgumentCursor&) = delete;

  // Takes the head block of the pool (after giving back any block held); count and types 0.
  void Acquire() {
    Release();
    // A call made while eight are in progress takes a new block rather than failing.
    if (!argpool::gFreeList) ArgumentBuffer::Allocate(1);
    mBuffer = argpool::gFreeList;
    argpool::gFreeList = mBuffer->link;
    --argpool::gFreeCount;
    mBuffer->link = nullptr;
    mPosition = 0;
    mBuffer->count = 0;
    std::memset(mBuffer->types, 0, sizeof(mBuffer->types));
  }
  // Gives the block back to the pool; nothing when none is held.
  void Release() {
    if (!mBuffer) return;
    mBuffer->link = argpool::gFreeList;
    argpool::gFreeList = mBuffer;
    ++argpool::gFreeCount;
    mBuffer = nullptr;
    mPosition = 0;
  }
  bool Held() const { return mBuffer != nullptr; }
  ArgumentBuffer* Buffer() const { return mBuffer; }

  // Position at the data start, count 0, type word 0; the data bytes stay.
  void Rewind() {
    mPosition = 0;
    if (!mBuffer) return;
    mBuffer->count = 0;
    std::memset(mBuffer->types, 0, sizeof(mBuffer->types));
  }
  // Position at the data start, values kept: for reading a result or the arguments again.
  void SeekStart() { mPosition = 0; }
  // Position at a byte offset from the data start, kept inside the data area.
  void Seek(uint32_t offset) { mPosition = offset > uint32_t(kArgumentDataSize) ? kArgumentDataSize : offset; }
  // Byte offset of the next value from the data start.
  uint32_t Position() const { return mPosition; }

  // Appends a value in its packed form; false (nothing written, logged) for a fifth value, a
  // value that does not fit, or no block held.
  template <class T>
  bool Push(const T& value);
  // Text into a 128-byte slot; longer texts are cut to 127 characters.
  bool PushString(const char* text);
  bool PushString(const std::string& text);
  bool PushCog(uint32_t cogID);
  // Appends width raw bytes tagged with code: the packed form of records.
  bool PushBytes(uint8_t code, const void* bytes, int width);

  // Reads a value at the position and advances; the type byte is not looked at. Past the end of
  // the data, or without a block, gives the type's zero value and does not advance.
  template <class T>
  T Pop();
  std::string PopString();
  uint32_t PopCog();
  bool PopBytes(void* out, int width);

  // The four type bytes as one little-endian number, compared with a signature.
  uint32_t TypeWord() const {
    if (!mBuffer) return 0;
    return uint32_t(mBuffer->types[0]) | uint32_t(mBuffer->types[1]) << 8 | uint32_t(mBuffer->types[2]) << 16 |
           uint32_t(mBuffer->types[3]) << 24;
  }
  uint32_t Count() const { return mBuffer ? mBuffer->count : 0; }
  void SetCount(uint32_t n);
  uint8_t TypeAt(int i) const;
  void SetTypeAt(int i, uint8_t code);

 private:
  // Tags the next value when it fits; otherwise logs why it was refused.
  bool Reserve(uint8_t code, int width) {
    if (!mBuffer || mBuffer->count >= uint32_t(kMaxArguments) || width < 0 ||
        mPosition + uint32_t(width) > uint32_t(kArgumentDataSize)) {
      return Refuse(width);
    }
    mBuffer->types[mBuffer->count++] = code;
    return true;
  }
  bool Refuse(int width) const;

  uint32_t mPosition = 0;
  ArgumentBuffer* mBuffer = nullptr;
};

inline bool ArgumentCursor::PushBytes(uint8_t code, const void* bytes, int width) {
  if (!Reserve(code, width)) return false;
  std::memcpy(mBuffer->data + mPosition, bytes, size_t(width));
  mPosition += uint32_t(width);
  return true;
}

inline bool ArgumentCursor::PopBytes(void* out, int width) {
  if (!mBuffer || width < 0 || mPosition + uint32_t(width) > uint32_t(kArgumentDataSize)) return false;
  std::memcpy(out, mBuffer->data + mPosition, size_t(width));
  mPosition += uint32_t(width);
  return true;
}

// A copy of a block's values, so every receiver of one call can be given the original arguments.
struct ArgumentSnapshot {
  uint32_t count = 0;
  uint32_t position = 0;
  uint8_t types[kMaxArguments] = {};
  uint8_t data[kArgumentDataSize] = {};

  void Save(const ArgumentCursor& cursor);
  void Restore(ArgumentCursor& cursor) const;
};

// Packed forms of the value types. Numbers are little-endian as the machine stores them.
template <class T, uint8_t Code>
struct PlainArgument {
  static constexpr uint8_t code = Code;
  static bool Write(ArgumentCursor& c, const T& v) { return c.PushBytes(code, &v, sizeof(T)); }
  static T Read(ArgumentCursor& c) {
    T v{};
    c.PopBytes(&v, sizeof(T));
    return v;
  }
};
static_assert(sizeof(uint32_t) == 4 && sizeof(float) == 4 && sizeof(double) == 8);

template <>
struct ArgumentType<uint32_t> : PlainArgument<uint32_t, TYPE_UINT> {};
template <>
struct ArgumentType<int32_t> : PlainArgument<int32_t, TYPE_INT> {};
template <>
struct ArgumentType<float> : PlainArgument<float, TYPE_FLOAT> {};
template <>
struct ArgumentType<double> : PlainArgument<double, TYPE_DOUBLE> {};
template <>
struct ArgumentType<uint8_t> : PlainArgument<uint8_t, TYPE_BYTE> {};

template <>
struct ArgumentType<bool> {
  static constexpr uint8_t code = TYPE_BOOL;
  static bool Write(ArgumentCursor& c, bool v) {
    uint8_t b = v ? 1 : 0;
    return c.PushBytes(code, &b, 1);
  }
  static bool Read(ArgumentCursor& c) {
    uint8_t b = 0;
    c.PopBytes(&b, 1);
    return b != 0;
  }
};

template <>
struct ArgumentType<std::string> {
  static constexpr uint8_t code = TYPE_STRING;
  static bool Write(ArgumentCursor& c, const std::string& v) { return c.PushString(v); }
  static std::string Read(ArgumentCursor& c) { return c.PopString(); }
};

template <>
struct ArgumentType<CogRef> {
  static constexpr uint8_t code = TYPE_COG;
  static bool Write(ArgumentCursor& c, const CogRef& v) { return c.PushCog(v.id); }
  static CogRef Read(ArgumentCursor& c) { return CogRef{c.PopCog()}; }
};

// Floats packed one after another, as many as the type's packed width says.
template <class T, uint8_t Code, int N>
struct FloatsArgument {
  static constexpr uint8_t code = Code;
  static bool Write(ArgumentCursor& c, const T& v) {
    float f[N];
    ToFloats(v, f);
    return c.PushBytes(code, f, N * 4);
  }
  static T Read(ArgumentCursor& c) {
    float f[N] = {};
    T v{};
    if (c.PopBytes(f, N * 4)) FromFloats(f, v);
    return v;
  }
  static void ToFloats(const Vector3& v, float* f) { f[0] = v.x, f[1] = v.y, f[2] = v.z; }
  static void FromFloats(const float* f, Vector3& v) { v.x = f[0], v.y = f[1], v.z = f[2]; }
  static void ToFloats(const Quat& q, float* f) { f[0] = q.w, f[1] = q.x, f[2] = q.y, f[3] = q.z; }
  static void FromFloats(const float* f, Quat& q) { q.w = f[0], q.x = f[1], q.y = f[2], q.z = f[3]; }
  static void ToFloats(const Color& c, float* f) { f[0] = c.r, f[1] = c.g, f[2] = c.b, f[3] = c.a; }
  static void FromFloats(const float* f, Color& c) { c.r = f[0], c.g = f[1], c.b = f[2], c.a = f[3]; }
};

template <>
struct ArgumentType<Vector3> : FloatsArgument<Vector3, TYPE_VECTOR, 3> {};
template <>
struct ArgumentType<Quat> : FloatsArgument<Quat, TYPE_QUAT, 4> {};
template <>
struct ArgumentType<Color> : FloatsArgument<Color, TYPE_COLOR, 4> {};

template <class T>
bool ArgumentCursor::Push(const T& value) {
  if constexpr (std::is_convertible_v<const T&, const char*>) {
    return PushString(static_cast<const char*>(value));
  } else {
    return ArgumentType<std::decay_t<T>>::Write(*this, value);
  }
}

template <class T>
T ArgumentCursor::Pop() {
  return ArgumentType<std::decay_t<T>>::Read(*this);
}

inline ArgumentCursor ArgumentBuffer::Acquire() {
  ArgumentCursor c;
  c.Acquire();
  return c;
}

template <class... A>
ArgumentCursor ArgumentBuffer::AcquireWith(const A&... args) {
  static_assert(sizeof...(A) <= kMaxArguments, "at most four values per call");
  ArgumentCursor c = Acquire();
  (c.Push(args), ...);
  return c;
}

// The signature of a parameter list: one type code per byte, first parameter lowest.
template <class... A>
constexpr uint32_t SignatureOf() {
  static_assert(sizeof...(A) <= kMaxArguments, "at most four parameters");
  uint32_t sig = 0;
  int shift = 0;
  ((sig |= uint32_t(ArgumentType<std::decay_t<A>>::code) << shift, shift += 8), ...);
  return sig;
}

}  // namespace DREV
