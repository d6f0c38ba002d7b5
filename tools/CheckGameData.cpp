// CheckGameData [--list] <data folder>: lists every name the code and the data ask for (files named by
// fields of type "file" and "texture" and by the string fields of kNamingFields, sound samples
// of sound sets, widget folders, shader methods, archetypes and cog files made by name in code,
// Lua scripts and level files) and checks each against the folder, resolving paths as the game
// does (either slash, any case). Exits 1 naming each missing name and who asks for it, 0 with a
// one-line summary when all are there, 2 when the folder cannot be read.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "DREV/base/Assert.h"
#include "DREV/math/Quat.h"
#include "DREV/math/Vector3.h"
#include "DREV/stream/BinaryLoader.h"
#include "DREV/stream/Serialization.h"
#include "DREV/stream/XMLReader.h"
#include "platform/sys/PathResolver.h"
#include "tools/CheckGameDataNames.h"

namespace fs = std::filesystem;
using checkdata::NamedNeed;
using checkdata::NeedKind;

namespace {

// Gathers names from XML trees, Lua text, binary level files and tables in code into one list of
// needs, then looks each one up. The main function enters the data folder first, because paths
// resolve from the current directory, then scans the sorted files, adds the names from code and
// calls Report last. The XML scan also collects the archetypes and methods that the data declares.
// Nothing is judged before Report, so a name may be asked for in one file and declared in a file
// read later.
struct Node {
  std::string tag, name, type, cogID, text;
  std::vector<std::unique_ptr<Node>> children;
  // Searches direct children only and compares the name attribute, not the tag. The first match
  // wins, and a missing field gives null, which callers have to test.
  const Node* Child(const std::string& field) const {
    for (const auto& c : children) {
      if (c->name == field) return c.get();
    }
    return nullptr;
  }
};

// Holds its own copies of the strings, because each parsed tree is gone before Report runs.
struct Need {
  std::string name;
  NeedKind kind;
  std::string askedBy;  // the data file or source that asks
  std::string what;     // the field or call that asks
};

const char* KindName(NeedKind k) {
  switch (k) {
    case NeedKind::File: return "file";
    case NeedKind::Folder: return "folder";
    case NeedKind::Archetype: return "archetype or cog file";
    case NeedKind::Method: return "shader method";
  }
  return "name";
}

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

std::string Lower(std::string s) {
  // The cast matters: std::tolower is undefined for negative values, which a plain char can hold
  // for bytes above 127.
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Only s is lowered, so tail must be passed in lower case already.
bool EndsWithNoCase(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && Lower(s.substr(s.size() - tail.size())) == tail;
}

std::string ReadAll(const fs::path& p) {
  std::string text;
  plat::ReadDataFile(p.string(), &text);
  return text;
}

// The element tree of a stream file; null when it is not one.
std::unique_ptr<Node> ParseStream(const std::string& text) {
  DREV::XMLReader reader;
  reader.OpenText(text);
  auto root = std::make_unique<Node>();
  // Stack of the elements still open. The nameless root at the bottom is only a holder for what
  // stands at the top level of the text.
  std::vector<Node*> open{root.get()};
  while (reader.ReadNext()) {
    switch (reader.Kind()) {
      case DREV::XMLReader::TOKEN_START_TAG: {
        // Declarations such as <?xml ...?> stay out of the tree; as a second top-level child they
        // would fail the single Stream test at the end.
        if (reader.ElementName().empty() || reader.ElementName()[0] == '?') break;
        auto n = std::make_unique<Node>();
        n->tag = reader.ElementName();
        n->name = reader.GetAttribute("name");
        n->type = reader.GetAttribute("type");
        n->cogID = reader.GetAttribute("CogID");
        // Taken before the move. It stays valid while the children vector grows, since the node
        // itself lives on the heap and only its owning pointer moves.
        Node* raw = n.get();
        open.back()->children.push_back(std::move(n));
        // An empty element has no end tag to pop it, so pushing it would hang its following
        // siblings under it.
        if (!reader.IsEmpty()) open.push_back(raw);
        break;
      }
      case DREV::XMLReader::TOKEN_END_TAG:
        // The holder is never popped, so a stray end tag cannot empty the stack that the other
        // cases read with back().
        if (open.size() > 1) open.pop_back();
        break;
      case DREV::XMLReader::TOKEN_TEXT: open.back()->text += reader.Text(); break;
      default: break;
    }
  }
  if (root->children.size() != 1 || root->children[0]->tag != "Stream") return nullptr;
  return std::move(root->children[0]);
}

bool Matches(const std::string& pattern, const std::string& name) {
  if (!pattern.empty() && pattern.back() == '*') {
    const std::string head = Lower(plat::NativeSeparators(pattern.substr(0, pattern.size() - 1)));
    // With the pattern "Textures/Trap*" the name "textures\TrapA.png" matches, as both sides are
    // lowered and given the same slashes. A bare "*" has an empty head and matches every name.
    return Lower(plat::NativeSeparators(name)).compare(0, head.size(), head) == 0 || head.empty();
  }
  return Lower(plat::NativeSeparators(pattern)) == Lower(plat::NativeSeparators(name));
}

// The archetype names of a binary level file's object records, read in the tile map's layout
// (version; width and depth unless the version is 0; records {ObjName, Position, Orient,
// ScaleMod}). False when the file is not a level file or its records are cut.
bool ReadLevelObjectNames(const std::string& path, std::vector<std::string>& names) {
  constexpr int kRecordSize = 60;  // the tile map's record size code
  DREV::BinaryLoader s(path);
  if (!s.IsValid()) return false;
  int32_t version = 0;
  uint32_t width = 0, depth = 0;
  DREV::SerializeLeaf(s, "version", version);
  if (version != 0) {
    DREV::SerializeLeaf(s, "width", width);
    DREV::SerializeLeaf(s, "depth", depth);
  }
  if (!s.StartElement("list", "objects", false, 1, &names)) return false;
  uint32_t count = 0;
  s.AttributeUInt("size", count);
  // The count comes from the file, so it is checked against the stream before the loop relies on
  // it.
  if (!s.IsValid() || !DREV::ContainerCountFits(s, count)) return false;
  for (uint32_t i = 0; i < count && s.IsValid(); ++i) {
    std::string name;
    DREV::Vector3 position;
    DREV::Quat orient;
    float scale = 1.0f;
    if (s.StartElement("serializable", nullptr, false, kRecordSize, &name)) {
      DREV::SerializeLeaf(s, "ObjName", name);
      // Position, orientation and scale are not used; they are read in file order to bring the
      // stream to the next record.
      DREV::SerializeField(s, "Position", position);
      DREV::SerializeField(s, "Orient", orient);
      DREV::SerializeLeaf(s, "ScaleMod", scale);
      s.EndElement("serializable", false);
    }
    // A record cut in the middle leaves the stream invalid, and its name is then dropped. Names
    // from earlier records stay in the list even when the function returns false.
    if (s.IsValid()) names.push_back(name);
  }
  s.EndElement("list", false);
  return s.IsValid();
}

class Checker {
 public:
  void ScanXml(const std::string& file, const Node& stream);
  void ScanLua(const std::string& file, const std::string& text);
  void AddNamed(const NamedNeed& n) { Add(n.name, n.kind, n.askedBy, "named in code"); }
  // With list, every name is printed with what it was found to be.
  int Report(const std::string& folder, bool list);

 private:
  // Every need enters through here, so stored names are trimmed and not empty. A blank field asks
  // for nothing, and callers need not test for it.
  void Add(const std::string& name, NeedKind kind, const std::string& askedBy, const std::string& what) {
    const std::string n = Trim(name);
    if (!n.empty()) mNeeds.push_back({n, kind, askedBy, what});
  }
  void Walk(const std::string& file, const std::string& root, const Node& n, const std::string& list);
  void ScanLevelFile(const std::string& level, const std::string& askedBy);
  bool Present(const Need& n) const;

  std::vector<Need> mNeeds;
  std::set<std::string> mArchetypes;
  std::set<std::string> mMethods;
  // Level files that could not be read to the end. They have no entry in mNeeds, so Report adds
  // them to the missing total itself.
  size_t mDamaged = 0;
};

// Handles each object in the stream in two steps: it records the archetypes or methods the object
// declares, then walks its whole subtree for the names it asks for.
void Checker::ScanXml(const std::string& file, const Node& stream) {
  for (const auto& top : stream.children) {
    const std::string& root = top->tag;
    if (root == "FileComposition") {
      if (const Node* c = top->Child("CogName")) mArchetypes.insert(Trim(c->text));
      if (const Node* list = top->Child("Archetypes")) {
        for (const auto& a : list->children) {
          if (const Node* name = a->Child("Name")) mArchetypes.insert(Trim(name->text));
        }
      }
    }
    if (root == "ShaderControl") {
      if (const Node* list = top->Child("Methods")) {
        for (const auto& m : list->children) {
          if (const Node* name = m->Child("Name")) mMethods.insert(Trim(name->text));
        }
      }
    }
    // The cog's archetype is an attribute of the element, which Walk does not look at, so it is
    // added here.
    if (root == "cog") Add(top->cogID, NeedKind::Archetype, file, "CogID of the cog file");
    Walk(file, root, *top, "");
  }
}

void Checker::Walk(const std::string& file, const std::string& root, const Node& n, const std::string& list) {
  // Items of a list usually carry no name of their own, so they are reported under the list's
  // name, handed down by the caller.
  const std::string field = n.name.empty() ? list : n.name;
  if ((n.tag == "file" || n.tag == "texture") && n.children.empty()) {
    Add(n.text, NeedKind::File, file, field);
    if (n.name == "MainLevelFile") ScanLevelFile(Trim(n.text), file);
  }
  if (n.tag == "string") {
    for (const auto& f : checkdata::kNamingFields) {
      // Compares the node's own name, not the inherited one, so unnamed strings in a list do not
      // match. An empty root accepts any file: "shader" counts everywhere, "FileName" only under
      // ShaderControl.
      if (n.name == f.field && (f.root[0] == '\0' || root == f.root)) Add(n.text, f.kind, file, field);
    }
  }
  if (n.tag == "Sound") {
    // A sound with variations is stem1.ogg .. stemN.ogg, as the sound set loads it.
    const Node* stem = n.Child("SoundFilename");
    const Node* count = n.Child("numVariations");
    // A missing count means one sound. atoi gives 0 for text that is not a number, which also ends
    // up in the single sound branch below.
    const int variations = count ? std::atoi(count->text.c_str()) : 1;
    if (stem && variations > 1) {
      for (int v = 1; v <= variations; ++v)
        Add(Trim(stem->text) + std::to_string(v) + ".ogg", NeedKind::File, file, "SoundFilename");
    } else if (stem) {
      // A single sound is taken as written, while variations get number and extension added: stem
      // "Hit" with 3 variations asks for Hit1.ogg, Hit2.ogg and Hit3.ogg.
      Add(stem->text, NeedKind::File, file, "SoundFilename");
    }
  }
  if (n.tag == "list" && std::find(std::begin(checkdata::kArchetypeKeyLists), std::end(checkdata::kArchetypeKeyLists),
                                   n.name) != std::end(checkdata::kArchetypeKeyLists)) {
    for (const auto& pair : n.children) {
      // The first child is the key and the second its value; a pair without both is passed over.
      if (pair->children.size() < 2) continue;
      const std::string key = Trim(pair->children[0]->text);
      const Node* count = pair->children[1]->Child("numVariations");
      const int variations = count ? std::atoi(count->text.c_str()) : 1;
      if (variations > 1) {
        // Key "Spike" with 2 variations asks for Spike1 and Spike2, and not for Spike itself.
        for (int v = 1; v <= variations; ++v) Add(key + std::to_string(v), NeedKind::Archetype, file, n.name);
      } else {
        Add(key, NeedKind::Archetype, file, n.name);
      }
    }
  }
  // A list hands its own name down in place of the inherited one; other nodes pass on the name
  // they were reported under, so unnamed structures inside a list keep the list's name.
  const std::string inner = n.tag == "list" ? n.name : field;
  for (const auto& c : n.children) Walk(file, root, *c, inner);
}

void Checker::ScanLevelFile(const std::string& level, const std::string& askedBy) {
  if (level.empty()) return;
  const std::string path = plat::ResolvePath(level);
  if (!fs::is_regular_file(path)) return;  // reported as a missing file
  std::vector<std::string> names;
  if (!ReadLevelObjectNames(path, names)) {
    std::printf("damaged level file \"%s\": asked for by %s (MainLevelFile)\n", level.c_str(), askedBy.c_str());
    ++mDamaged;
  }
  // Runs after a damaged read too, so the names read before the cut are still checked.
  for (const auto& n : names) Add(n, NeedKind::Archetype, level, "level object");
}

// String literals of a script, with the name of the function each is the first argument of.
void Checker::ScanLua(const std::string& file, const std::string& text) {
  static const char* kMakers[] = {"Create", "CreateAt", "Allocate"};
  static const char* kLoaders[] = {"dofile", "LogicCreateLevel"};
  static const char* kExtensions[] = {".xml", ".lua", ".dmf", ".3ds", ".png", ".bmp", ".dds",
                                      ".dat", ".fx",  ".wav", ".ogg", ".bin", ".tga"};
  size_t i = 0;
  while (i < text.size()) {
    // Comments are skipped before quotes are looked at, so names in commented-out code are not
    // collected. A block comment left open runs to the end of the text.
    if (text.compare(i, 2, "--") == 0) {
      if (text.compare(i + 2, 2, "[[") == 0) {
        size_t e = text.find("]]", i + 4);
        i = e == std::string::npos ? text.size() : e + 2;
      } else {
        size_t e = text.find('\n', i);
        i = e == std::string::npos ? text.size() : e + 1;
      }
      continue;
    }
    // Long bracket strings are skipped whole; names inside them are not collected.
    if (text.compare(i, 2, "[[") == 0) {
      size_t e = text.find("]]", i + 2);
      i = e == std::string::npos ? text.size() : e + 2;
      continue;
    }
    const char quote = text[i];
    if (quote != '"' && quote != '\'') {
      ++i;
      continue;
    }
    // The call this literal opens, if any: an identifier, blanks, '(' and blanks before it.
    size_t b = i;
    while (b > 0 && std::isspace(static_cast<unsigned char>(text[b - 1]))) --b;
    std::string caller;
    if (b > 0 && text[b - 1] == '(') {
      size_t e = b - 1;
      while (e > 0 && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
      size_t s = e;
      while (s > 0 && (std::isalnum(static_cast<unsigned char>(text[s - 1])) || text[s - 1] == '_')) --s;
      // For Create( "Dust" ) this gives Create, and for mgr:CreateAt("Dust", p) it gives CreateAt,
      // since the backward scan stops at the colon. A later argument has a comma before it, so its
      // caller stays empty.
      caller = text.substr(s, e - s);
    }
    std::string value;
    size_t j = i + 1;
    // A line break also ends the literal, so an unclosed quote costs one line and not the rest of
    // the script.
    for (; j < text.size() && text[j] != quote && text[j] != '\n'; ++j) {
      if (text[j] == '\\' && j + 1 < text.size()) {
        ++j;
        // Escapes other than n and t yield the character itself, so "Data\\ArrowCog.xml" is stored
        // with one backslash.
        value += text[j] == 'n' ? '\n' : text[j] == 't' ? '\t' : text[j];
      } else {
        value += text[j];
      }
    }
    i = j + 1;
    const bool maker = std::find_if(std::begin(kMakers), std::end(kMakers),
                                    [&](const char* m) { return caller == m; }) != std::end(kMakers);
    const bool loader = std::find_if(std::begin(kLoaders), std::end(kLoaders),
                                     [&](const char* m) { return caller == m; }) != std::end(kLoaders);
    if (maker) {
      Add(value, NeedKind::Archetype, file, caller + "(\"" + value + "\")");
    } else if (loader) {
      Add(value, NeedKind::File, file, caller + "(\"" + value + "\")");
    } else if (value.find_first_of(" <>*%") == std::string::npos &&
               std::any_of(std::begin(kExtensions), std::end(kExtensions),
                           [&](const char* x) { return EndsWithNoCase(value, x) && value.size() > strlen(x); })) {
      // Outside the known calls a literal counts only if it has text before a known extension and
      // holds no space, angle bracket, * or %. So ".xml" alone and "%s.dds" are not taken for file
      // names.
      Add(value, NeedKind::File, file, "script text");
    }
  }
}

bool Checker::Present(const Need& n) const {
  switch (n.kind) {
    case NeedKind::File: return fs::is_regular_file(plat::ResolvePath(n.name));
    case NeedKind::Folder: return fs::is_directory(plat::ResolvePath(n.name));
    // Method names must match in case, unlike files, which go through the path resolver.
    case NeedKind::Method: return mMethods.count(n.name) > 0;
    case NeedKind::Archetype:
      // As the cog manager makes it: a registered archetype (names keep their case), else a cog file.
      if (mArchetypes.count(n.name)) return true;
      return EndsWithNoCase(n.name, ".xml") && fs::is_regular_file(plat::ResolvePath(n.name));
  }
  return false;
}

int Checker::Report(const std::string& folder, bool list) {
  std::set<std::string> seen;
  std::vector<bool> pendingUsed(std::size(checkdata::kNotMadeYet), false);
  // Starting from the damaged levels makes the run fail even when every collected name is present.
  size_t missing = mDamaged, pending = 0, checked = 0;
  std::map<NeedKind, size_t> byKind;
  for (const Need& n : mNeeds) {
    // The asker and field are part of the key, so repeats within one file count once, while two
    // sources asking for the same name are counted and reported separately.
    const std::string key = std::to_string(int(n.kind)) + "|" + n.name + "|" + n.askedBy + "|" + n.what;
    if (!seen.insert(key).second) continue;
    ++checked;
    ++byKind[n.kind];
    if (Present(n)) {
      if (list)
        std::printf("present %s \"%s\": asked for by %s (%s)\n", KindName(n.kind), n.name.c_str(), n.askedBy.c_str(),
                    n.what.c_str());
      continue;
    }
    bool waived = false;
    for (size_t p = 0; p < std::size(checkdata::kNotMadeYet); ++p) {
      const NamedNeed& w = checkdata::kNotMadeYet[p];
      if (w.kind == n.kind && Matches(w.name, n.name) && (w.askedBy[0] == '\0' || Matches(w.askedBy, n.askedBy))) {
        // The loop goes on after a match so that every entry that applies is marked used; stopping
        // early would report an overlapping entry as stale below.
        pendingUsed[p] = true;
        waived = true;
      }
    }
    if (waived) {
      ++pending;
      if (list)
        std::printf("not made yet %s \"%s\": asked for by %s (%s)\n", KindName(n.kind), n.name.c_str(),
                    n.askedBy.c_str(), n.what.c_str());
      continue;
    }
    ++missing;
    std::printf("missing %s \"%s\": asked for by %s (%s)\n", KindName(n.kind), n.name.c_str(), n.askedBy.c_str(),
                n.what.c_str());
  }
  for (size_t p = 0; p < pendingUsed.size(); ++p) {
    if (pendingUsed[p]) continue;
    // A stale entry counts as missing and so makes the exit code 1, which forces the list to be
    // kept up to date.
    ++missing;
    std::printf(
        "not-made-yet entry \"%s\" (%s, asked for by %s) matches nothing missing: remove it from "
        "tools/CheckGameDataNames.h\n",
        checkdata::kNotMadeYet[p].name, KindName(checkdata::kNotMadeYet[p].kind), checkdata::kNotMadeYet[p].askedBy);
  }
  if (missing) {
    std::printf("CheckGameData: %zu of %zu names missing in %s\n", missing, checked, folder.c_str());
    return 1;
  }
  std::printf(
      "CheckGameData: all %zu names present in %s (%zu files, %zu folders, %zu archetypes, %zu methods; "
      "%zu not made yet)\n",
      checked, folder.c_str(), byKind[NeedKind::File], byKind[NeedKind::Folder], byKind[NeedKind::Archetype],
      byKind[NeedKind::Method], pending);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool list = argc == 3 && std::string(argv[1]) == "--list";
  // Three arguments are accepted only when the first option is --list; the folder is the last
  // argument in both forms.
  if (argc != 2 && !list) {
    std::fprintf(stderr, "usage: CheckGameData [--list] <data folder>\n");
    return 2;
  }
  const std::string folder = argv[argc - 1];
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    std::fprintf(stderr, "CheckGameData: %s is not a folder\n", folder.c_str());
    return 2;
  }
  // A damaged file is reported with the file that names it, not as an error dialog.
  DREV::SetAssertHandler([](const std::string&, const std::string&, const std::string&) { return false; });
  // Names resolve from the data folder, as the game runs in it.
  fs::current_path(folder, ec);
  if (ec) {
    std::fprintf(stderr, "CheckGameData: cannot enter %s: %s\n", folder.c_str(), ec.message().c_str());
    return 2;
  }
  std::vector<fs::path> files;
  // The error code overloads do not throw. A failed step ends the loop, and the check after it
  // tells an error from a normal finish.
  for (auto it = fs::recursive_directory_iterator(".", ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->is_regular_file()) files.push_back(it->path().lexically_relative("."));
  }
  if (ec) {
    std::fprintf(stderr, "CheckGameData: cannot list %s: %s\n", folder.c_str(), ec.message().c_str());
    return 2;
  }
  // Directory order is unspecified, so sorting keeps the report the same from run to run.
  std::sort(files.begin(), files.end());
  Checker checker;
  for (const fs::path& f : files) {
    // Forward slashes on every platform, so askers read the same in the output and in waiver
    // patterns.
    const std::string name = f.generic_string();
    if (EndsWithNoCase(name, ".xml")) {
      // Files that are not stream files (the run-time log) name nothing.
      if (auto stream = ParseStream(ReadAll(f))) checker.ScanXml(name, *stream);
    } else if (EndsWithNoCase(name, ".lua")) {
      checker.ScanLua(name, ReadAll(f));
    }
  }
  for (const auto& list : checkdata::kNameLists) {
    for (const NamedNeed& n : list) checker.AddNamed(n);
  }
  return checker.Report(folder, list);
}
