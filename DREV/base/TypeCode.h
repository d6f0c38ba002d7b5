#pragma once
// The one numeric type alphabet shared by streams, argument buffers, function signatures,
// the console and the script binding. The numbers are stored in files and packed in buffers:
// never renumber.
#include <cstdint>

namespace DREV {

enum TypeCode : uint8_t {
  TYPE_NONE = 0,
  TYPE_UINT = 100,
  TYPE_INT = 101,
  TYPE_FLOAT = 102,
  TYPE_DOUBLE = 103,
  TYPE_BYTE = 104,
  TYPE_BOOL = 105,
  TYPE_STRING = 106,
  TYPE_COG = 107,
  TYPE_VECTOR = 108,
  TYPE_QUAT = 109,
  TYPE_COLOR = 110,
  TYPE_CHAR = 113,
  TYPE_CONFIG = 200,
  TYPE_COMP = 201,
  TYPE_COLLISION = 215,
};

// Record sizes as they are packed and stored; these are not sizeof of any C++ type.
constexpr int kStringSlotSize = 128;
constexpr int kConfigRecordSize = 24;
constexpr int kCollisionRecordSize = 36;

}  // namespace DREV
