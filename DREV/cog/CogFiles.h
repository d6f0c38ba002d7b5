#pragma once
// The stream routines of composition, cog and list files and of binary cog images. Each
// answers false, after the loader or a message has reported why, for a file that does not
// open, does not match, is cut short or carries counts beyond its bytes or limits.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace DREV {

class Cog;

// The content of a composition file (root "FileComposition").
struct CompositionRecord {
  std::string CogName;
  std::string GroupName;
  std::vector<uint32_t> Components;
  std::vector<std::pair<std::string, std::string>> Functions;  // {func, MappedName}
  std::vector<std::string> UpdateList;
  std::vector<std::pair<std::string, std::string>> Archetypes;  // {Name, File}
};

// Limits on what one file may declare; beyond them a file is treated as damaged.
constexpr uint32_t kMaxComponentsPerComposition = 64;
constexpr uint32_t kMaxListEntries = 4096;

bool LoadFileComposition(const std::string& file, CompositionRecord& record);
bool LoadCogData(const std::string& file, Cog& cog);
bool LoadCogImage(const std::string& image, Cog& cog);
std::string SaveCogImage(Cog& cog);
bool LoadFileList(const std::string& file, std::vector<std::string>& files);

// The root element of an XML stream file, read from its first three tags.
struct RootTag {
  std::string name;
  std::string cogID;  // attribute "CogID"
  std::string type;   // attribute "type"
};
bool ReadRootTag(const std::string& file, RootTag& root);

// A file exists when it can be read.
bool FileReadable(const std::string& file);

}  // namespace DREV
