#pragma once
// The base of everything read from and written to stream files: cogs, components and widgets.
#include <string>

#include "DREV/base/TypeCode.h"

namespace DREV {

class Stream;

// Where a named data member lives and its type; {nullptr, TYPE_NONE} when there is none.
struct MappedValue {
  void* address = nullptr;
  TypeCode type = TYPE_NONE;
};

class Serializable {
 public:
  // Reads or writes the object through the stream; one routine for both directions.
  virtual void Serialize(Stream& stream) = 0;
  // The data member of that name; none unless a derived class maps its members.
  virtual MappedValue GetMappedData(const std::string& name) {
    (void)name;
    return {};
  }
  virtual ~Serializable() = default;
};

}  // namespace DREV
