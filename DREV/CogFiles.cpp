#include "DREV/CogFiles.h"

#include <cstdio>

#include "DREV/BinaryLoader.h"
#include "DREV/BinaryWriter.h"
#include "DREV/Cog.h"
#include "DREV/Console.h"
#include "DREV/Serialization.h"
#include "DREV/XMLLoader.h"
#include "DREV/XMLReader.h"
#include "platform/sys/PathResolver.h"

namespace DREV {

namespace {

bool TooMany(size_t count, uint32_t limit, const std::string& what, const std::string& file) {
  if (count <= limit) return false;
  Console::Instance().Log("Too many " + what + " in File: " + file, LOG_ERROR);
  return true;
}

void ReadPair(Stream& s, std::pair<std::string, std::string>& p, const char* firstTag,
              const char* firstName, const char* secondName) {
  SerializeTextLeaf(s, firstTag, 1, firstName, p.first);
  SerializeLeaf(s, secondName, p.second);
}

}  // namespace

bool LoadFileComposition(const std::string& file, CompositionRecord& record) {
  XMLLoader loader(file);
  if (!loader.IsValid()) return false;
  if (loader.StartElement("FileComposition", nullptr, false, 1, &record)) {
    SerializeLeaf(loader, "CogName", record.CogName);
    SerializeLeaf(loader, "GroupName", record.GroupName);
    if (loader.StartElement("list", "Components", false, 1, &record.Components)) {
      SerializeContainer(loader, record.Components, "CompID", true, 1,
                         [](Stream& s, uint32_t& id) { s.ValueUInt(id); });
      loader.EndElement("list", false);
    }
    if (loader.StartElement("list", "Functions", false, 1, &record.Functions)) {
      SerializeContainer(loader, record.Functions, "Funcmapping", false, 1,
                         [](Stream& s, auto& f) { ReadPair(s, f, "func", "func", "MappedName"); });
      loader.EndElement("list", false);
    }
    if (loader.StartElement("list", "UpdateList", false, 1, &record.UpdateList)) {
      SerializeList(loader, record.UpdateList, "func", 1);
      loader.EndElement("list", false);
    }
    if (loader.StartElement("list", "Archetypes", false, 1, &record.Archetypes)) {
      SerializeContainer(loader, record.Archetypes, "Archetype", false, 1, [](Stream& s, auto& a) {
        SerializeLeaf(s, "Name", a.first);
        SerializeTextLeaf(s, "file", 1, "File", a.second);
      });
      loader.EndElement("list", false);
    }
    loader.EndElement("FileComposition", false);
  }
  bool ok = loader.IsValid();
  loader.Close();
  if (!ok) return false;
  if (TooMany(record.Components.size(), kMaxComponentsPerComposition, "Components", file) ||
      TooMany(record.Functions.size(), kMaxListEntries, "Functions", file) ||
      TooMany(record.UpdateList.size(), kMaxListEntries, "Update Functions", file) ||
      TooMany(record.Archetypes.size(), kMaxListEntries, "Archetypes", file)) {
    return false;
  }
  return true;
}

bool LoadCogData(const std::string& file, Cog& cog) {
  XMLLoader loader(file);
  if (!loader.IsValid()) return false;
  if (loader.StartElement("cog", nullptr, false, TYPE_CONFIG, &cog)) {
    cog.Serialize(loader);
    loader.EndElement("cog", false);
  }
  bool ok = loader.IsValid();
  loader.Close();
  return ok;
}

bool LoadCogImage(const std::string& image, Cog& cog) {
  BinaryLoader loader(BinaryLoader::Memory{}, image);
  if (!loader.IsValid()) return false;
  if (loader.StartElement("cog", nullptr, false, TYPE_CONFIG, &cog)) {
    cog.Serialize(loader);
    loader.EndElement("cog", false);
  }
  bool ok = loader.IsValid();
  loader.Close();
  return ok;
}

std::string SaveCogImage(Cog& cog) {
  BinaryWriter writer{BinaryWriter::Memory{}};
  if (writer.StartElement("cog", nullptr, false, TYPE_CONFIG, &cog)) {
    cog.Serialize(writer);
    writer.EndElement("cog", false);
  }
  writer.Close();
  return writer.GetData();
}

bool LoadFileList(const std::string& file, std::vector<std::string>& files) {
  XMLLoader loader(file);
  if (!loader.IsValid()) return false;
  if (loader.StartElement("list", nullptr, false, 1, &files)) {
    SerializeList(loader, files, "file", 1);
    loader.EndElement("list", false);
  }
  bool ok = loader.IsValid();
  loader.Close();
  return ok && !TooMany(files.size(), kMaxListEntries, "Files", file);
}

bool ReadRootTag(const std::string& file, RootTag& root) {
  XMLReader reader;
  if (!reader.Open(file)) return false;
  // The declaration, the Stream tag, then the root element's start tag.
  int tags = 0;
  while (tags < 3 && reader.ReadNext()) {
    if (reader.Kind() != XMLReader::TOKEN_TEXT) ++tags;
  }
  bool ok = tags == 3 && reader.Kind() == XMLReader::TOKEN_START_TAG;
  if (ok) {
    root.name = reader.ElementName();
    root.cogID = reader.GetAttribute("CogID");
    root.type = reader.GetAttribute("type");
  }
  reader.Close();
  return ok;
}

bool FileReadable(const std::string& file) {
  if (file.empty()) return false;
  FILE* f = std::fopen(plat::ResolvePath(file).c_str(), "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

std::string FileExtension(const std::string& file) {
  size_t slash = file.find_last_of("/\\");
  std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(dot + 1);
}

}  // namespace DREV
