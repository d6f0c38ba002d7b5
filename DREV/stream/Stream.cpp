/*
 * Wraps an object's own field calls in one element, which is closed only if it opened.
 */
#include "DREV/stream/Stream.h"

#include "DREV/stream/Serializable.h"

namespace DREV {

void Stream::Serialize(Serializable& object) {
  if (StartElement("serializable", nullptr, false, 4, &object)) {
    object.Serialize(*this);
    EndElement("serializable", false);
  }
}

}  // namespace DREV
