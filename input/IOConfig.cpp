/*
 * Reads the device settings by field name and turns a pair of them into the flag word that a
 * device takes as its cooperative level.
 */
#include "input/IOConfig.h"

#include "DREV/stream/Serialization.h"
#include "DREV/stream/XMLLoader.h"
#include "platform/input/InputDevice.h"

namespace DREV {

void IOConfig::Serialize(Stream& s) {
  SerializeLeaf(s, "MouseForeground", MouseForeground);
  SerializeLeaf(s, "MouseExclusive", MouseExclusive);
  SerializeLeaf(s, "KeyboardForeground", KeyboardForeground);
  SerializeLeaf(s, "KeyboardExclusive", KeyboardExclusive);
  SerializeLeaf(s, "PrimaryInput", PrimaryInput);
}

bool IOConfig::Load(const std::string& fileName) {
  // A file of another version keeps what it holds by name; the loader reports the rest.
  XMLLoader loader(fileName, XMLLoader::Match::BY_NAME);
  // Taken before the record is looked for, so a file that opens but holds no such record still
  // gives true.
  bool opened = loader.IsValid();
  if (loader.StartElement("serializable", nullptr, false, kIOConfigRecordSize, this)) {
    Serialize(loader);
    loader.EndElement("serializable", false);
  }
  loader.Close();
  return opened;
}

// Each pair contributes exactly one bit: the defaults, foreground and not exclusive, give 4 | 2 =
// 6, while background and exclusive give 8 | 1 = 9.
unsigned CooperativeFlags(bool foreground, bool exclusive) {
  return (foreground ? plat::kCoopForeground : plat::kCoopBackground) |
         (exclusive ? plat::kCoopExclusive : plat::kCoopNonExclusive);
}

}  // namespace DREV
