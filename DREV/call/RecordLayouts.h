#pragma once
// The field layouts of records that travel as named-function arguments under their size code
// (a record without a TypeCode of its own is tagged with its packed width). The layers above
// register their records here, so the script binding can build them from Lua tables and hand
// them back as tables without knowing the records' types. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

namespace DREV {

enum class RecordFieldKind : uint8_t { Int, Float, UInt };

// One field: packed as 4 little-endian bytes, in the order the layout lists them.
struct RecordField {
  std::string name;
  RecordFieldKind kind = RecordFieldKind::Int;
};

struct RecordLayout {
  std::string name;  // the record's name, for messages
  std::vector<RecordField> fields;

  // Packed width in bytes: 4 per field.
  int Width() const { return int(fields.size()) * 4; }
};

// Enters the layout under its code; the code must be a size code (below the TypeCodes) equal to
// the layout's width. A refused layout is logged; false. Registering the same code again
// replaces the layout (the game registers on every start of the engine).
bool RegisterRecordLayout(uint8_t code, RecordLayout layout);
// The layout of that code, or null.
const RecordLayout* FindRecordLayout(uint8_t code);
// Forgets every layout (tests).
void ClearRecordLayouts();

}  // namespace DREV
