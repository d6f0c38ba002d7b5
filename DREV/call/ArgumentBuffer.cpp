/*
 * Keeps argument blocks on a linked free list and moves packed values between a cursor and the
 * block it holds. A push goes through Reserve, which checks the room and writes the type byte,
 * before bytes are copied at the position and the position advances. Reading follows the same
 * order from the data start. Snapshots copy a whole block so it can be put back later.
 */
#include "DREV/call/ArgumentBuffer.h"

#include <cstring>

#include "DREV/base/Log.h"

namespace DREV {

namespace {
using argpool::gFreeCount;
using argpool::gFreeList;
using argpool::gTotalCount;

void PushFree(ArgumentBuffer* b) {
  b->link = gFreeList;
  gFreeList = b;
  ++gFreeCount;
}
}  // namespace

void ArgumentBuffer::Allocate(int n) {
  for (int i = 0; i < n; ++i) {
    PushFree(new ArgumentBuffer);
    ++gTotalCount;
  }
}

void ArgumentBuffer::FreeAll() {
  while (gFreeList) {
    // The link lies inside the block, so it is read before the delete.
    ArgumentBuffer* next = gFreeList->link;
    delete gFreeList;
    gFreeList = next;
  }
  gFreeCount = 0;
  gTotalCount = 0;
}

int ArgumentBuffer::FreeCount() { return gFreeCount; }

int ArgumentBuffer::TotalCount() { return gTotalCount; }

ArgumentCursor::ArgumentCursor(ArgumentCursor&& other) noexcept : mPosition(other.mPosition), mBuffer(other.mBuffer) {
  // Emptied so that the destructor of the moved-from cursor finds no block to give back.
  other.mBuffer = nullptr;
  other.mPosition = 0;
}

ArgumentCursor& ArgumentCursor::operator=(ArgumentCursor&& other) noexcept {
  if (this != &other) {
    // Gives back the block held so far, which would otherwise be lost to the pool when mBuffer is
    // overwritten.
    Release();
    mBuffer = other.mBuffer;
    mPosition = other.mPosition;
    other.mBuffer = nullptr;
    other.mPosition = 0;
  }
  return *this;
}

// Tests in the same order as Reserve, so the first failed condition is the one logged; a negative
// width ends in the last message.
bool ArgumentCursor::Refuse(int width) const {
  if (!mBuffer) {
    Log("Argument Buffer: value pushed without a buffer", LOG_ERROR);
  } else if (mBuffer->count >= uint32_t(kMaxArguments)) {
    Log("Argument Buffer: a fifth value was refused", LOG_ERROR);
  } else {
    Log("Argument Buffer: a value of " + std::to_string(width) + " bytes does not fit", LOG_ERROR);
  }
  return false;
}

bool ArgumentCursor::PushString(const char* text) {
  if (!Reserve(TYPE_STRING, kStringSlotSize)) return false;
  // Null counts as empty text. A text of 200 characters gives n = 127, which leaves one zero byte
  // to end it.
  size_t n = text ? strnlen(text, kMaxStringChars) : 0;
  uint8_t* slot = mBuffer->data + mPosition;
  if (n) std::memcpy(slot, text, n);
  // The rest of the slot is zeroed so nothing of an earlier call travels with this one.
  std::memset(slot + n, 0, kStringSlotSize - n);
  mPosition += kStringSlotSize;
  return true;
}

bool ArgumentCursor::PushString(const std::string& text) {
  // Cut before handing on: a text may hold zero bytes, which end it in the slot anyway.
  return PushString(text.c_str());
}

bool ArgumentCursor::PushCog(uint32_t cogID) { return PushBytes(TYPE_COG, &cogID, kCogIDSize); }

std::string ArgumentCursor::PopString() {
  if (!mBuffer || mPosition + kStringSlotSize > uint32_t(kArgumentDataSize)) return std::string();
  const char* slot = reinterpret_cast<const char*>(mBuffer->data + mPosition);
  // The bounded length keeps the read inside the slot even when no zero byte is found.
  std::string text(slot, strnlen(slot, kMaxStringChars));
  mPosition += kStringSlotSize;
  return text;
}

uint32_t ArgumentCursor::PopCog() {
  // Stays 0, meaning no cog, when PopBytes fails.
  uint32_t id = 0;
  PopBytes(&id, kCogIDSize);
  return id;
}

void ArgumentCursor::SetCount(uint32_t n) {
  // The limit matters because Reserve uses count as an index into types.
  if (mBuffer) mBuffer->count = n > uint32_t(kMaxArguments) ? kMaxArguments : n;
}

uint8_t ArgumentCursor::TypeAt(int i) const {
  if (!mBuffer || i < 0 || i >= kMaxArguments) return TYPE_NONE;
  return mBuffer->types[i];
}

void ArgumentCursor::SetTypeAt(int i, uint8_t code) {
  if (mBuffer && i >= 0 && i < kMaxArguments) mBuffer->types[i] = code;
}

void ArgumentSnapshot::Save(const ArgumentCursor& cursor) {
  const ArgumentBuffer* b = cursor.Buffer();
  if (!b) return;
  count = b->count;
  position = cursor.Position();
  std::memcpy(types, b->types, sizeof(types));
  std::memcpy(data, b->data, sizeof(data));
}

void ArgumentSnapshot::Restore(ArgumentCursor& cursor) const {
  ArgumentBuffer* b = cursor.Buffer();
  if (!b) return;
  b->count = count;
  std::memcpy(b->types, types, sizeof(types));
  std::memcpy(b->data, data, sizeof(data));
  cursor.Seek(position);
}

}  // namespace DREV
