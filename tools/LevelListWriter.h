#pragma once
// The binary list of a level (".bin": version, tile counts, object records, tile flags) as the
// game's level save writes it, for the generators of the shipped levels.
#include <cstdint>
#include <string>
#include <vector>

#include "DREV/math/Quat.h"
#include "DREV/math/Vector3.h"
#include "DREV/stream/BinaryWriter.h"
#include "DREV/stream/Serialization.h"

namespace drevtools {

// One placed object; the stream record is 60 bytes.
struct LevelRecord {
  std::string ObjName;
  DREV::Vector3 Position;
  DREV::Quat Orient;
  float ScaleMod = 1.0f;
};

inline void SerializeLevelRecord(DREV::Stream& s, LevelRecord& r) {
  DREV::SerializeLeaf(s, "ObjName", r.ObjName);
  DREV::SerializeField(s, "Position", r.Position);
  DREV::SerializeField(s, "Orient", r.Orient);
  DREV::SerializeLeaf(s, "ScaleMod", r.ScaleMod);
}

// Writes the list of a width x depth tile map; false when the file cannot be written.
inline bool WriteLevelList(const std::string& path, uint32_t width, uint32_t depth, std::vector<LevelRecord>& records,
                           std::vector<uint32_t>& flags) {
  DREV::BinaryWriter writer;
  writer.Open(path);
  int32_t version = 1;
  DREV::SerializeLeaf(writer, "version", version);
  DREV::SerializeLeaf(writer, "width", width);
  DREV::SerializeLeaf(writer, "depth", depth);
  if (writer.StartElement("list", "objects", false, 1, &records)) {
    DREV::SerializeRecordList(writer, records, 60, SerializeLevelRecord);
    writer.EndElement("list", false);
  }
  if (writer.StartElement("list", "flags", false, 1, &flags)) {
    DREV::SerializeList(writer, flags);
    writer.EndElement("list", false);
  }
  const bool ok = writer.IsValid();
  writer.Close();
  return ok;
}

}  // namespace drevtools
