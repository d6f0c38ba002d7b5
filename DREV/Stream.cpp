#include "DREV/Stream.h"

#include "DREV/Serializable.h"

namespace DREV {

void Stream::Serialize(Serializable& object) {
  if (StartElement("serializable", nullptr, false, 4, &object)) {
    object.Serialize(*this);
    EndElement("serializable", false);
  }
}

}  // namespace DREV
