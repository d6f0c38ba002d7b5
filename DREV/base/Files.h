#pragma once
// The working folder and the file-name helpers. Paths are engine paths ("\" or "/" separated,
// matched on disk without regard to case); nothing here prepends the working folder by itself.
#include <string>
#include <vector>

namespace DREV {

// Remembers the current directory, followed by "/", as the working folder.
void InitWorkingFolder();
// The working folder; empty before InitWorkingFolder (or when the directory cannot be read).
std::string GetWorkingFolder();

// True when path names a file that can be opened for reading; false for an empty path.
bool FileExists(const std::string& path);
bool Exists(std::string path);

// The part after the last "/" or "\"; the whole path when it has neither.
std::string GetFileName(const std::string& path);
// The path without the extension: cut at the first "." of the file name (sky.large.dds -> sky).
std::string GetBaseName(const std::string& path);
// The text after the last "." of the file name; empty when the name has none.
std::string GetExtension(const std::string& path);

// Appends the names (without folder) of folder's entries with that extension (matched without
// regard to case, folders included), sorted by name without regard to case.
void ListFiles(std::vector<std::string>& out, const std::string& folder, const std::string& extension);

}  // namespace DREV
