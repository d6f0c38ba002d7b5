#pragma once
// The input settings of IOConfig.xml: cooperative levels of the mouse and the keyboard and the
// mouse button that counts as primary.
#include <cstdint>
#include <string>

#include "DREV/stream/Serializable.h"

namespace DREV {

// Size of the settings record as it is stored (four bools, then an int32); not a sizeof.
constexpr int kIOConfigRecordSize = 8;

struct IOConfig : public Serializable {
  // Defaults for keys a file leaves out: input only while focused, nothing exclusive, left button.
  bool MouseForeground = true;
  bool MouseExclusive = false;
  bool KeyboardForeground = true;
  bool KeyboardExclusive = false;
  int32_t PrimaryInput = 0;

  // The keys in file order.
  void Serialize(Stream& stream) override;
  // Reads the one record of the file by field name (a field of another version keeps its value
  // and is reported); false when the file could not be opened (the loader has reported it) and
  // the fields keep their values.
  bool Load(const std::string& fileName);
};

// The cooperative-level flags for one device: foreground 4 or background 8, with exclusive 1 or
// non-exclusive 2.
unsigned CooperativeFlags(bool foreground, bool exclusive);

}  // namespace DREV
