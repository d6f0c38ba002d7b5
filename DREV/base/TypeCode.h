#pragma once
// The one numeric type alphabet (listed in TypeCodeList.h) shared by streams, argument buffers, function signatures,
// the console and the script binding. The numbers are stored in files and packed in buffers:
// never renumber.
#include <cstdint>

namespace DREV {

enum TypeCode : uint8_t {
#define DREV_TYPECODE(name, number, docName, mapped) TYPE_##name = number,
#include "DREV/base/TypeCodeList.h"
#undef DREV_TYPECODE
};

// The name component documents give the type; "unknown" for codes they do not name.
const char* TypeCodeDocName(uint32_t code);
// True for the leaf types a mapped stream records the offset of.
bool TypeCodeIsMapped(uint32_t code);

// Record sizes as they are packed and stored; these are not sizeof of any C++ type.
constexpr int kStringSlotSize = 128;
constexpr int kConfigRecordSize = 24;
constexpr int kCollisionRecordSize = 36;

}  // namespace DREV
