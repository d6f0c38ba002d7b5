// The level files of a tile map: the level cog as an XML cog file and the placed objects with
// the tile flags as a binary stream file beside it.
#include <cmath>
#include <cstring>

#include "DREV/base/Files.h"
#include "DREV/base/Log.h"
#include "DREV/cog/Cog.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "DREV/math/Random.h"
#include "DREV/stream/BinaryLoader.h"
#include "DREV/stream/BinaryWriter.h"
#include "DREV/stream/Serialization.h"
#include "game/core/LevelObject.h"
#include "game/tiles/TileComp.h"
#include "game/tiles/TileMap.h"
#include "graphics/model/Model.h"
#include "platform/sys/PathResolver.h"

namespace DREV {

namespace {

void SerializeRecord(Stream& s, LevelObjectRecord& r) {
  SerializeLeaf(s, "ObjName", r.ObjName);
  SerializeField(s, "Position", r.Position);
  SerializeField(s, "Orient", r.Orient);
  SerializeLeaf(s, "ScaleMod", r.ScaleMod);
}

Positional* PositionalOf(Cog* cog) { return static_cast<Positional*>(cog->GetComponent(COMP_POSITIONAL)); }

bool IsTree(const std::string& name) {
  return name == "tree1" || name == "tree2" || name == "tree3" || name == "tree4" || name == "tree5";
}

}  // namespace

bool SerializeLevelData(Stream& s, LevelData& d) {
  if (s.IsWriting()) {
    SerializeLeaf(s, "version", d.version);
    if (d.version != 0) {
      SerializeLeaf(s, "width", d.width);
      SerializeLeaf(s, "depth", d.depth);
    }
    if (s.StartElement("list", "objects", false, 1, &d.objects)) {
      SerializeRecordList(s, d.objects, kLevelRecordSize, SerializeRecord);
      s.EndElement("list", false);
    }
    if (s.StartElement("list", "flags", false, 1, &d.flags)) {
      SerializeList(s, d.flags);
      s.EndElement("list", false);
    }
    return s.IsValid();
  }
  d = LevelData();
  SerializeLeaf(s, "version", d.version);
  if (d.version != 0) {
    SerializeLeaf(s, "width", d.width);
    SerializeLeaf(s, "depth", d.depth);
  }
  // Counts are checked against the bytes left; only records read whole are kept.
  bool fits = true;
  if (s.StartElement("list", "objects", false, 1, &d.objects)) {
    uint32_t count = 0;
    s.AttributeUInt("size", count);
    if (s.IsValid() && ContainerCountFits(s, count)) {
      for (uint32_t i = 0; i < count && s.IsValid(); ++i) {
        LevelObjectRecord r;
        if (s.StartElement("serializable", nullptr, false, kLevelRecordSize, &r)) {
          SerializeRecord(s, r);
          s.EndElement("serializable", false);
        }
        if (s.IsValid()) d.objects.push_back(std::move(r));
      }
    } else {
      fits = false;
    }
    s.EndElement("list", false);
  }
  if (fits && s.IsValid() && s.StartElement("list", "flags", false, 1, &d.flags)) {
    uint32_t count = 0;
    s.AttributeUInt("size", count);
    if (s.IsValid() && ContainerCountFits(s, count)) {
      d.flags.resize(count);
      for (uint32_t i = 0; i < count && s.IsValid(); ++i) {
        if (s.StartElement("uint", nullptr, true, TYPE_UINT, &d.flags[i])) {
          s.ValueUInt(d.flags[i]);
          s.EndElement("uint", true);
        }
      }
      if (!s.IsValid()) d.flags.clear();
    } else {
      fits = false;
    }
    s.EndElement("list", false);
  }
  return fits && s.IsValid();
}

namespace {

// Walks the list as the reader will: the magic, the version (and the size after a version other
// than 0), the records (a name and 32 bytes each) and the flag words, each within the bytes present.
bool LevelImageFits(const std::string& b) {
  constexpr size_t kRecordBytes = 32;  // position, orientation and scale after the name
  size_t at = 4;
  auto u32 = [&](uint32_t& v) {
    if (b.size() - at < 4) return false;
    std::memcpy(&v, b.data() + at, 4);
    at += 4;
    return true;
  };
  uint32_t version = 0, width = 0, depth = 0, count = 0;
  if (!u32(version)) return false;
  if (version != 0 && (!u32(width) || !u32(depth))) return false;
  if (!u32(count)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    const size_t nul = b.find('\0', at);
    if (nul == std::string::npos || b.size() - (nul + 1) < kRecordBytes) return false;
    at = nul + 1 + kRecordBytes;
  }
  uint32_t flags = 0;
  return u32(flags) && (b.size() - at) / 4 >= flags;
}

// The binary stream answers a bad file with the assertion report, which ends the program: a level
// list comes from outside, so it is checked first and a damaged one is logged and not used at all.
bool ReadLevelBytes(const std::string& bytes, const std::string& name, LevelData& data) {
  data = LevelData();
  if (bytes.size() < 4 || std::memcmp(bytes.data(), kBinaryMagic, 4) != 0) {
    Log("Level file is not a binary stream: " + name, LOG_ERROR);
    return false;
  }
  if (!LevelImageFits(bytes)) {
    Log("Level file truncated or malformed: " + name + "; nothing of it is used", LOG_ERROR);
    return false;
  }
  BinaryLoader loader(BinaryLoader::Memory{}, bytes);
  const bool valid = SerializeLevelData(loader, data);
  loader.Close();
  if (!valid) Log("Level file truncated or malformed: " + name + "; what was read before the fault is used", LOG_ERROR);
  return valid;
}

}  // namespace

bool ReadLevelImage(const std::string& image, const std::string& name, LevelData& data) {
  return ReadLevelBytes(image, name, data);
}

bool ReadLevelData(const std::string& path, LevelData& data) {
  data = LevelData();
  std::string bytes;
  if (!FileExists(path) || !plat::ReadDataFile(path, &bytes)) {
    Log("Level file missing: " + path, LOG_ERROR);
    return false;
  }
  return ReadLevelBytes(bytes, path, data);
}

std::vector<LevelObjectRecord> TileMap::CollectObjects() const {
  std::vector<LevelObjectRecord> records;
  CogManager& cogs = CogManager::Instance();
  auto add = [&](Cog* cog, const std::string& name, float scale) {
    Positional* p = PositionalOf(cog);
    if (!p) return;
    records.push_back({name, p->Position, p->Orientation, scale});
  };
  if (Cog* tower = cogs.FindCogByName("Tower")) add(tower, "tower", 1.0f);
  struct Group {
    const char* name;
    uint32_t compID;
    bool keepScale;
  };
  for (const Group& g : {Group{"zorblins", COMP_BASEZORBLIN, false}, Group{"traps", COMP_TRAPDATA, false},
                         Group{"doodads", COMP_DAMAGABLE, true}, Group{"walls", COMP_WALL, false}}) {
    for (Cog* cog : cogs.GetGroupCogs(g.name)) {
      auto* object = dynamic_cast<LevelObject*>(cog->GetComponent(g.compID));
      if (!object) continue;
      float scale = 1.0f;
      if (g.keepScale) {
        if (auto* model = static_cast<Model*>(cog->GetComponent(COMP_MODEL))) scale = model->Scale;
      }
      add(cog, object->GetLevelObjName(), scale);
    }
  }
  return records;
}

std::vector<uint32_t> TileMap::TileFlags() const {
  std::vector<uint32_t> flags;
  flags.reserve(mTiles.size());
  for (const Tile& t : mTiles) flags.push_back((t.buildable ? 1u : 0u) | (t.passable ? 2u : 0u));
  return flags;
}

bool TileMap::SaveLevelFile(std::string name) {
  if (name.empty()) {
    Log("SaveLevelFile: no file name given; nothing saved", LOG_ERROR);
    return false;
  }
  LevelData data;
  data.version = 1;
  data.width = width;
  data.depth = depth;
  data.objects = CollectObjects();
  data.flags = TileFlags();
  const std::string before = MainLevelFile;
  MainLevelFile = name + ".bin";
  if (!mOwner || !SaveCogToXmlFile(*mOwner, name + ".xml")) {
    Log("Level not saved: cannot write " + name + ".xml", LOG_ERROR);
    MainLevelFile = before;
    return false;
  }
  BinaryWriter writer;
  writer.Open(name + ".bin");
  const bool written = writer.IsValid() && SerializeLevelData(writer, data);
  writer.Close();
  if (!written || !FileExists(name + ".bin")) {
    Log("Level not saved: cannot write " + name + ".bin", LOG_ERROR);
    return false;
  }
  Log("Level saved: " + name + ".xml, " + name + ".bin", LOG_GENERAL);
  return true;
}

void TileMap::LoadLevelData() {
  if (!MainLevelFile.empty() && FileExists(MainLevelFile)) LoadLevelFile(MainLevelFile);
}

bool TileMap::LoadLevelFile(std::string path) {
  // A level object that is itself a level would load levels without end.
  static int loading = 0;
  if (loading > 0) {
    Log("Level load refused: " + path + " is loaded from inside another level's load", LOG_ERROR);
    return false;
  }
  struct Depth {
    Depth() { ++loading; }
    ~Depth() { --loading; }
  } depth;
  CogManager& cogs = CogManager::Instance();
  // Objects of an earlier load leave at the end of the turn; their tiles are freed now so the
  // new objects can take them and nothing stands on tiles of the old level. The old level's
  // trees and rocks go too, or they would stand in the next level.
  for (const char* group : {"walls", "tower", "zorblins", "traps", "doodads"}) {
    for (Cog* cog : cogs.GetGroupCogs(group)) {
      if (auto* tiles = static_cast<TileComp*>(cog->GetComponent(COMP_TILECOMP))) tiles->Release();
    }
    cogs.DestroyGroup(group);
  }
  LevelData data;
  const bool ok = ReadLevelData(path, data);
  ApplyLevel(data);
  return ok;
}

void TileMap::ApplyLevel(const LevelData& data) {
  if (data.version == 0) {
    for (size_t i = 0; i < data.flags.size() && i < mTiles.size(); ++i) {
      mTiles[i].buildable = (data.flags[i] & 1u) != 0;
      mTiles[i].passable = (data.flags[i] & 2u) != 0;
    }
  } else {
    for (uint32_t z = 0; z < data.depth && z < depth; ++z) {
      for (uint32_t x = 0; x < data.width && x < width; ++x) {
        const size_t from = size_t(x) + size_t(z) * data.width;
        if (from >= data.flags.size()) continue;
        Tile& t = mTiles[size_t(x) + size_t(z) * width];
        t.buildable = (data.flags[from] & 1u) != 0;
        t.passable = (data.flags[from] & 2u) != 0;
      }
    }
  }
  CogManager& cogs = CogManager::Instance();
  for (const LevelObjectRecord& r : data.objects) {
    Cog* cog = cogs.Allocate(r.ObjName);
    if (!cog) {
      Log("Level object skipped: no archetype \"" + r.ObjName + "\"", LOG_ERROR);
      continue;
    }
    if (Positional* p = PositionalOf(cog)) {
      p->Position = r.Position;
      p->Orientation = r.Orient;
    }
    cog->Init();
    float scale = r.ScaleMod;
    if (IsTree(r.ObjName)) scale = RandFloat(0.75f, 1.5f);
    if (scale != 1.0f) {
      if (auto* model = static_cast<Model*>(cog->GetComponent(COMP_MODEL))) {
        model->Scale = scale;
        model->UpdateBounds();
      }
      if (auto* tiles = static_cast<TileComp*>(cog->GetComponent(COMP_TILECOMP))) tiles->LimitBounding();
    }
  }
}

}  // namespace DREV
