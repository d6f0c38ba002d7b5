#pragma once
// A stream that reads and writes nothing: run over an object's serializer, it lists the
// object's plain data members by field name with their offset and TypeCode.
#include <cstddef>
#include <map>
#include <string>

#include "DREV/base/TypeCode.h"
#include "DREV/stream/Stream.h"

namespace DREV {

// One data member of a table: its offset from the start of the object and its type.
struct MappedMember {
  size_t offset = 0;
  TypeCode type = TYPE_NONE;
};
// A data-member table by field name.
using MappedData = std::map<std::string, MappedMember>;

class MappedDataStream : public Stream {
 public:
  // Offsets are taken from the start of object.
  explicit MappedDataStream(const void* object) : mBase(static_cast<const char*>(object)) {}

  // The table filled so far and its name (the "name" attribute the serializer gave).
  const MappedData& Table() const { return mTable; }
  const std::string& TableName() const { return mTableName; }

  void Open(const std::string&) override {}
  void Close() override {}
  bool IsValid() const override { return true; }

  // Records members of the plain value types and answers false; walks into components.
  bool StartElement(const char* typeTag, const char* fieldName, bool leaf, int code, void* address) override;
  void EndElement(const char*, bool) override {}

  void ValueConstInt(const int32_t) override {}
  void ValueConstUInt(const uint32_t) override {}
  void ValueConstString(const std::string&) override {}
  void ValueString(std::string&) override {}
  void ValueByte(uint8_t&) override {}
  void ValueChar(char&) override {}
  void ValueBool(bool&) override {}
  void ValueUInt(uint32_t&) override {}
  void ValueDouble(double&) override {}
  void ValueInt(int32_t&) override {}
  void ValueFloat(float&) override {}

  void AttributeConstFloat(const char*, const float) override {}
  void AttributeConstUInt(const char*, const uint32_t) override {}
  void AttributeText(const char* key, const char* text) override;
  void AttributeString(const char*, std::string&) override {}
  void AttributeUInt(const char*, uint32_t&) override {}
  void AttributeBool(const char*, bool&) override {}

 private:
  const char* mBase;
  std::string mTableName;
  MappedData mTable;
};

}  // namespace DREV
