/*
 * Runs each stored field of a trap or Zorblin definition through a stream under its name, in an
 * order fixed here that differs from the order of the struct members. TrapInfo's enabled flag is
 * not passed, so reading leaves it as it was.
 */
#include "game/core/GameRecords.h"

#include "DREV/stream/Serialization.h"

namespace DREV {

void SerializeTrapInfo(Stream& s, TrapInfo& t) {
  SerializeLeaf(s, "trapKey", t.trapKey);
  SerializeTextLeaf(s, "file", 1, "trapModelFile", t.trapModelFile);
  SerializeTextLeaf(s, "file", 1, "trapImageFile", t.trapImageFile);
  SerializeLeaf(s, "MustOrient", t.MustOrient);
  SerializeLeaf(s, "widthTileSize", t.widthTileSize);
  SerializeLeaf(s, "depthTileSize", t.depthTileSize);
  SerializeLeaf(s, "creditCost", t.creditCost);
  SerializeLeaf(s, "numVariations", t.numVariations);
  SerializeLeaf(s, "trapDescription", t.trapDescription);
}

// zorblinIndex goes through as it comes, with no range check here.
void SerializeZorblinInfo(Stream& s, ZorblinInfo& z) {
  SerializeLeaf(s, "zorblinIndex", z.zorblinIndex);
  SerializeTextLeaf(s, "file", 1, "zorblinModelFile", z.zorblinModelFile);
  SerializeTextLeaf(s, "file", 1, "zorblinTextureFile", z.zorblinTextureFile);
  SerializeTextLeaf(s, "file", 1, "zorblinConceptArtFile", z.zorblinConceptArtFile);
  SerializeLeaf(s, "zorblinDescription", z.zorblinDescription);
  SerializeLeaf(s, "Attack", z.Attack);
  SerializeLeaf(s, "Defense", z.Defense);
  SerializeLeaf(s, "Speed", z.Speed);
}

}  // namespace DREV
