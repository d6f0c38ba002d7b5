/*
 * Loads compositions, cog data and file lists from XML, and turns a cog into a binary image and
 * back. The XML loads first walk the whole file in WellFormed and only then read it again through
 * XMLLoader; ReadRootTag merely peeks at the first tags. Both cog formats go through
 * Cog::Serialize, so a change there affects them alike. A load that returns false may already have
 * filled part of its output, which the caller must not use.
 */
#include "DREV/cog/CogFiles.h"

#include <cstdio>
#include <cstdlib>

#include "DREV/cog/Cog.h"
#include "DREV/cog/Component.h"
#include "DREV/console/Console.h"
#include "DREV/stream/BinaryLoader.h"
#include "DREV/stream/BinaryWriter.h"
#include "DREV/stream/Serialization.h"
#include "DREV/stream/XMLLoader.h"
#include "DREV/stream/XMLReader.h"
#include "platform/sys/PathResolver.h"

namespace DREV {

namespace {

bool TooMany(size_t count, uint32_t limit, const std::string& what, const std::string& file) {
  // A count equal to the limit is still accepted.
  if (count <= limit) return false;
  Console::Instance().Log("Too many " + what + " in File: " + file, LOG_ERROR);
  return true;
}

void ReadPair(Stream& s, std::pair<std::string, std::string>& p, const char* firstTag, const char* firstName,
              const char* secondName) {
  SerializeTextLeaf(s, firstTag, 1, firstName, p.first);
  SerializeLeaf(s, secondName, p.second);
}

// Whether every element of the file closes in order, inside "Stream", with the expected root
// element. The loader reports a tag it did not expect but goes on reading; a file cut short or
// with a tag out of place must not be half-used.
// compIDs, when given, receives the "CompID" attribute of each "comp" element of the root.
bool WellFormed(const std::string& file, const char* root, std::vector<std::string>* compIDs = nullptr) {
  XMLReader reader;
  if (!reader.Open(file)) return true;  // the loader reports the failed open
  struct Open {
    std::string name;
    long long declared;  // a list's "size", or -1
    long long children;
  };
  // The stack of unclosed elements also tells the depth: size 0 is outside "Stream", 1 is inside
  // it, and 2 is directly inside the root element.
  std::vector<Open> open;
  bool sawRoot = false;
  bool ok = true;
  while (ok && reader.ReadNext()) {
    if (reader.Kind() == XMLReader::TOKEN_TEXT) continue;
    const std::string& name = reader.ElementName();
    if (reader.Kind() == XMLReader::TOKEN_START_TAG) {
      if (!name.empty() && name[0] == '?') continue;  // the declaration
      if (open.size() == 1 && !sawRoot) {
        sawRoot = true;
        ok = name == root;
      } else if (open.empty()) {
        ok = name == "Stream" && !sawRoot;
      } else if (open.size() == 1) {
        ok = false;  // a second root element
      }
      if (!ok) break;
      // Counted before the element itself is pushed, so each element counts its direct children
      // only.
      if (!open.empty()) ++open.back().children;
      // One entry is pushed for each "comp", even an empty one, so that positions match the cog's
      // component indices.
      if (compIDs && open.size() == 2 && name == "comp") compIDs->push_back(reader.GetAttribute("CompID"));
      long long declared = -1;
      if (name == "list") {
        // A container holds exactly the entries its "size" promises.
        const std::string* size = reader.FindAttribute("size");
        // A list without a "size" must be empty.
        declared = 0;
        if (size) {
          char* end = nullptr;
          declared = std::strtoll(size->c_str(), &end, 10);
          // Text after the digits leaves end short of the terminator, so "12x" is refused, as are
          // an empty and a negative size.
          if (size->empty() || *end != 0 || declared < 0) ok = false;
        }
      }
      if (reader.IsEmpty()) {
        // A self-closing element has no end tag to wait for, so it is judged here: size="2"
        // without entries fails, while size 0 and elements other than lists (-1) pass.
        ok = ok && declared <= 0;
      } else {
        open.push_back({name, declared, 0});
      }
    } else {
      // The end tag must match the innermost open element, and a list must have its promised
      // count: size="3" with two children fails here.
      ok = !open.empty() && open.back().name == name &&
           (open.back().declared < 0 || open.back().declared == open.back().children);
      if (ok) open.pop_back();
    }
  }
  // The loop also stops when the input ends, so a file cut short is caught by the elements still
  // open.
  if (ok && open.empty() && sawRoot) return true;
  Console::Instance().Log("XML File is damaged: " + file, LOG_ERROR);
  return false;
}

}  // namespace

bool LoadFileComposition(const std::string& file, CompositionRecord& record) {
  if (!WellFormed(file, "FileComposition")) return false;
  XMLLoader loader(file);
  if (!loader.IsValid()) return false;
  if (loader.StartElement("FileComposition", nullptr, false, 1, &record)) {
    SerializeLeaf(loader, "CogName", record.CogName);
    SerializeLeaf(loader, "GroupName", record.GroupName);
    if (loader.StartElement("list", "Components", false, 1, &record.Components)) {
      // The entries are bare component numbers, kept in file order.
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
  // The loader's state is taken before Close and covers everything read above.
  bool ok = loader.IsValid();
  loader.Close();
  if (!ok) return false;
  // Checked once the record is full. The chain stops at the first list that is too long, so only
  // that one is logged.
  if (TooMany(record.Components.size(), kMaxComponentsPerComposition, "Components", file) ||
      TooMany(record.Functions.size(), kMaxListEntries, "Functions", file) ||
      TooMany(record.UpdateList.size(), kMaxListEntries, "Update Functions", file) ||
      TooMany(record.Archetypes.size(), kMaxListEntries, "Archetypes", file)) {
    return false;
  }
  return true;
}

bool LoadCogData(const std::string& file, Cog& cog) {
  std::vector<std::string> compIDs;
  if (!WellFormed(file, "cog", &compIDs)) return false;
  // The file must describe the cog its archetype made, component by component.
  bool matches = compIDs.size() == cog.GetComponentCount();
  for (uint32_t i = 0; matches && i < compIDs.size(); ++i) {
    Component* c = cog.GetComponentAt(i);
    // An empty ID is accepted for any component. Others are compared as decimal text, so "07" does
    // not match component 7.
    matches = c && (compIDs[i].empty() || compIDs[i] == std::to_string(c->GetCompID()));
  }
  if (!matches) {
    Console::Instance().Log("Bad Component ID in File: " + file, LOG_ERROR);
    return false;
  }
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

// The image must come from a cog with the same components in the same order, because this function
// compares no component IDs beforehand.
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
  // The data is fetched after Close, so anything Close still writes is part of the image.
  writer.Close();
  return writer.GetData();
}

bool LoadFileList(const std::string& file, std::vector<std::string>& files) {
  if (!WellFormed(file, "list")) return false;
  XMLLoader loader(file);
  if (!loader.IsValid()) return false;
  if (loader.StartElement("list", nullptr, false, 1, &files)) {
    SerializeList(loader, files, "file", 1);
    loader.EndElement("list", false);
  }
  bool ok = loader.IsValid();
  loader.Close();
  // The limit is tested only after a valid read; exceeding it fails the load although files is
  // already filled.
  return ok && !TooMany(files.size(), kMaxListEntries, "Files", file);
}

bool ReadRootTag(const std::string& file, RootTag& root) {
  XMLReader reader;
  if (!reader.Open(file)) return false;
  // The declaration, the Stream tag, then the root element's start tag.
  int tags = 0;
  // End tags count as well: a declaration followed by an empty "Stream" pair makes three tags, but
  // the third is no start tag and the result is false. The declaration must be present, or the
  // third tag would lie beyond the root's start tag.
  while (tags < 3 && reader.ReadNext()) {
    if (reader.Kind() != XMLReader::TOKEN_TEXT) ++tags;
  }
  bool ok = tags == 3 && reader.Kind() == XMLReader::TOKEN_START_TAG;
  // On failure root keeps its former contents.
  if (ok) {
    root.name = reader.ElementName();
    root.cogID = reader.GetAttribute("CogID");
    root.type = reader.GetAttribute("type");
  }
  reader.Close();
  return ok;
}

bool FileReadable(const std::string& file) {
  // Opening the file is the whole test, and an empty name is refused before the path is resolved.
  if (file.empty()) return false;
  std::FILE* f = plat::OpenDataFile(file);
  if (!f) return false;
  std::fclose(f);
  return true;
}

}  // namespace DREV
