#pragma once
// Stands in for the case-insensitive Windows file system: every file open goes through here.
// The engine builds paths with "\" and its data is named without regard to case; on Linux "\"
// becomes "/" and a path component that does not exist as written is matched case-insensitively.
#include <cstddef>
#include <cstdio>
#include <string>

namespace plat {

// The path to open on disk for an engine path; when nothing matches, the slash-converted path.
std::string ResolvePath(const std::string& enginePath);

// Only the separators converted, for files about to be created.
std::string NativeSeparators(const std::string& enginePath);

// The one way to open a data file for reading: the engine path through ResolvePath, opened in
// binary; null when it does not open or is not a regular file (a folder is no file).
std::FILE* OpenDataFile(const std::string& enginePath);

// The bytes of a data file, opened as OpenDataFile does, at most maxBytes of them; false when it
// cannot be opened or read.
bool ReadDataFile(const std::string& enginePath, std::string* out, size_t maxBytes = size_t(-1));

}  // namespace plat
